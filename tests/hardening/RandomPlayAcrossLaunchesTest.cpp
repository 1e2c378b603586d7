// Regression: random play shuffled a new order at every start while the stored position
// survived, so each launch the position pointed into a different order and riddles came back
// long before the others had been shown. The real game, in a child process, is launched four
// times on one save folder with a different random seed each time and solves twelve random
// riddles per launch: no riddle may be shown twice in those 48.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ChildGame.h"
#include "Playing.h"
#include "TempFolder.h"

namespace hardening {
namespace {

using namespace std::chrono_literals;

constexpr int kLaunches = 4;
constexpr int kRiddlesPerLaunch = 12;

TEST(RandomPlayAcrossLaunches, NoRiddleReturnsBeforeEveryOtherHasBeenShown) {
  TempFolder folder("launches");
  const auto saveDir = folder.Path() / "save";
  const auto config = folder.WriteFile("offline.json", "{\"network.forceOffline\": true}");
  const auto log = folder.Path() / "game.log";
  std::vector<int> shown;
  int32_t seedOfTheOrder = 0;
  for (int launch = 0; launch < kLaunches; ++launch) {
    SCOPED_TRACE("launch " + std::to_string(launch + 1));
    ChildGame game({saveDir,
                    1000u + static_cast<uint64_t>(launch) * 7919u,
                    {"--config", config.string()},
                    log});
    ASSERT_TRUE(game.Started());
    ScriptedGame player(game, Clock::now() + 120s);
    ASSERT_TRUE(player.ReachGameScene());
    for (int riddle = 0; riddle < kRiddlesPerLaunch; ++riddle) {
      const nlohmann::json state = player.Ask(Command("state"));
      ASSERT_EQ(state.value("mode", ""), "RANDOM");
      shown.push_back(state["puzzle"].value("index", -1));
      ASSERT_TRUE(player.AnswerRiddle()) << "riddle " << riddle + 1;
      // The review prompt after the sixth answer of a launch covers the keys.
      const nlohmann::json after = player.Ask(Command("state"));
      for (const auto& popup : after["popups"]) {
        if (popup == "_ShowReview") {
          ASSERT_TRUE(player.Ask(Tap("review/HideReview")).value("ok", false));
        }
      }
    }
    // The order's seed is drawn once, by the first launch, and kept.
    const int32_t seed = player.GetInt("PuzzleSequenceSeed", 0);
    if (launch == 0) seedOfTheOrder = seed;
    EXPECT_EQ(seed, seedOfTheOrder);
    EXPECT_EQ(player.GetInt("PuzzlePlayed", -1), (launch + 1) * kRiddlesPerLaunch);
    ASSERT_EQ(game.Finish(), 0);
  }
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(kLaunches * kRiddlesPerLaunch));
  const std::set<int> distinct(shown.begin(), shown.end());
  EXPECT_EQ(distinct.size(), shown.size()) << "a riddle was shown twice";
  EXPECT_EQ(distinct.count(-1), 0u);
}

}  // namespace
}  // namespace hardening
