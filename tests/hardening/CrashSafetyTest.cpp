// A killed game never loses what a finished frame saved and never keeps part of a frame.
// The game runs in a child process and plays random-mode riddles (answers, bought letters,
// skips, the title, bought chapters, continues) until it is killed with SIGKILL at a random
// moment (every other kill aimed a random few microseconds after a command that saves), over
// and over on the same save folder. After every kill the test reopens the save:
// - it opens, and is never moved aside as corrupt;
// - nothing a completed frame wrote is gone: after each step the test ran a frame and asked
//   the game for its four counters (hints, coins, PuzzleFinished, PuzzlePlayed); the save holds
//   exactly those, except the counters the step in flight may change, and PuzzleFinished
//   never goes back and rises by at most the one answer in flight;
// - no frame (nor button press) is torn: every state made of whole ones keeps the relations of BrokenRelation
//   (for one: a correct answer writes +3 hints and +1 PuzzleFinished, and in the same frame
//   +1 coin and +1 solve of its riddle, so the hints, the coins and the per-riddle solves all
//   follow PuzzleFinished; a save with only some of those writes breaks a relation).
// The next child starts on the same folder, so progress accumulates across the kills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "ChildGame.h"
#include "Playing.h"
#include "SavedProgress.h"
#include "TempFolder.h"

namespace hardening {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr int kKills{200};
constexpr uint64_t kDefaultScheduleSeed{20240613};
// A child lives this long (wall time from its start) before it is killed.
constexpr int kShortestLifeMs{1};
constexpr int kLongestLifeMs{300};
// An aimed kill comes during one of the first saving steps of a child, this long after the
// command was sent.
constexpr int kLastAimedStep{12};
constexpr int kLongestAimDelayUs{1500};
// Time an aimed child has to reach its step.
constexpr int kAimedLifeMs{10000};
// Coins prepared before the first kill, so that chapters can be bought early.
constexpr int32_t kStartPoint{100};
// Steps a child may take at most, so a game that stops changing cannot loop forever.
constexpr int kMaxStepsPerChild{5000};

// Which counters a step may change.
enum Counter : unsigned { kHint = 1, kPoint = 2, kFinished = 4, kPlayed = 8 };
constexpr unsigned kAllCounters = kHint | kPoint | kFinished | kPlayed;

struct Step {
  const char* name;
  unsigned mayChange;
  bool mayAnswer;  // may complete one riddle
};
constexpr Step kStart{"start", 0, false};
constexpr Step kAnswer{"answer", kAllCounters, true};
constexpr Step kBuyLetter{"buy a letter", kAllCounters,
                          true};  // the letter may complete the answer
constexpr Step kSkip{"skip", kPlayed, false};
constexpr Step kContinue{"continue", 0, false};
constexpr Step kTitle{"open the title", 0, false};
constexpr Step kBuyChapter{"buy a chapter", kPoint, false};
constexpr Step kBackToPlay{"back to play", 0, false};
constexpr Step kDismiss{"close what covers the screen", 0, false};
constexpr Step kIdle{"idle frames", 0, false};

// Where a popup of the puzzle screen is closed.
const std::vector<std::pair<std::string, std::string>> kPopupCloseButtons{
    {"_ShowAdsPopUp", "ads/HideDialogAds"},
    {"_ShowUseCoinPopUp", "useCoin/HideDialogUseCoinForHint"},
    {"_ShowInsufficientCoin", "insufficient/HideDialogUseCoinForHint"},
    {"_ShowAdsUnavailablePopUp", "adsUnavailable/HideDialogAds"},
    {"_ShowExitInGamePopUp", "exit/HideExitDialog"},
    {"_ShowReview", "review/HideReview"},
    {"_ShowKirimTebakan", "kirim/HideKirimTebakan"},
};

uint64_t ScheduleSeed() {
  if (const char* text = std::getenv("DORIMBA_CRASH_SEED"); text != nullptr && *text != '\0') {
    return std::strtoull(text, nullptr, 10);
  }
  return kDefaultScheduleSeed;
}

// One child's play until its deadline. Every answered command moves it on; a missing answer
// means the deadline passed (or the child died) and the life is over.
class Player {
 public:
  Player(ChildGame& game, std::mt19937_64& random, Clock::time_point deadline)
      : _game(game), _random(random), _deadline(deadline) {}

  std::optional<json> Ask(const json& command) { return _game.Ask(command, _deadline); }

  // Aims the kill at the command that ends the `step`-th saving step (an answer's last letter,
  // a bought letter, a skip, a bought chapter): it comes `delay` after that command is sent,
  // while the game is handling it or committing what it wrote.
  void AimAt(int step, std::chrono::microseconds delay) {
    _aimedStep = step;
    _aimDelay = delay;
  }

  // The four counters as the store holds them now; a frame first, so that a press's writes
  // have been committed by a frame end.
  std::optional<SavedProgress> Counters() {
    if (!Ask(Frames(1))) return std::nullopt;
    SavedProgress counters;
    const std::pair<const char*, int32_t*> keys[] = {{SaveDataManager::kHintKey, &counters.hint},
                                                     {SaveDataManager::kPointKey, &counters.point},
                                                     {"PuzzleFinished", &counters.finished},
                                                     {"PuzzlePlayed", &counters.played}};
    for (const auto& [key, value] : keys) {
      auto answer = Ask(json{{"cmd", "get"}, {"key", key}});
      if (!answer || !answer->value("ok", false)) return std::nullopt;
      *value = answer->value("exists", false)
                   ? answer->value("value", 0)
                   : (value == &counters.hint ? SaveDataManager::kStartingHints : 0);
    }
    return counters;
  }

  // Chooses the next step from the game's state and sends its commands; false when the life
  // ended on the way. `step` names what is in flight from the first command on.
  bool PlayOneStep(const Step*& step) {
    step = &kIdle;
    auto state = Ask(Command("state"));
    if (!state) return false;
    const std::string screen = state->value("screen", "");
    const json popups = state->value("popups", json::array());
    if (state->value("ad", "none") != "none") {
      step = &kDismiss;
      return Ask(json{{"cmd", "wait"}, {"seconds", 2.1}}) && Ask(Tap("ad/close"));
    }
    if (!popups.empty()) {
      step = &kDismiss;
      for (const auto& [popup, close] : kPopupCloseButtons) {
        if (popups[0] == popup) return Ask(Tap(close)).has_value();
      }
      return Ask(Frames(1)).has_value();
    }
    if (screen == "SCENE_TITLE") return PlayTitle(*state, step);
    if (screen != "SCENE_INGAME") {
      step = &kBackToPlay;
      return Ask(TapAction("ButtonRandomMode")).has_value();
    }
    const json& puzzle = (*state)["puzzle"];
    if (puzzle.value("benar", false)) {
      step = &kContinue;
      return Ask(TapAction("ButtonLanjutaja")).has_value();
    }
    const int roll = Roll(100);
    if (roll < 55) return Answer(puzzle, step);
    if (roll < 70 && state->value("hint", 0) >= UI_GAME::kHintCost) {
      step = &kBuyLetter;
      return Ask(TapAction("ShowDialogUseCoinForHint")) && AskSaving(TapAction("UseCoinForHint"));
    }
    if (roll < 85) {
      step = &kSkip;
      return AskSaving(TapAction("ButtonSkip"));
    }
    if (roll < 95) {
      step = &kTitle;
      return Ask(TapAction("ButtonBackToStageMenu")).has_value();
    }
    return Ask(Frames(1 + Roll(20))).has_value();
  }

 private:
  int Roll(int below) { return std::uniform_int_distribution<int>(0, below - 1)(_random); }

  // The last command of a saving step; false when the life ends with it.
  bool AskSaving(const json& command) {
    if (++_savingSteps != _aimedStep) return Ask(command).has_value();
    _game.Send(command.dump());
    const auto until = Clock::now() + _aimDelay;
    while (Clock::now() < until) {}
    return false;
  }

  bool Answer(const json& puzzle, const Step*& step) {
    const std::vector<std::string> keys = KeysForAnswer(puzzle);
    if (keys.empty()) {
      step = &kSkip;
      return AskSaving(TapAction("ButtonSkip"));
    }
    step = &kAnswer;
    for (std::size_t index = 0; index + 1 < keys.size(); ++index) {
      if (!Ask(Tap(keys[index]))) return false;
    }
    return AskSaving(Tap(keys.back()));
  }

  bool PlayTitle(const json& state, const Step*& step) {
    const auto& chapters = BuiltInTables::Get().chapters;
    const int32_t point = state.value("point", 0);
    // The cheapest chapter still locked, bought when the coins allow it and the roll says so.
    const std::size_t next = 1 + _boughtChapters;
    if (next < chapters.size() && chapters[next]._cost <= point && Roll(2) == 0) {
      step = &kBuyChapter;
      ++_boughtChapters;
      return Ask(Tap("chapter/" + std::to_string(next))) && AskSaving(TapAction("PurchaseChapter"));
    }
    step = &kBackToPlay;
    return Ask(TapAction("ButtonRandomMode")).has_value();
  }

  ChildGame& _game;
  std::mt19937_64& _random;
  Clock::time_point _deadline;
  std::size_t _boughtChapters{0};
  int _savingSteps{0};
  int _aimedStep{-1};
  std::chrono::microseconds _aimDelay{0};

 public:
  // Chapters bought so far over all children, so a child asks for the next one.
  void SetBoughtChapters(std::size_t count) { _boughtChapters = count; }
};

std::size_t BoughtChapters(const SavedProgress& progress) {
  const auto& chapters = BuiltInTables::Get().chapters;
  int64_t spent = 0;
  std::size_t count = 0;
  for (std::size_t index = 1; index < chapters.size() && spent < progress.spentOnChapters;
       ++index) {
    spent += chapters[index]._cost;
    ++count;
  }
  return count;
}

struct Figures {
  int kills{0};
  int aimedKills{0};
  int killsAfterInFlightCommit{0};  // the step in flight had reached the file
  int killsBeforeGameScene{0};
  int steps{0};
  SavedProgress last;
};

TEST(CrashSafety, RandomKillsNeverLoseAFinishedFrameNorKeepPartOfOne) {
  const uint64_t seed = ScheduleSeed();
  std::cout << "kill schedule seed " << seed << " (repeat with DORIMBA_CRASH_SEED=" << seed
            << ")\n";
  std::mt19937_64 random(seed);
  TempFolder folder("crash");
  const auto saveDir = folder.Path() / "save";
  const auto store = saveDir / "settings.db";
  const auto log = folder.Path() / "game.log";
  const auto config = folder.WriteFile("offline.json", "{\"network.forceOffline\": true}");
  const std::vector<std::string> arguments{"--config", config.string()};
  const auto started = Clock::now();

  {
    ChildGame prepare({saveDir, 1, arguments, log});
    ASSERT_TRUE(prepare.Started());
    const auto answer = prepare.Ask(
        json{{"cmd", "set"}, {"key", "save_point"}, {"value", kStartPoint}}, Clock::now() + 30s);
    ASSERT_TRUE(answer && answer->value("ok", false));
    ASSERT_EQ(prepare.Finish(), 0);
  }
  auto opened = OpenAndRead(store);
  ASSERT_TRUE(opened);
  SavedProgress saved = *opened;
  ASSERT_EQ(BrokenRelation(saved, kStartPoint), "");

  Figures figures;
  for (int kill = 0; kill < kKills; ++kill) {
    // Half of the kills come at a random moment of the child's life, the other half are aimed
    // just after a saving command, where a torn commit would show.
    const bool aimed = kill % 2 == 1;
    const int life = std::uniform_int_distribution<int>(kShortestLifeMs, kLongestLifeMs)(random);
    const int aimedStep = std::uniform_int_distribution<int>(1, kLastAimedStep)(random);
    const int aimDelay = std::uniform_int_distribution<int>(0, kLongestAimDelayUs)(random);
    ChildGame game({saveDir, random() % 1000000, arguments, log});
    ASSERT_TRUE(game.Started());
    Player player(game, random,
                  Clock::now() + (aimed ? std::chrono::milliseconds(kAimedLifeMs)
                                        : std::chrono::milliseconds(life)));
    player.SetBoughtChapters(BoughtChapters(saved));
    if (aimed) {
      player.AimAt(aimedStep, std::chrono::microseconds(aimDelay));
      ++figures.aimedKills;
    }

    // The counters the game reported after its last completed frame, and what was in flight.
    SavedProgress reported = saved;
    const Step* inFlight = &kStart;
    bool reachedGame = false;
    if (player.Ask(Frames(8))) {
      if (auto counters = player.Counters()) {
        reachedGame = true;
        // A restart reads back exactly what the save holds.
        ASSERT_TRUE(counters->SameCounters(saved))
            << "kill " << kill << ": the game started with " << counters->CountersText()
            << " from a save holding " << saved;
        for (int step = 0; step < kMaxStepsPerChild; ++step) {
          if (!player.PlayOneStep(inFlight)) break;
          auto after = player.Counters();
          if (!after) break;
          // The game's own state keeps the relations too, or the test's model is wrong.
          reported.hint = after->hint;
          reported.point = after->point;
          reported.finished = after->finished;
          reported.played = after->played;
          inFlight = &kIdle;
          ++figures.steps;
        }
      }
    }
    game.Kill();
    ++figures.kills;
    if (!reachedGame) ++figures.killsBeforeGameScene;

    ASSERT_EQ(CorruptCopies(saveDir), std::vector<std::string>{}) << "kill " << kill;
    opened = OpenAndRead(store);
    ASSERT_TRUE(opened) << "kill " << kill << ": the save does not open";
    const SavedProgress now = *opened;
    const std::string broken = BrokenRelation(now, kStartPoint);
    ASSERT_EQ(broken, "") << "kill " << kill << " during '" << inFlight->name << "': torn save "
                          << now << " after the game reported " << reported.CountersText();
    const std::pair<unsigned, std::pair<int32_t, int32_t>> counters[] = {
        {kHint, {now.hint, reported.hint}},
        {kPoint, {now.point, reported.point}},
        {kFinished, {now.finished, reported.finished}},
        {kPlayed, {now.played, reported.played}}};
    for (const auto& [counter, values] : counters) {
      if ((inFlight->mayChange & counter) == 0) {
        ASSERT_EQ(values.first, values.second)
            << "kill " << kill << " during '" << inFlight->name << "': the save holds " << now
            << " but the game had reported " << reported.CountersText()
            << " after a completed frame";
      }
    }
    ASSERT_GE(now.finished, reported.finished) << "kill " << kill << ": PuzzleFinished went back";
    ASSERT_LE(now.finished, reported.finished + (inFlight->mayAnswer ? 1 : 0))
        << "kill " << kill << " during '" << inFlight->name << "'";
    if (!now.SameCounters(reported)) ++figures.killsAfterInFlightCommit;
    saved = now;
  }

  // A clean end after all the kills keeps everything too.
  ChildGame last({saveDir, 2, arguments, log});
  ASSERT_TRUE(last.Started());
  Player player(last, random, Clock::now() + 30s);
  ASSERT_TRUE(player.Ask(Frames(8)));
  const auto counters = player.Counters();
  ASSERT_TRUE(counters);
  EXPECT_TRUE(counters->SameCounters(saved)) << counters->CountersText() << " vs " << saved;
  EXPECT_EQ(last.Finish(), 0);
  opened = OpenAndRead(store);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->SameCounters(saved));
  // The play went somewhere: riddles were answered and chapters bought across the kills.
  EXPECT_GT(saved.finished, 0);
  EXPECT_GT(saved.spentOnChapters, 0);

  const auto seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::cout << "crash safety: " << figures.kills << " kills survived (" << figures.aimedKills
            << " aimed just after a saving command, " << figures.killsAfterInFlightCommit
            << " with the step in flight already saved, " << figures.killsBeforeGameScene
            << " before the game scene), " << figures.steps << " steps played, save " << saved
            << ", " << seconds << " s\n";
}

}  // namespace
}  // namespace hardening

namespace hardening {
namespace {

// Regression: a press delivered between frames (a tap of the automation driver, a click or a
// key of the window) committed each flush of its listeners on its own, so the correct-answer
// press reached the file as two transactions (+3 hints and PuzzleFinished first, the coin,
// the position and the riddle's solve after) and a kill between them tore the answer.
enum class LastLetter { Typed, Bought };
void PrintTo(LastLetter letter, std::ostream* out) {
  *out << (letter == LastLetter::Typed ? "typed" : "bought");
}

class APressThatAnswersARiddle : public testing::TestWithParam<LastLetter> {};

TEST_P(APressThatAnswersARiddle, ReachesTheFileInOneTransaction) {
  TempFolder folder("one-commit");
  const auto config = folder.WriteFile("offline.json", "{\"network.forceOffline\": true}");
  const auto saveDir = folder.Path() / "save";
  const auto wal = saveDir / "settings.db-wal";
  ChildGame game({saveDir, 5, {"--config", config.string()}, folder.Path() / "game.log"});
  ASSERT_TRUE(game.Started());
  const auto deadline = Clock::now() + 60s;
  const auto ask = [&](const json& command) {
    const auto reply = game.Ask(command, deadline);
    EXPECT_TRUE(reply && reply->value("ok", false))
        << command.dump() << " -> " << (reply ? reply->dump() : "none");
    return reply.value_or(json::object());
  };
  const auto solved = [&] { return ask(Command("state"))["puzzle"].value("benar", false); };
  ask(Frames(8));
  const json puzzle = ask(Command("state"))["puzzle"];
  std::vector<json> typing;
  for (const auto& key : KeysForAnswer(puzzle)) typing.push_back(Tap(key));
  ASSERT_GE(typing.size(), 2u) << puzzle.dump();

  // Every press but the last one, then a frame to commit what they left pending.
  int commitsOfLastPress = -1;
  if (GetParam() == LastLetter::Typed) {
    for (std::size_t index = 0; index + 1 < typing.size(); ++index) ask(typing[index]);
    ask(Frames(1));
    const int before = WalCommitCount(wal);
    ask(typing.back());
    commitsOfLastPress = WalCommitCount(wal) - before;
  } else {
    for (std::size_t bought = 0; bought < typing.size() && !solved(); ++bought) {
      ask(Frames(1));
      ask(TapAction("ShowDialogUseCoinForHint"));
      const int before = WalCommitCount(wal);
      ask(TapAction("UseCoinForHint"));
      commitsOfLastPress = WalCommitCount(wal) - before;
    }
  }
  ASSERT_TRUE(solved()) << "the presses did not answer the riddle";
  EXPECT_EQ(commitsOfLastPress, 1);
  EXPECT_EQ(game.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Presses, APressThatAnswersARiddle,
                         testing::Values(LastLetter::Typed, LastLetter::Bought),
                         [](const testing::TestParamInfo<LastLetter>& info) {
                           return std::string(info.param == LastLetter::Typed ? "TypedLastLetter"
                                                                              : "BoughtLastLetter");
                         });

}  // namespace
}  // namespace hardening
