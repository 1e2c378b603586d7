// The yardstick for the page's load benchmark: the same SDL2 library, on the same kind of page,
// opening the canvas with the accelerated renderer and drawing one frame, and nothing else.
#include <SDL.h>
#include <emscripten/emscripten.h>

int main(void) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 360, 640,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : NULL;
  if (renderer == NULL) return 1;
  SDL_SetRenderDrawColor(renderer, 0xFF, 0xC9, 0x4A, 0xFF);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  EM_ASM({ window.dorimbaFirstRiddleAt = performance.now(); });
  return 0;
}
