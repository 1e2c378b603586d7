// Restoring the riddle flags of a large quiz table from the settings store.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "content/GameContentManager.h"
#include "core/SaveDataManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"

namespace {
// Divided over 50 chapters this gives 4000 riddles each, with ids from 1 to 4000.
constexpr int kRiddles = 200000;
constexpr int kChapters = 50;
// An odd count gives a true middle: of seven sorted times, index 3 is the median.
constexpr int kRuns = 7;
}  // namespace

int main() {
  platform::Log::SetQuiet(true);
  const auto folder = std::filesystem::temp_directory_path() / "dorimba-bench-progress";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  platform::InstallSettings(platform::SettingsStore::Open(folder / "settings.db"));

  platform::Engine engine;
  auto* holder = engine.CreateObject("holder");
  auto* save = holder->AddComponent<SaveDataManager>();
  auto* content = holder->AddComponent<GameContentManager>();  // Awake loads the built-in tables
  // Drops the built-in riddles, so that exactly kRiddles generated ones are restored and the
  // stored flags match them.
  content->_items.clear();
  for (int i = 0; i < kRiddles; ++i) {
    // Index 4000 becomes id 1 of chapter 1. No pair of chapter and id repeats, so each riddle has
    // its own flags.
    PuzzleTebakanClass riddle(i % (kRiddles / kChapters) + 1);
    riddle._chapterId = i / (kRiddles / kChapters);
    riddle._answer = "JAWABAN";
    content->_items.push_back(riddle);
  }
  // Half of the riddles have stored flags, as after a long time of play.
  for (int i = 0; i < kRiddles; i += 2) {
    const auto& riddle = content->_items[static_cast<std::size_t>(i)];
    // The keys come from SaveDataManager itself, so they match what the load looks up. Two flags
    // for each of 100,000 riddles make 200,000 writes.
    platform::Settings().SetInt(SaveDataManager::PuzzleUnlockedKey(riddle._chapterId, riddle._id),
                                1);
    platform::Settings().SetInt(SaveDataManager::PuzzleCompleteKey(riddle._chapterId, riddle._id),
                                1);
  }
  // The flags must reach the file before it is opened again below, or the new store would not find
  // them.
  platform::Settings().Flush();
  // Measure as at a game start: the store freshly opened from its file.
  platform::InstallSettings(platform::SettingsStore::Open(folder / "settings.db"));

  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    save->LoadDataProgression();
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    // Writes out anything still pending after the clock has stopped, so that it is not left to the
    // next run.
    platform::Settings().Flush();
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "LoadDataProgression over %d riddles (%zu stored keys): median %.1f ms, best %.1f ms (goal < 100 ms: %s)\n",
      kRiddles, platform::Settings().Size(), times[kRuns / 2], times.front(),
      times[kRuns / 2] < 100.0 ? "met" : "missed");
  // Lets go of the store on disk before its folder is removed.
  platform::InstallSettings(platform::SettingsStore::InMemory());
  std::filesystem::remove_all(folder);
  return 0;
}
