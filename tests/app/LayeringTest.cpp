#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// The game's subsystems from the bottom up: each may include the ones before it, never one
// after it, so no two subsystems need each other (a cycle would let the browser build drag in
// the whole game for one key). The engine layer includes no game subsystem at all.
const std::vector<std::string> kLayers{"platform", "content", "core",  "community",
                                       "services", "play",    "menus", "app"};

int LayerOf(const std::string& folder) {
  for (std::size_t i = 0; i < kLayers.size(); ++i) {
    if (kLayers[i] == folder) return static_cast<int>(i);
  }
  return -1;
}

TEST(Layering, EverySubsystemIncludesOnlyTheOnesBelowIt) {
  const std::filesystem::path source = DORIMBA_SOURCE_DIR "/src";
  const std::regex include(R"re(^\s*#\s*include\s+"(\w+)/)re");
  std::vector<std::string> violations;
  int filesRead = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    if (!entry.is_regular_file()) continue;
    const auto extension = entry.path().extension();
    if (extension != ".h" && extension != ".cpp") continue;
    const std::string folder = std::filesystem::relative(entry.path(), source).begin()->string();
    const int layer = LayerOf(folder);
    ASSERT_GE(layer, 0) << "a folder of src/ outside the layers: " << folder;
    ++filesRead;
    std::ifstream file(entry.path());
    std::string line;
    while (std::getline(file, line)) {
      std::smatch match;
      if (!std::regex_search(line, match, include)) continue;
      const int included = LayerOf(match[1]);
      if (included > layer) {
        violations.push_back(std::filesystem::relative(entry.path(), source).string() + ": " +
                             line);
      }
    }
  }
  EXPECT_GT(filesRead, 100);
  EXPECT_TRUE(violations.empty()) << ::testing::PrintToString(violations);
}

}  // namespace
