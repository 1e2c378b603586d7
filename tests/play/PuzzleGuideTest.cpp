#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/AndroidBackButtonHandler.h"
#include "platform/KeyRouter.h"
#include "platform/Presentation.h"
#include "play/PuzzleGuide.h"
#include "play/PuzzleScreenFixture.h"

// The first start's guide: three cards over the first riddle, once, skippable, stored as
// "PuzzleTutorialPlayed"; it never stands in the way of the riddle or of a returning player.
namespace {
class PuzzleGuideTest : public PuzzleScreenFixture {
 protected:
  void StartFirstTime() {
    UseTables(JoinArray({Riddle(0, 1, "ABU"), Riddle(0, 2, "BATU"), Riddle(1, 1, "CABE")}),
              JoinArray({Chapter(1, 0), Chapter(2, 100)}));
    StartGameScene();
  }
  PuzzleGuide& Guide() { return *Screen()._guide; }
  nlohmann::json GuideState() { return State()["guide"]; }
  void Solve() {
    std::string letters;
    for (std::size_t k = 0; k < Screen()._answer.size(); ++k) {
      if (Screen()._indexKeys[k] == 0) letters.push_back(Screen()._answer[k]);
    }
    Type(letters);
    ASSERT_TRUE(Screen()._entryClosed);
  }
  void BackKey() {
    engine->Keys().KeyDown(platform::Key::Escape);
    RunFrames(1);
  }
};

TEST_F(PuzzleGuideTest, AFirstStartWalksThreeStepsAndTheGuideNeverComesBack) {
  StartFirstTime();
  ASSERT_NE(Screen()._guide, nullptr);
  const std::vector<std::string> titles = {"Ketik jawabannya", "Butuh bantuan?", "Kumpulkan koin"};
  for (int step = 1; step <= 3; ++step) {
    const nlohmann::json guide = GuideState();
    EXPECT_EQ(guide["showing"], true);
    EXPECT_EQ(guide["step"], step);
    EXPECT_EQ(guide["title"], titles[static_cast<std::size_t>(step - 1)]);
    EXPECT_EQ(Text("guide/count"), std::to_string(step) + "/3");
    EXPECT_EQ(Text("guide/Next/label"), step == 3 ? "Ayo main!" : "Lanjut");
    // Nothing is stored until the guide is over: a player who quits halfway sees it again.
    EXPECT_EQ(Store().GetInt(UI_GAME::kPuzzleTutorialPlayedKey, 0), 0);
    Press("guide/Next");
  }
  EXPECT_EQ(GuideState()["showing"], false);
  EXPECT_EQ(GuideState()["step"], 0);
  EXPECT_FALSE(Visible("guide"));
  EXPECT_EQ(Store().GetInt(UI_GAME::kPuzzleTutorialPlayedKey, 0), 1);
  EXPECT_FALSE(Store().HasPendingWrites());
  EXPECT_FALSE(PuzzleGuide::IsDue());
}

// The texts speak of the game's own figures.
TEST_F(PuzzleGuideTest, TheHintStepNamesTheLetterPriceAndThePayout) {
  const std::string text = PuzzleGuide::TextOf(1).text;
  EXPECT_NE(text.find(std::to_string(kEconomy.letterCostHints) + " bantuan"), std::string::npos)
      << text;
  EXPECT_NE(text.find(std::to_string(kEconomy.correctAnswerHints) + " bantuan"), std::string::npos)
      << text;
}

struct DueCase {
  const char* name;
  const char* key;  // stored before the start; nullptr for none
  int32_t value;
  bool shows;
};

class GuideDueTest : public PuzzleGuideTest, public ::testing::WithParamInterface<DueCase> {};

TEST_P(GuideDueTest, OnlyAPlayerWhoHasPlayedNothingSeesIt) {
  const DueCase& scenario = GetParam();
  if (scenario.key != nullptr) Store().SetInt(scenario.key, scenario.value);
  StartFirstTime();
  EXPECT_EQ(GuideState()["showing"], scenario.shows);
  EXPECT_EQ(Visible("guide"), scenario.shows);
}

const DueCase kDueCases[] = {
    {"AnEmptyStoreSeesIt", nullptr, 0, true},
    {"AFinishedOrSkippedGuideDoesNotComeBack", "PuzzleTutorialPlayed", 1, false},
    {"AnotherValueThanOneStillCountsAsSeen", "PuzzleTutorialPlayed", 7, false},
    {"APlayerWhoSolvedRiddlesBeforeTheGuideExisted", "PuzzleFinished", 3, false},
    {"APlayerWhoOnlySkippedOnce", "PuzzlePlayed", 1, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, GuideDueTest, ::testing::ValuesIn(kDueCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PuzzleGuideTest, SudahTahuAndTheBackKeyEndTheGuideForGood) {
  StartFirstTime();
  Press("guide/Skip");
  EXPECT_EQ(GuideState()["showing"], false);
  EXPECT_EQ(Store().GetInt(UI_GAME::kPuzzleTutorialPlayedKey, 0), 1);
}

TEST_F(PuzzleGuideTest, TheBackKeySkipsTheGuideInsteadOfAskingToLeave) {
  StartFirstTime();
  RunFrames(1);
  Press("guide/Next");
  ASSERT_EQ(GuideState()["step"], 2);
  BackKey();
  EXPECT_EQ(GuideState()["showing"], false);
  EXPECT_EQ(Store().GetInt(UI_GAME::kPuzzleTutorialPlayedKey, 0), 1);
  EXPECT_TRUE(State()["popups"].empty());
  // With the guide gone the back key is the screen's again.
  BackKey();
  EXPECT_TRUE(Visible("_ShowExitInGamePopUp"));
}

// The guide speaks over the question and covers no button: the player may type at once.
TEST_F(PuzzleGuideTest, TheRiddleCanBePlayedUnderTheGuideAndASolveMovesItToTheCoins) {
  StartFirstTime();
  ASSERT_EQ(GuideState()["step"], 1);
  for (const char* id : {"key/A", "button/ShowDialogUseCoinForHint", "button/ButtonBackToStageMenu",
                         "_buttonSkip"}) {
    EXPECT_EQ(engine->CoveringBlocker(*Find(id)), nullptr) << id;
  }
  Solve();
  EXPECT_EQ(GuideState()["step"], 3);
  EXPECT_EQ(GuideState()["title"], "Kumpulkan koin");
  // The solved panel's continue button is not under the card.
  EXPECT_TRUE(Visible("button/ButtonLanjutaja"));
  Press("button/ButtonLanjutaja");
  EXPECT_EQ(GuideState()["step"], 3);
  Press("guide/Next");
  EXPECT_EQ(GuideState()["showing"], false);
}

// The ring stands around what each step speaks of, and stays on the canvas.
TEST_F(PuzzleGuideTest, TheRingSurroundsWhatEachStepSpeaksOf) {
  StartFirstTime();
  const std::vector<std::string> targets = {"keyboard", "button/ShowDialogUseCoinForHint",
                                            "button/ButtonBackToStageMenu"};
  for (const std::string& id : targets) {
    RunFrames(1);
    const auto rect = [&](const std::string& object) {
      auto* found = Find(object);
      // Canvas rectangle through the parents, as the guide computes it.
      float x = 0.0f, y = 0.0f, sx = 1.0f, sy = 1.0f;
      std::vector<platform::GameObject*> chain;
      for (auto* node = found; node != nullptr; node = node->Parent()) chain.push_back(node);
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        x += (*it)->localPosition.x * sx;
        y += (*it)->localPosition.y * sy;
        sx *= (*it)->localScale.x;
        sy *= (*it)->localScale.y;
      }
      return std::array<float, 4>{x - found->width * sx / 2.0f, x + found->width * sx / 2.0f,
                                  y - found->height * sy / 2.0f, y + found->height * sy / 2.0f};
    };
    const auto target = rect(id);
    const auto top = rect("guide/ring/0");
    const auto bottom = rect("guide/ring/1");
    const auto left = rect("guide/ring/2");
    const auto right = rect("guide/ring/3");
    SCOPED_TRACE(id);
    // Around it: above, below, and left and right of its centre.
    const float centreX = (target[0] + target[1]) / 2.0f;
    const float centreY = (target[2] + target[3]) / 2.0f;
    EXPECT_GE(top[2], target[3]);
    EXPECT_LE(bottom[3], target[2]);
    EXPECT_LT(left[1], centreX);
    EXPECT_GT(right[0], centreX);
    EXPECT_LT(bottom[3], centreY);
    // On the canvas, and never over a button it rings (a bar takes the touches it covers).
    std::vector<std::array<float, 4>> buttons;
    std::function<void(platform::GameObject*)> collect = [&](platform::GameObject* object) {
      if (object->GetComponent<platform::Button>() != nullptr)
        buttons.push_back(rect(object->Id()));
      for (const auto& child : object->Children()) collect(child.get());
    };
    collect(Find(id));
    ASSERT_FALSE(buttons.empty());
    for (const auto& bar : {top, bottom, left, right}) {
      EXPECT_GE(bar[0], -360.0f);
      EXPECT_LE(bar[1], 360.0f);
      for (const auto& button : buttons) {
        const bool apart = bar[1] <= button[0] || button[1] <= bar[0] || bar[3] <= button[2] ||
                           button[3] <= bar[2];
        EXPECT_TRUE(apart) << "a ring bar lies over a button at x " << button[0] << ", y "
                           << button[2];
      }
    }
    Press("guide/Next");
  }
}

// Kurangi drops the ring's breathing, nothing else: the guide and its ring still show.
TEST_F(PuzzleGuideTest, WithLessMotionTheRingStandsStill) {
  StartFirstTime();
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "Kurangi" : "Normal");
    platform::Presentation presentation = engine->GetPresentation();
    presentation.reducedMotion = reduced;
    engine->SetPresentation(presentation);
    std::vector<float> widths;
    for (int frame = 0; frame < 20; ++frame) {
      RunFrames(1);
      widths.push_back(Find("guide/ring/2")->height);
    }
    EXPECT_TRUE(Visible("guide/ring/0"));
    EXPECT_TRUE(Visible("guide/card"));
    const auto [least, most] = std::minmax_element(widths.begin(), widths.end());
    if (reduced) {
      EXPECT_EQ(*least, *most);
    } else {
      EXPECT_GT(*most - *least, 1.0f);
    }
  }
}
}  // namespace
