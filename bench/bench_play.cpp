// The puzzle screen on a large quiz table: starting the game (shuffle and first riddle), key
// presses through judging, and the draw-until-unused shuffle it replaces.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/GameContentManager.h"
#include "core/GameController.h"
#include "core/SaveDataManager.h"
#include "platform/Engine.h"
#include "platform/FrameServices.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "play/PuzzleScene.h"
#include "play/UI_GAME.h"

namespace {
// With 50 chapters this gives 4000 riddles each. Keep it a multiple of kChapters, because the ids
// and chapter numbers built in main both divide by that quotient.
constexpr int kRiddles = 200000;
// The redraw method searches the whole order for each draw, so it is compared on a tenth of the
// riddles to keep the run short.
constexpr int kRedrawRiddles = 20000;
constexpr int kChapters = 50;
constexpr int kStartRuns = 9;
constexpr int kKeyPresses = 20000;
constexpr int kJudgedPresses = 2000;
constexpr float kFrame = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

// Takes a copy, so the caller's samples keep their order. The list must not be empty. An even
// count yields the upper of the two middle values: 2000 samples give index 1000.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The three managers become children of one GameCore object, and the canvas gets its size before
// BuildPuzzleScreen receives it through the handles.
void BuildBenchScene(platform::Engine& engine) {
  auto* core = engine.CreateObject("GameCore");
  engine.CreateObject("GameContentManager", core)->AddComponent<GameContentManager>();
  engine.CreateObject("SaveDataManager", core)->AddComponent<SaveDataManager>();
  engine.CreateObject("GameController", core)->AddComponent<GameController>();
  GameSceneHandles handles;
  handles.canvas = engine.CreateObject("Canvas");
  handles.canvas->width = 720.0f;
  handles.canvas->height = 1280.0f;
  BuildPuzzleScreen(engine, handles);
}

// A permutation by drawing until an unused index comes up (quadratic): the way the order was
// once made, measured against the shuffle.
std::vector<int32_t> PermutationByRedraw(int32_t length) {
  // Unfilled places hold -1, below the lowest value drawn, so the search over the whole vector
  // cannot mistake an empty place for a used index.
  std::vector<int32_t> sequence(static_cast<std::size_t>(length), -1);
  for (auto& place : sequence) {
    int32_t drawn = platform::Random::Range(0, length);
    // Late places cost the most: for the last one a single index is still unused, so with 20000
    // entries about 20000 draws are expected, each with its own search.
    while (std::find(sequence.begin(), sequence.end(), drawn) != sequence.end()) {
      drawn = platform::Random::Range(0, length);
    }
    place = drawn;
  }
  return sequence;
}

// The letters of the riddle on screen that the hints have not given away.
std::string LettersToType(const UI_GAME& screen) {
  std::string letters;
  for (std::size_t k = 0; k < screen._answer.size(); ++k) {
    // A zero in _indexKeys marks a letter still to be typed. Both containers are read at the same
    // k, so _indexKeys needs an entry for every letter of _answer.
    if (screen._indexKeys[k] == 0) letters.push_back(screen._answer[k]);
  }
  return letters;
}

// Median time of the key press that completes the entry, over fresh riddles.
double CompletingPress(platform::Engine& engine, UI_GAME& screen, bool correct) {
  std::vector<double> times;
  for (int press = 0; press < kJudgedPresses; ++press) {
    // Each sample starts from a new riddle, and the frame step runs before the answer is read from
    // the screen.
    screen.ResetGame();
    engine.Step(kFrame);
    std::string letters = LettersToType(screen);
    // Changing only the last letter keeps the entry at full length, so it still gets judged. 'Q'
    // is swapped for 'X' when the answer itself ends in 'Q', so the entry is sure to differ. At
    // least one letter must be left to type.
    if (!correct) letters.back() = letters.back() == 'Q' ? 'X' : 'Q';
    // Enters all but the last letter outside the clock. Comparing k + 1 with the size avoids
    // subtracting from an unsigned zero.
    for (std::size_t k = 0; k + 1 < letters.size(); ++k) screen.KeyDown(std::string(1, letters[k]));
    // Built before the clock starts, so that making the string is not part of the measured press.
    const std::string last(1, letters.back());
    const auto start = Clock::now();
    screen.KeyDown(last);
    times.push_back(Microseconds(Clock::now() - start));
  }
  return Median(times);
}
}  // namespace

int main() {
  platform::Log::SetQuiet(true);
  // A fixed seed repeats the same sequence of draws, which keeps separate runs comparable.
  platform::Random::Seed(7);
  const auto folder = std::filesystem::temp_directory_path() / "dorimba-bench-play";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  platform::InstallSettings(platform::SettingsStore::InMemory());

  platform::Engine engine;
  platform::InstallFrameServices(engine);
  engine.RegisterScene("Bench", BuildBenchScene);
  engine.LoadSceneImmediately(0);
  auto& content = *GameContentManager::Instance;
  // The table as the parse would leave it; building it is not measured.
  content._items.clear();
  // Room for the full table up front, so that the vector does not move its riddles while it grows.
  content._items.reserve(kRiddles);
  const char* answers[] = {"BATU AKIK", "KUCING", "SEPATU RODA", "MATAHARI TERBIT", "KOPI"};
  for (int i = 0; i < kRiddles; ++i) {
    // For example, i = 4001 becomes id 2 in chapter 1, with the answer "KUCING" and type 10000.
    PuzzleTebakanClass riddle(i % (kRiddles / kChapters) + 1);
    riddle._chapterId = i / (kRiddles / kChapters);
    riddle._answer = answers[i % 5];
    riddle._question = "Tebak jawaban nomor " + std::to_string(i) + "?";
    riddle._keterangan = "Karena begitulah.";
    riddle._pengirim = i % 3 == 0 ? "ADMIN" : "Pemain";
    riddle._type = i % 2 == 0 ? 1 : 10000;
    content._items.push_back(std::move(riddle));
  }
  engine.Step(kFrame);  // start steps: the content manager starts the puzzle screen
  UI_GAME& screen = *UI_GAME::Instance;

  std::vector<double> startTimes;
  for (int run = 0; run < kStartRuns; ++run) {
    const auto start = Clock::now();
    screen.StartGame();
    // The clock is read before push_back stores the value; dividing by 1000 turns microseconds
    // into milliseconds. The frame step that follows stays outside the measurement.
    startTimes.push_back(Microseconds(Clock::now() - start) / 1000.0);
    engine.Step(kFrame);
  }

  // A typical press: one letter entered, the answer compared, no judgement yet.
  screen.ResetGame();
  engine.Step(kFrame);
  std::vector<double> pressTimes;
  pressTimes.reserve(kKeyPresses);
  for (int press = 0; press < kKeyPresses; ++press) {
    // Emptying the entry before each press keeps it at one letter. Without this the presses would
    // add up to a full entry and the judging would be timed as well.
    screen.ClearText();
    const auto start = Clock::now();
    screen.KeyDown("Q");
    pressTimes.push_back(Microseconds(Clock::now() - start));
  }
  const double wrongPress = CompletingPress(engine, screen, false);
  const double correctPress = CompletingPress(engine, screen, true);
  // The same correct press with the store on disk: each solve is flushed in one transaction.
  platform::InstallSettings(platform::SettingsStore::Open(folder / "settings.db"));
  const double correctPressOnDisk = CompletingPress(engine, screen, true);
  // Replaces the store on disk before its folder is deleted at the end.
  platform::InstallSettings(platform::SettingsStore::InMemory());

  // Both methods build an order of the same length, once each, so the two times can be set side by
  // side.
  auto start = Clock::now();
  const auto shuffled = UI_GAME::PopulatePuzzle(kRedrawRiddles);
  const double shuffleMs = Microseconds(Clock::now() - start) / 1000.0;
  start = Clock::now();
  const auto redrawn = PermutationByRedraw(kRedrawRiddles);
  const double redrawMs = Microseconds(Clock::now() - start) / 1000.0;

  const double startMedian = Median(startTimes);
  const double pressMedian = Median(pressTimes);
  std::printf(
      "StartGame + first ResetGame, %d riddles: median %.2f ms, best %.2f ms (goal < 20 ms: %s)\n",
      kRiddles, startMedian, *std::min_element(startTimes.begin(), startTimes.end()),
      startMedian < 20.0 ? "met" : "missed");
  std::printf("key press, letter entered and compared: median %.2f us (goal < 20 us: %s)\n",
              pressMedian, pressMedian < 20.0 ? "met" : "missed");
  std::printf(
      "key press completing a wrong entry (judged wrong): median %.2f us (goal < 20 us: %s)\n",
      wrongPress, wrongPress < 20.0 ? "met" : "missed");
  std::printf(
      "key press completing the right answer (rewards, progress, store in memory): median %.2f us (goal < 20 us: %s)\n",
      correctPress, correctPress < 20.0 ? "met" : "missed");
  std::printf(
      "key press completing the right answer, store on disk (flushed per solve): median %.2f us\n",
      correctPressOnDisk);
  // Printing the sizes makes use of both results and shows that the two orders have the same
  // length.
  std::printf(
      "shuffle of %d riddles: Fisher-Yates %.2f ms, draw-until-unused %.1f ms (%zu, %zu entries)\n",
      kRedrawRiddles, shuffleMs, redrawMs, shuffled.size(), redrawn.size());
  std::filesystem::remove_all(folder);
  return 0;
}
