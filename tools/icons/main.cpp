// Makes the web page's home-screen icons from the game's own logo with the game's own SVG
// rasteriser, so they change with the art and are never drawn by hand.
//
//   dorimba-icons OUTPUT_FOLDER [--background #RRGGBB] [--data-dir DIR] [--picture Art/logo]
//
// Writes icon-192.png and icon-512.png (rounded) and icon-maskable-192.png and
// icon-maskable-512.png (full square, the logo inside the safe circle). Exit status 0 when all
// four are written, 1 when one failed, 2 on a bad command line.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sdl/AppIcon.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: dorimba-icons OUTPUT_FOLDER [--background #RRGGBB] [--data-dir DIR] [--picture Art/logo]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path output;
  std::filesystem::path dataDir = DORIMBA_DATA_DIR;
  std::string picture = "Art/logo";
  std::string colourText = "#FFC94A";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--background" && hasValue) {
      colourText = argv[++i];
    } else if (arg == "--data-dir" && hasValue) {
      dataDir = argv[++i];
    } else if (arg == "--picture" && hasValue) {
      picture = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
      output = arg;
    } else {
      return Usage();
    }
  }
  if (output.empty()) return Usage();
  platform::sdl::IconColour background;
  if (!platform::sdl::ParseIconColour(colourText, background)) {
    std::fprintf(stderr, "dorimba-icons: --background wants #RRGGBB, not '%s'\n", colourText.c_str());
    return 2;
  }
  const std::filesystem::path source = dataDir / (picture + ".svg");
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "dorimba-icons: cannot read %s\n", source.string().c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::error_code error;
  std::filesystem::create_directories(output, error);
  if (error) {
    std::fprintf(stderr, "dorimba-icons: cannot make %s: %s\n", output.string().c_str(), error.message().c_str());
    return 1;
  }

  struct Icon {
    const char* name;
    int side;
    platform::sdl::IconShape shape;
  };
  constexpr Icon kIcons[] = {{"icon-192.png", 192, platform::sdl::IconShape::Rounded},
                             {"icon-512.png", 512, platform::sdl::IconShape::Rounded},
                             {"icon-maskable-192.png", 192, platform::sdl::IconShape::Maskable},
                             {"icon-maskable-512.png", 512, platform::sdl::IconShape::Maskable}};
  int failed = 0;
  for (const Icon& icon : kIcons) {
    std::string why;
    const auto file = output / icon.name;
    if (platform::sdl::WriteIcon(text.str(), icon.side, icon.shape, background, file, &why)) {
      std::printf("%s\n", file.string().c_str());
    } else {
      std::fprintf(stderr, "dorimba-icons: %s: %s\n", file.string().c_str(), why.c_str());
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
