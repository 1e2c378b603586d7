// Laying out text with the game's fonts: a riddle question of ordinary length and one of 2 MB
// (a downloaded table can hold anything), in the puzzle screen's question box.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/Log.h"
#include "platform/sdl/SdlText.h"

namespace {
// Returns the mean time of one layout over all repeats, with the fetch of the measuring function
// counted in. The last pass stays in the caller's layout, so its line count and font size can be
// printed afterwards.
double Milliseconds(const std::string& text, platform::sdl::FontCache& fonts, bool wrap,
                    int repeats, platform::sdl::TextLayout* layout) {
  platform::sdl::TextBox box;
  box.width = 620;
  box.height = 260;
  box.fontPixels = 40;
  box.minFontPixels = 14;
  box.wrap = wrap;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i)
    *layout = platform::sdl::LayoutText(text, box, fonts.Measure(false));
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
             .count() /
         repeats;
}
}  // namespace

int main() {
  platform::Log::SetQuiet(true);
  platform::sdl::FontCache fonts;
  if (!fonts.Open()) {
    std::fprintf(stderr, "bench_text: the fonts cannot be opened\n");
    return 2;
  }
  const std::string ordinary =
      "Kenapa ayam menyeberang jalan sambil membawa payung dan sepatu boot di siang bolong?";
  // The phrase is 26 bytes, so the loop stops after 76,924 copies at 2,000,024 bytes, a little
  // past the limit.
  std::string huge;
  while (huge.size() < 2'000'000) huge += "tebak tebakan lucu sekali ";
  // One unbroken run of letters offers no blank to wrap at, unlike the text above.
  const std::string endless(2'000'000, 'a');
  platform::sdl::TextLayout layout;
  std::printf(
      "text layout in a 620 x 260 px box, DejaVu Sans 40 px shrinking to 14 px (goal: 2 MB < 50 ms)\n");
  std::printf("  ordinary question (%zu bytes)      %8.3f ms\n", ordinary.size(),
              Milliseconds(ordinary, fonts, true, 50, &layout));
  // Timed in a statement of its own because the order in which function arguments are evaluated is
  // unspecified: inside the printf, the layout's fields could be read before this call filled
  // them.
  const double words = Milliseconds(huge, fonts, true, 3, &layout);
  std::printf(
      "  2 MB of words                      %8.3f ms  (%zu lines at %d px, cut short: %s)\n", words,
      layout.lines.size(), layout.fontPixels, layout.truncated ? "yes" : "no");
  std::printf("  2 MB without a blank               %8.3f ms\n",
              Milliseconds(endless, fonts, true, 3, &layout));
  std::printf("  2 MB on one line that may not wrap %8.3f ms\n",
              Milliseconds(huge, fonts, false, 3, &layout));
  return 0;
}
