// Makes the web page's home-screen icons from the game's own logo with the game's own SVG
// rasteriser, so they change with the art and are never drawn by hand.
//
//   dorimba-icons OUTPUT_FOLDER [--background #RRGGBB] [--data-dir DIR] [--picture Art/logo]
//                 [--hicolor NAME]
//
// Writes icon-192.png and icon-512.png (rounded) and icon-maskable-192.png and
// icon-maskable-512.png (full square, the logo inside the safe circle). With --hicolor NAME it
// writes the desktop's icon theme instead: hicolor/SIZExSIZE/apps/NAME.png from 48 to 512 px
// and hicolor/scalable/apps/NAME.svg, all the same rounded icon. Exit status 0 when all are
// written, 1 when one failed, 2 on a bad command line.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/AppIcon.h"

namespace {

int Usage() {
  std::fprintf(
      stderr,
      "usage: dorimba-icons OUTPUT_FOLDER [--background #RRGGBB] [--data-dir DIR] [--picture Art/logo]\n"
      "                     [--hicolor NAME]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path output;
  std::filesystem::path dataDir = DORIMBA_DATA_DIR;
  std::string picture = "Art/logo";
  std::string colourText = "#FFC94A";
  std::string themeName;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--background" && hasValue) {
      colourText = argv[++i];
    } else if (arg == "--data-dir" && hasValue) {
      dataDir = argv[++i];
    } else if (arg == "--picture" && hasValue) {
      picture = argv[++i];
    } else if (arg == "--hicolor" && hasValue) {
      themeName = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
      output = arg;
    } else {
      return Usage();
    }
  }
  if (output.empty()) return Usage();
  platform::sdl::IconColour background;
  if (!platform::sdl::ParseIconColour(colourText, background)) {
    std::fprintf(stderr, "dorimba-icons: --background wants #RRGGBB, not '%s'\n",
                 colourText.c_str());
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
    std::fprintf(stderr, "dorimba-icons: cannot make %s: %s\n", output.string().c_str(),
                 error.message().c_str());
    return 1;
  }

  struct Icon {
    std::filesystem::path file;
    int side;
    platform::sdl::IconShape shape;
  };
  std::vector<Icon> icons;
  if (themeName.empty()) {
    icons = {{output / "icon-192.png", 192, platform::sdl::IconShape::Rounded},
             {output / "icon-512.png", 512, platform::sdl::IconShape::Rounded},
             {output / "icon-maskable-192.png", 192, platform::sdl::IconShape::Maskable},
             {output / "icon-maskable-512.png", 512, platform::sdl::IconShape::Maskable}};
  } else {
    for (int side : {48, 64, 128, 256, 512}) {
      const std::string size = std::to_string(side) + "x" + std::to_string(side);
      icons.push_back({output / "hicolor" / size / "apps" / (themeName + ".png"), side,
                       platform::sdl::IconShape::Rounded});
    }
  }
  int failed = 0;
  for (const Icon& icon : icons) {
    std::string why;
    std::filesystem::create_directories(icon.file.parent_path(), error);
    if (platform::sdl::WriteIcon(text.str(), icon.side, icon.shape, background, icon.file, &why)) {
      std::printf("%s\n", icon.file.string().c_str());
    } else {
      std::fprintf(stderr, "dorimba-icons: %s: %s\n", icon.file.string().c_str(), why.c_str());
      ++failed;
    }
  }
  if (!themeName.empty()) {
    // The scalable icon is the very document the PNGs are rasterised from, so all sizes match.
    const auto file = output / "hicolor" / "scalable" / "apps" / (themeName + ".svg");
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream svg(file, std::ios::binary);
    svg << platform::sdl::IconDocument(text.str(), 512, platform::sdl::IconShape::Rounded,
                                       background);
    if (svg.flush()) {
      std::printf("%s\n", file.string().c_str());
    } else {
      std::fprintf(stderr, "dorimba-icons: cannot write %s\n", file.string().c_str());
      ++failed;
    }
  }
  return failed == 0 ? 0 : 1;
}
