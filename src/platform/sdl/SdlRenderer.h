#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/SdlRaster.h"
#include "platform/sdl/SdlText.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace platform {
class Engine;
class GameObject;
class Label;
class Image;
class InputField;
class PartRig;
}  // namespace platform

namespace platform::sdl {

// A box of output pixels, y down.
struct PixelRect {
  int x{0};
  int y{0};
  int w{0};
  int h{0};
};

// Figures of the last drawn frame, for benchmarks and tests.
struct FrameStats {
  std::size_t items{0};           // textured quads in the frame
  std::size_t itemsDrawn{0};      // quads actually drawn (fewer when only a region changed)
  std::size_t texturesMade{0};    // textures rasterised or rendered during the frame
  std::size_t texturesCached{0};  // textures held
  std::size_t textureBytes{0};    // their pixels, 4 bytes each
  double redrawnFraction{0.0};    // share of the canvas drawn again
  // Whether the frame differs from the one before it at all; a frame that does not is not
  // drawn (the target still holds it) and need not be shown again.
  bool changed{false};
  // The output pixels drawn again (every region; the whole output after a full redraw).
  std::vector<PixelRect> regions;
};

// Draws the engine's object tree with an SDL renderer: pictures (SVG or PNG through
// SDL2_image, rasterised once per size), plain or rounded rectangles where a picture is missing,
// label and input text through SDL2_ttf (rendered once per text and size), the mascot rig and
// the animator poses. y points up on the canvas; later siblings draw over earlier ones.
class Renderer {
 public:
  explicit Renderer(SDL_Renderer* renderer);
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer();

  // False when text cannot be drawn (no font, SDL_ttf failed); pictures still draw.
  bool TextReady() const { return _fonts.IsOpen(); }
  FontCache& Fonts() { return _fonts; }

  // Draws one frame into the renderer's target, inside `view`. Does not present. A frame equal
  // to the last one drawn (same quads, same view) draws nothing: LastFrame().changed is false.
  void Draw(const Engine& engine, const CanvasView& view);
  // With a target that keeps its pixels between frames (the offscreen surface), only the
  // region that changed since the last frame is drawn again.
  void SetIncremental(bool incremental);
  // The target's pixels were lost (a resize, an exposed window): the next frame is drawn whole.
  void Invalidate() { _hasPrevious = false; }
  // The button under a held mouse button or finger, drawn pressed.
  void SetPressed(const GameObject* object) { _pressed = object; }
  const FrameStats& LastFrame() const { return _stats; }
  // Drops every cached texture (after the renderer's target changed size, for example).
  void ClearCaches();
  // Keeps large rasterised pictures in `folder` between runs (empty: none kept).
  void SetPictureCache(std::filesystem::path folder) {
    _diskCache = RasterDiskCache(std::move(folder));
  }
  // Pictures larger than this many pixels (0: no limit) are rasterised at a density that fits
  // it, keeping their proportions, and drawn scaled up to their place.
  void SetLargePictureLimit(long pixels) { _largePictureLimit = pixels; }
  // The textures held are kept under this many bytes of pixels: past it the least recently used
  // go first (never one the frame just drew). Window sizes come and go, each with its own
  // rasters: counted by age alone, 2,400 sizes held 740 MB.
  void SetTextureByteLimit(std::size_t bytes) { _textureByteLimit = bytes; }
  static constexpr std::size_t kDefaultTextureBytes = 160u * 1024u * 1024u;
  // Writes the pictures rasterised since the last call to that folder; called after a frame
  // is on screen, so the disk does not delay it.
  void FlushPictureCache();

 private:
  struct Texture {
    SDL_Texture* texture{nullptr};
    uint64_t id{0};
    int width{0};
    int height{0};
    uint64_t lastUsed{0};
    // The part of the full picture the texture holds (fractions): transparent borders are cut
    // off so that they cost no blending.
    float cropLeft{0.0f};
    float cropTop{0.0f};
    float cropRight{1.0f};
    float cropBottom{1.0f};
    bool solid{false};     // the plain white texture of rectangles
    int lineHeight{0};     // text: pixels per line
    int lastLineWidth{0};  // text: pixels of its last line (where a caret goes)
  };
  struct Picture {
    bool exists{false};
    bool vector{false};
    std::string bytes;  // file contents (SVG text or PNG data)
    float naturalWidth{0.0f};
    float naturalHeight{0.0f};
    // A document whose declared size cannot be drawn: nothing is drawn in its place.
    bool undrawable{false};
  };
  struct Item {
    SDL_Texture* texture{nullptr};
    uint64_t textureId{0};
    float x{0.0f};  // destination, output pixels
    float y{0.0f};
    float width{0.0f};
    float height{0.0f};
    float angle{0.0f};  // degrees clockwise on the output
    bool flip{false};
    bool fill{false};  // a plain rectangle in the colour, no texture
    // Drawn pixel for pixel (no stretching or turning), so drawing it cut to a region gives
    // exactly the pixels of drawing it whole.
    bool exact{false};
    uint8_t r{255};
    uint8_t g{255};
    uint8_t b{255};
    uint8_t a{255};
    int boundsLeft{0};  // pixel bounds after rotation
    int boundsTop{0};
    int boundsRight{0};
    int boundsBottom{0};
    bool SameAs(const Item& other) const;
  };
  struct Frame;

  void Visit(const GameObject& object, const Frame& parent, const Engine& engine);
  void AddImage(const GameObject& object, const Image& image, const Frame& frame);
  void AddLabel(const Label& label, const Frame& frame, const Color& colour);
  void AddInputField(const InputField& field, const Frame& frame, double time);
  // Lays out and queues text; returns its texture (null when nothing was drawn).
  const Texture* AddText(const std::string& text, bool bold, float fontUnits, float boxWidth,
                         float boxHeight, bool wrap, int align, int vertical, const Frame& frame,
                         const Color& colour);
  // The keyboard focus: a ring around the focused button, over everything.
  void AddFocusRing(const Engine& engine);
  // A skeleton's parts as its rig places them; `still`: the resting pose (less motion asked for).
  void AddRig(const GameObject& object, const PartRig& rig, const Frame& frame, double time,
              bool still);
  void AddQuad(const Texture& texture, float centerX, float centerY, float width, float height,
               float rotation, bool flip, const Color& colour, float alpha);

  // `exact`: made at exactly the drawn size (for still objects, so they draw pixel for pixel);
  // otherwise at sizes rounded up to steps, so animated sizes reuse textures.
  const Texture* PictureTexture(const std::string& picture, float pixelWidth, float pixelHeight,
                                bool exact);
  const Texture* SvgTexture(const std::string& key, const std::string& svg, float naturalWidth,
                            float naturalHeight, float pixelWidth, float pixelHeight, bool exact);
  const Texture* RoundedRectTexture(int width, int height, int radius);
  const Texture* SolidTexture();
  const Picture& LoadPicture(const std::string& picture);
  // Makes a texture of `surface` (freed here), trimmed of transparent borders when `trim`.
  const Texture* Remember(const std::string& key, SDL_Surface* surface, bool trim);

  void Execute(const CanvasView& view);
  void Evict();
  std::size_t _textureByteLimit{kDefaultTextureBytes};
  std::size_t _textureBytes{0};

  SDL_Renderer* _renderer;
  FontCache _fonts;
  std::unordered_map<std::string, Picture> _pictures;
  std::unordered_map<std::string, Texture> _textures;
  std::vector<Item> _items;
  std::vector<Item> _previous;
  CanvasView _view;
  CanvasView _previousView;
  const GameObject* _pressed{nullptr};
  // Pictures to rasterise before the frame is laid out again (see Draw).
  std::vector<RasterJob> _jobs;
  std::vector<std::string> _jobKeys;
  RasterDiskCache _diskCache{{}};
  std::vector<RasterJob> _toStore;  // copies of new rasters for the disk cache
  bool _deferRasters{false};
  bool _rasterPending{false};
  bool _incremental{false};
  long _largePictureLimit{0};
  bool _hasPrevious{false};
  uint64_t _drawCount{0};
  uint64_t _nextTextureId{1};
  FrameStats _stats;
};

}  // namespace platform::sdl
