/*
 * Drives the puzzle screen as a player would, pressing buttons by id, typing letters and sending
 * the back key, then checks popups, panels, sounds, stored settings and the current scene. A test
 * normally puts a small riddle table on screen with StartWith, acts through Press, BackKey or
 * Solve, and then checks. The checks lean on shared state: GameController's static counters and
 * scene, the settings store, the recorded sounds and the EventManager subscriptions. Tests that
 * need predictable ads install scripted ones after the scene starts and before the press that uses
 * them. Parameterised suites cover the skip cadence, the popups, the panels for a scene and the
 * effect of a button.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "platform/Config.h"
#include "platform/Input.h"
#include "platform/KeyRouter.h"
#include "platform/LinkOpener.h"
#include "platform/SettingsStore.h"
#include "play/PuzzleScreenFixture.h"

namespace {
class DialogsTest : public PuzzleScreenFixture {
 protected:
  // Types just the letters still missing: positions whose _indexKeys entry is 0. For KATB with the
  // K given away that is "ATB", because typing steps over a revealed letter by itself. The
  // assertion ends this helper only, so a caller carries on after a failure here.
  void Solve() {
    std::string letters;
    for (std::size_t k = 0; k < Screen()._answer.size(); ++k) {
      if (Screen()._indexKeys[k] == 0) letters.push_back(Screen()._answer[k]);
    }
    Type(letters);
    ASSERT_TRUE(Screen()._entryClosed);
  }
  // The back key as the window, the page and the driver deliver it: through the key router.
  void BackKey() {
    engine->Keys().KeyDown(platform::Key::Escape);
    RunFrames(1);
  }
  // Takes the names from the state the engine reports, so comparing the whole list also proves
  // that no other popup is open.
  std::vector<std::string> VisiblePopups() {
    return State()["popups"].get<std::vector<std::string>>();
  }

  // Builds count riddles in chapter 0 with stages starting at 1. Stage 1 gets the answer KATB,
  // stage 2 KATC, and stage 26 wraps round to KATA, so answers stay distinct for up to 26 riddles.
  // The final argument 1 is the type that gives the first letter away, which is why tests find the
  // K already revealed.
  static std::vector<std::string> Riddles(int count) {
    std::vector<std::string> riddles;
    for (int stage = 1; stage <= count; ++stage) {
      riddles.push_back(
          Riddle(0, stage, std::string("KAT") + static_cast<char>('A' + stage % 26), 1));
    }
    return riddles;
  }
};

// skipsLeft is written into the screen's countdown before the first skip. showsAfterEachSkip holds
// running totals, not shows per skip: {0, 0, 1} means the third skip brought the first
// interstitial.
struct SkipCadenceCase {
  int32_t skipsLeft;
  std::vector<int> showsAfterEachSkip;
};

class SkipCadenceTest : public DialogsTest,
                        public ::testing::WithParamInterface<SkipCadenceCase> {};

// Five riddles are enough for the longest case, four skips, to go through without wrapping round
// the table.
TEST_P(SkipCadenceTest, AnInterstitialFollowsEveryThirdOrFourthSkip) {
  StartWith(Riddles(5));
  auto& ads = UseScriptedAds();
  Screen()._videoOnSkip = GetParam().skipsLeft;
  for (std::size_t skip = 0; skip < GetParam().showsAfterEachSkip.size(); ++skip) {
    Press("_buttonSkip");
    EXPECT_EQ(ads.interstitialShows, GetParam().showsAfterEachSkip[skip])
        << "after skip " << skip + 1;
  }
  // Each case ends on the skip that shows the ad, so the countdown has just been drawn again here.
  // The range is loose on purpose; the next test pins the new value to 3 or 4.
  EXPECT_GE(Screen()._videoOnSkip, 1);
  EXPECT_LE(Screen()._videoOnSkip, 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, SkipCadenceTest,
                         ::testing::Values(SkipCadenceCase{3, {0, 0, 1}},
                                           SkipCadenceCase{4, {0, 0, 0, 1}},
                                           SkipCadenceCase{1, {1}}));

// Setting the countdown to 1 makes each skip show an interstitial and draw a new value. The draw
// is random, so the loop runs until both 3 and 4 have turned up and gives up after 40 rounds.
TEST_F(DialogsTest, TheSkipCounterIsDrawnAgainAsThreeOrFourAfterEachInterstitial) {
  StartWith(Riddles(3));
  UseScriptedAds();
  bool sawThree = false;
  bool sawFour = false;
  for (int round = 0; round < 40 && !(sawThree && sawFour); ++round) {
    Screen()._videoOnSkip = 1;
    Press("_buttonSkip");
    sawThree |= Screen()._videoOnSkip == 3;
    sawFour |= Screen()._videoOnSkip == 4;
    EXPECT_TRUE(Screen()._videoOnSkip == 3 || Screen()._videoOnSkip == 4);
  }
  EXPECT_TRUE(sawThree && sawFour);
}

TEST_F(DialogsTest, SkippingAdvancesThePositionWithoutRewardAndWrapsAtTheEndOfTheTable) {
  StartWith(Riddles(3));
  std::vector<int32_t> seen;
  for (int skip = 0; skip < 3; ++skip) {
    seen.push_back(Screen()._lpz);
    // The riddle number has to be read before the press, because the skip loads the next riddle
    // and changes _lpz.
    const int32_t skipped = Screen()._lpz;
    Press("_buttonSkip");
    // The already-played mark is stored under the riddle's own number, while PuzzlePlayed stores
    // the position in the play order. With three riddles that position goes 1, 2 and then back to
    // 0.
    EXPECT_EQ(Store().GetInt("PuzzleAlreadyPlayed" + std::to_string(skipped), 0), 1);
    // Regression: the stored position reached the table size and named no riddle until the
    // next load wrapped it.
    EXPECT_EQ(Store().GetInt("PuzzlePlayed", -1), (skip + 1) % 3);
  }
  // The play order comes from _puzzleSequence and need not be ascending. Sorting turns the check
  // into "each riddle was shown once".
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2}));
  // The hint counter still has its starting 50, no points were added and no riddle counts as
  // finished, so a skip pays nothing.
  EXPECT_EQ(GameController::_hint, 50);
  EXPECT_EQ(GameController::_point, 0);
  EXPECT_EQ(Store().GetInt("PuzzleFinished", 0), 0);
  EXPECT_EQ(Played("sfxConfirm"), 3);
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::RANDOM);
}

TEST_F(DialogsTest, AStoredPositionAtOrPastTheTableSizeStartsOver) {
  // For a table of three, 3 is the first position past the end, 7 lies well past it and -2 lies
  // below it. All of them must fall back to position 0.
  for (int32_t stored : {3, 7, -2}) {
    SCOPED_TRACE("stored " + std::to_string(stored));
    Store().SetInt("PuzzlePlayed", stored);
    // The first pass has no screen yet and builds one from the stored value. Later passes reuse
    // that screen, and ResetGame reads the changed value again.
    if (UI_GAME::Instance == nullptr) {
      StartWith(Riddles(3));
    } else {
      Screen().ResetGame();
    }
    EXPECT_EQ(Screen()._pz, 0);
    // The corrected position is written back to the store as well, so the bad value does not
    // survive until the next load.
    EXPECT_EQ(Store().GetInt("PuzzlePlayed", -1), 0);
    EXPECT_EQ(Screen()._lpz, Screen()._puzzleSequence[0]);
  }
}

TEST_F(DialogsTest, TheReviewOpensOnTheContinueAfterTheSixthCorrectAnswerOnly) {
  // Eight riddles let seven be solved in a row without reaching the end of the table.
  StartWith(Riddles(8));
  for (int answer = 1; answer <= 7; ++answer) {
    Solve();
    Press("button/ButtonLanjutaja");
    EXPECT_EQ(Visible("_ShowReview"), answer == 6) << "after answer " << answer;
    // The review has to be closed here, otherwise it would still be visible after the seventh
    // answer and the check would fail.
    if (answer == 6) Press("review/HideReview");
  }
  // The counter runs on to 7 although the review opened at 6, so the review depends on reaching
  // exactly six and not on passing it.
  EXPECT_EQ(Screen()._kirimTebakan, 7);
}

// Solving closes the entry and shows the explanation box, so these checks fail if loading the next
// riddle leaves any of that behind. The cursor is 0 even though the new riddle's first letter is
// given away: the cursor steps over that letter when typing starts. _useHint is 1 because giving
// the letter away counts as one use.
TEST_F(DialogsTest, ContinueLoadsTheNextRiddleWithEverythingReset) {
  StartWith(Riddles(3));
  const int32_t first = Screen()._lpz;
  Solve();
  Press("button/ButtonLanjutaja");
  EXPECT_NE(Screen()._lpz, first);
  EXPECT_FALSE(Screen()._entryClosed);
  EXPECT_FALSE(Screen()._benar);
  EXPECT_FALSE(Visible("_keteranganBox"));
  EXPECT_EQ(Screen()._dorimbaAnim->CurrentState(), "dorimbaIdle");
  EXPECT_EQ(Screen()._cursor, 0);
  EXPECT_EQ(Screen()._useHint, 1);
  EXPECT_EQ(Text("_tstage"), "RANDOM MODE");
}

TEST_F(DialogsTest, TheBackKeyClosesOpenPopupsBeforeItOpensTheExitDialog) {
  UseTables(JoinArray(Riddles(2)), JoinArray({Chapter(1, 0)}));
  AsReturningPlayer();
  // The empty hint balance must be stored before the scene starts, as it is loaded from there.
  // With 0 hints the purchase is refused, which stacks the second popup on top of the first.
  Store().SetInt("save_hint", 0);
  StartGameScene();
  Press("button/ShowDialogUseCoinForHint");
  Press("useCoin/UseCoinForHint");
  EXPECT_EQ(VisiblePopups(),
            (std::vector<std::string>{"_ShowUseCoinPopUp", "_ShowInsufficientCoin"}));
  // Opening the popups already played sounds, so the counts below start from an empty list.
  test_support::PlayedSounds().clear();
  BackKey();
  // One back key closes both popups with a single cancel sound, and the missing popup sound shows
  // that the same press did not go on to open the exit dialog.
  EXPECT_TRUE(VisiblePopups().empty());
  EXPECT_EQ(Played("sfxCancel"), 1);
  EXPECT_EQ(Played("sfxPopUp"), 0);
  BackKey();
  EXPECT_EQ(VisiblePopups(), (std::vector<std::string>{"_ShowExitInGamePopUp"}));
  EXPECT_EQ(Played("sfxPopUp"), 1);
  Press("exit/HideExitDialog");
  EXPECT_TRUE(VisiblePopups().empty());
  // Dismissing the exit dialog must not request a quit.
  EXPECT_FALSE(engine->QuitRequested());
}

// With the title as the current scene, the puzzle screen must ignore the back key. If it reacted,
// an exit dialog would open behind the menu.
TEST_F(DialogsTest, TheBackKeyIsLeftToTheMenusWhileTheyShow) {
  StartWith(Riddles(2));
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_TITLE);
  BackKey();
  EXPECT_TRUE(VisiblePopups().empty());
}

TEST_F(DialogsTest, TheExitDialogQuitsTheGame) {
  StartWith(Riddles(2));
  Press("button/ShowExitDialog");
  ASSERT_TRUE(Visible("_ShowExitInGamePopUp"));
  Press("exit/KeluarGame");
  EXPECT_TRUE(engine->QuitRequested());
}

// opener and closer are button ids to press, popup is the name expected in the visible list, and
// name becomes the readable suffix of the test.
struct PopupCase {
  const char* name;
  const char* opener;
  const char* popup;
  const char* closer;
};

class PopupTest : public DialogsTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PopupTest, OpensWithASoundAndClosesWithTheCancelSound) {
  StartWith(Riddles(2));
  // The HintVideo case needs a video to be ready. Without one, the same button opens the notice
  // that no ad is available instead of _ShowAdsPopUp.
  UseScriptedAds();
  Press(GetParam().opener);
  EXPECT_EQ(VisiblePopups(), (std::vector<std::string>{GetParam().popup}));
  EXPECT_EQ(Played("sfxPopUp"), 1);
  Press(GetParam().closer);
  EXPECT_TRUE(VisiblePopups().empty());
  EXPECT_EQ(Played("sfxCancel"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Popups, PopupTest,
    ::testing::Values(PopupCase{"Exit", "button/ShowExitDialog", "_ShowExitInGamePopUp",
                                "exit/HideExitDialog"},
                      PopupCase{"SendARiddle", "button/ShowSendTebakan", "_ShowKirimTebakan",
                                "kirim/HideKirimTebakan"},
                      PopupCase{"BuyALetter", "button/ShowDialogUseCoinForHint",
                                "_ShowUseCoinPopUp", "useCoin/HideDialogUseCoinForHint"},
                      PopupCase{"HintVideo", "_videoAnim", "_ShowAdsPopUp", "ads/HideDialogAds"}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the screen's methods directly, because several popups must be open together and a player
// could not reach all the openers in one go.
TEST_F(DialogsTest, ResetGameClosesEveryPopup) {
  StartWith(Riddles(2));
  Screen().ShowReview();
  Screen().ShowSendTebakan();
  Screen().ShowExitDialog();
  Screen().ShowDialogAds();
  Screen().ShowDialogUseCoinForHint();
  Screen().ResetGame();
  EXPECT_TRUE(VisiblePopups().empty());
}

// Plays both modes on one screen. In random mode the back button leads to the title; after
// StartStage it leads to the stage menu.
TEST_F(DialogsTest, BackToTheMenuDependsOnTheMode) {
  StartWith(Riddles(2));
  Press("button/ButtonBackToStageMenu");
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_TITLE);
  // The chapter, stage and puzzle selection must be in place before StartStage, as on a real stage
  // press.
  GameController::_chapterSelect = 0;
  GameController::_StageSelect = 1;
  GameController::_puzzleSelectId = 0;
  // As a stage press does: the puzzle screen is announced, the title panel goes.
  EventManager::ChangeGameSceneMethod(GAME_SCENE::SCENE_INGAME);
  Screen().StartStage();
  Press("button/ButtonBackToStageMenu");
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_STAGE_MENU);
  // The two presses of the back button account for one cancel sound each.
  EXPECT_EQ(Played("sfxCancel"), 2);
}

// The flags give the visibility expected after switching to scene. They count only for the
// in-game, exit and rate-us scenes; for the others the test compares with the state before the
// change and ignores them.
struct PanelCase {
  GAME_SCENE scene;
  bool buttons;
  bool headers;
  bool rateUs;
  bool exitGame;
};

class ScenePanelTest : public DialogsTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(ScenePanelTest, ScreenChangesSwitchThePanels) {
  StartWith(Riddles(2));
  // A start from a mixed state shows that untouched panels keep what they had.
  Find("_goRateUs")->SetActive(true);
  Find("_buttons")->SetActive(false);
  // Visibility before the change, in the order buttons, headers, rate-us, exit. It must match the
  // two SetActive calls above: the buttons were hidden, the rate-us panel was shown, and the other
  // two keep their state from the start of the scene.
  const bool before[4] = {false, true, true, false};
  GameController::Instance->UpdateScene(GetParam().scene);
  const auto& expected = GetParam();
  const bool unchanged = expected.scene != GAME_SCENE::SCENE_INGAME &&
                         expected.scene != GAME_SCENE::SCENE_EXIT &&
                         expected.scene != GAME_SCENE::SCENE_RATE_US;
  EXPECT_EQ(Visible("_buttons"), unchanged ? before[0] : expected.buttons);
  EXPECT_EQ(Visible("_contentHeaders"), unchanged ? before[1] : expected.headers);
  EXPECT_EQ(Visible("_goRateUs"), unchanged ? before[2] : expected.rateUs);
  EXPECT_EQ(Visible("_goExitGame"), unchanged ? before[3] : expected.exitGame);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ScenePanelTest,
    ::testing::Values(PanelCase{GAME_SCENE::SCENE_INGAME, true, true, false, false},
                      PanelCase{GAME_SCENE::SCENE_EXIT, false, false, false, true},
                      PanelCase{GAME_SCENE::SCENE_RATE_US, false, false, true, false},
                      PanelCase{GAME_SCENE::SCENE_SHOP, false, false, false, false},
                      PanelCase{GAME_SCENE::SCENE_STAGE_MENU, false, false, false, false}));

// The typed K lands on the second position, because the first is already given away, so the cursor
// stands at 2. A reload would put it back to 0 and lose the entry.
TEST_F(DialogsTest, ScreenChangesNeverReloadTheRiddle) {
  StartWith(Riddles(3));
  Type("K");
  const int32_t shown = Screen()._lpz;
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
  EXPECT_EQ(Screen()._lpz, shown);
  EXPECT_EQ(Screen()._cursor, 2);
}

TEST_F(DialogsTest, EnablingAndDisablingKeepsExactlyOneSubscriptionOfEachHandler) {
  StartWith(Riddles(2));
  auto* root = Find("UI_GAME");
  // Other objects may listen to the same events, so the counts are taken as a baseline and
  // compared by difference rather than with fixed numbers.
  const std::size_t scene = EventManager::onChangeGameSceneEvent.Count();
  const std::size_t reward = EventManager::onRewardCompleteEvent.Count();
  const std::size_t failed = EventManager::onAdmobVideoAdsFailed.Count();
  const std::size_t ready = EventManager::onVideoAdsReadyToPlayEvent.Count();
  root->SetActive(false);
  EXPECT_EQ(EventManager::onChangeGameSceneEvent.Count(), scene - 1);
  EXPECT_EQ(EventManager::onRewardCompleteEvent.Count(), reward - 1);
  EXPECT_EQ(EventManager::onAdmobVideoAdsFailed.Count(), failed - 1);
  EXPECT_EQ(EventManager::onVideoAdsReadyToPlayEvent.Count(), ready - 1);
  // A disabled screen hears nothing.
  EventManager::RewardCompleteMethod();
  EXPECT_EQ(GameController::_hint, 50);
  // Switching on, off and on again would leave extra subscriptions behind if enabling added a
  // handler that disabling did not remove.
  root->SetActive(true);
  root->SetActive(false);
  root->SetActive(true);
  EXPECT_EQ(EventManager::onChangeGameSceneEvent.Count(), scene);
  EXPECT_EQ(EventManager::onVideoAdsReadyToPlayEvent.Count(), ready);
  EventManager::RewardCompleteMethod();
  // The reward is worth five hints, so 50 becomes 55. A handler subscribed twice would make it 60.
  EXPECT_EQ(GameController::_hint, 55);
  // Enabling shows the in-game panels again.
  EXPECT_TRUE(Visible("_buttons"));
  EXPECT_FALSE(Visible("_goExitGame"));
}

// The table of ids and action names only restated the builder: a button wired to the wrong
// operation still passed. Each button is pressed as a player presses it, and the operation
// its action names must show its own effect.
class OperationButtonTest;
// One button and the effect its press must have. prepare may be null, which means that the button
// can be pressed as soon as the scene has started.
struct OperationCase {
  const char* id;
  const char* action;
  std::function<void(OperationButtonTest&)> prepare;  // brings the button on screen
  std::function<void(OperationButtonTest&)> check;    // the operation's effect
};

// The using declarations make the fixture's protected helpers public, because the lambdas in the
// table are not members and could not call them otherwise. Engine() does the same for the engine
// pointer. firstRiddle keeps the riddle shown at the start, so that a check can tell whether the
// press moved on.
class OperationButtonTest : public DialogsTest,
                            public ::testing::WithParamInterface<OperationCase> {
 public:
  using DialogsTest::Find;
  using DialogsTest::Press;
  using DialogsTest::Screen;
  using DialogsTest::scriptedAds;
  using DialogsTest::Solve;
  using DialogsTest::UseScriptedAds;
  using DialogsTest::Visible;
  platform::Engine& Engine() { return *engine; }
  int32_t firstRiddle{0};
};

const OperationCase kOperations[] = {
    {"button/ButtonLanjutaja", "ButtonLanjutaja", [](auto& t) { t.Solve(); },
     [](auto& t) {
       EXPECT_NE(t.Screen()._lpz, t.firstRiddle);
       EXPECT_FALSE(t.Screen()._entryClosed);
     }},
    {"_buttonSkip", "ButtonSkip", nullptr,
     [](auto& t) {
       EXPECT_NE(t.Screen()._lpz, t.firstRiddle);
       // The test sets the stage selection to 1 before the press, so a skip that advances it by
       // one leaves 2.
       EXPECT_EQ(GameController::_StageSelect, 2);
     }},
    {"button/ButtonBackToStageMenu", "ButtonBackToStageMenu", nullptr,
     [](auto&) { EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_TITLE); }},
    {"button/ShowDialogUseCoinForHint", "ShowDialogUseCoinForHint", nullptr,
     [](auto& t) { EXPECT_TRUE(t.Visible("_ShowUseCoinPopUp")); }},
    {"useCoin/UseCoinForHint", "UseCoinForHint",
     [](auto& t) { t.Press("button/ShowDialogUseCoinForHint"); },
     [](auto&) { EXPECT_EQ(GameController::_hint, 45); }},
    {"useCoin/HideDialogUseCoinForHint", "HideDialogUseCoinForHint",
     [](auto& t) { t.Press("button/ShowDialogUseCoinForHint"); },
     [](auto& t) {
       EXPECT_FALSE(t.Visible("_ShowUseCoinPopUp"));
       // Backing out of the purchase costs nothing; buying would have left 45.
       EXPECT_EQ(GameController::_hint, 50);
     }},
    {"_videoAnim", "ShowDialogAds", [](auto& t) { t.UseScriptedAds(); },
     [](auto& t) { EXPECT_TRUE(t.Visible("_ShowAdsPopUp")); }},
    {"ads/RequestHint", "RequestHint",
     [](auto& t) {
       t.UseScriptedAds();
       t.Press("_videoAnim");
     },
     [](auto& t) { EXPECT_EQ(t.scriptedAds->rewardedShows, 1); }},
    {"ads/HideDialogAds", "HideDialogAds",
     [](auto& t) {
       t.UseScriptedAds();
       t.Press("_videoAnim");
     },
     [](auto& t) {
       EXPECT_FALSE(t.Visible("_ShowAdsPopUp"));
       EXPECT_EQ(t.scriptedAds->rewardedShows, 0);
     }},
    {"insufficient/ShowCoinRewardedAd", "ShowCoinRewardedAd",
     [](auto& t) {
       t.UseScriptedAds();
       // Emptying the balance makes the purchase below fail, which is the way to bring up the
       // popup that holds this button.
       GameController::_hint = 0;
       t.Press("button/ShowDialogUseCoinForHint");
       t.Press("useCoin/UseCoinForHint");
     },
     [](auto& t) { EXPECT_EQ(t.scriptedAds->rewardedShows, 1); }},
    {"button/ShowExitDialog", "ShowExitDialog", nullptr,
     [](auto& t) { EXPECT_TRUE(t.Visible("_ShowExitInGamePopUp")); }},
    {"exit/KeluarGame", "KeluarGame", [](auto& t) { t.Press("button/ShowExitDialog"); },
     [](auto& t) { EXPECT_TRUE(t.Engine().QuitRequested()); }},
    {"exit/HideExitDialog", "HideExitDialog", [](auto& t) { t.Press("button/ShowExitDialog"); },
     [](auto& t) {
       EXPECT_FALSE(t.Visible("_ShowExitInGamePopUp"));
       EXPECT_FALSE(t.Engine().QuitRequested());
     }},
    {"review/HideReview", "HideReview", [](auto& t) { t.Screen().ShowReview(); },
     [](auto& t) {
       EXPECT_FALSE(t.Visible("_ShowReview"));
       // The link was cleared before the scene started, so an empty value proves that closing the
       // review opened no store page.
       EXPECT_TRUE(platform::LinkOpener::LastOpenedLink().empty());
     }},
    {"review/OnRateUs", "OnRateUs", [](auto& t) { t.Screen().ShowReview(); },
     [](auto& t) {
       EXPECT_FALSE(t.Visible("_ShowReview"));
       EXPECT_EQ(platform::LinkOpener::LastOpenedLink(), "https://toko.contoh/dorimba");
     }},
    {"rate/OnRateUs", "OnRateUs", [](auto& t) { t.Find("_goRateUs")->SetActive(true); },
     [](auto&) {
       EXPECT_EQ(platform::LinkOpener::LastOpenedLink(), "https://toko.contoh/dorimba");
     }},
    {"button/ShowSendTebakan", "ShowSendTebakan", nullptr,
     [](auto& t) { EXPECT_TRUE(t.Visible("_ShowKirimTebakan")); }},
    {"kirim/HideKirimTebakan", "HideKirimTebakan",
     [](auto& t) { t.Press("button/ShowSendTebakan"); },
     [](auto& t) { EXPECT_FALSE(t.Visible("_ShowKirimTebakan")); }},
    // The riddles' first letter is given away, so the entry starts after the K.
    {"key/A", "KeyDown", nullptr, [](auto& t) { EXPECT_EQ(t.Screen()._tAnswer->Text(), "KA"); }},
    {"key/Z", "KeyDown", nullptr, [](auto& t) { EXPECT_EQ(t.Screen()._tAnswer->Text(), "KZ"); }},
    {"key/delete", "KeyDownDelete", [](auto& t) { t.Press("key/A"); },
     [](auto& t) {
       // Deleting removes the typed A but leaves the K that was given away, and the cursor moves
       // from 2 back to 1.
       EXPECT_EQ(t.Screen()._tAnswer->Text(), "K");
       EXPECT_EQ(t.Screen()._cursor, 1);
     }},
};

TEST_P(OperationButtonTest, EachButtonRunsTheOperationItsActionNames) {
  const OperationCase& operation = GetParam();
  // The value carries its own quotation marks inside the C++ string; the link that the checks read
  // back has none.
  platform::Config::Set("support.storeUrl", "\"https://toko.contoh/dorimba\"");
  // Record mode lets the checks read the link through LastOpenedLink.
  platform::LinkOpener::SetMode(platform::LinkOpener::Mode::Record);
  platform::LinkOpener::ClearLastOpenedLink();
  StartWith(Riddles(3));
  // Must be read after the scene starts and before prepare or the press, which may load another
  // riddle.
  firstRiddle = Screen()._lpz;
  GameController::_StageSelect = 1;
  // An empty std::function throws when called, so rows without a preparation are skipped here.
  if (operation.prepare) operation.prepare(*this);
  auto* object = Find(operation.id);
  ASSERT_NE(object, nullptr);
  auto* button = object->GetComponent<platform::Button>();
  ASSERT_NE(button, nullptr) << operation.id;
  // Checks the wired name on its own, so a failure shows whether the wrong action was attached or
  // the right one misbehaved.
  EXPECT_EQ(button->action, operation.action);
  ASSERT_TRUE(button->Press()) << operation.id << " could not be pressed";
  operation.check(*this);
  platform::Config::Clear();
  platform::LinkOpener::ClearLastOpenedLink();
}

INSTANTIATE_TEST_SUITE_P(Buttons, OperationButtonTest, ::testing::ValuesIn(kOperations),
                         [](const auto& info) {
                           // GoogleTest does not accept a slash in a test name, so only letters
                           // and digits are kept: "button/ShowExitDialog" becomes
                           // "buttonShowExitDialog". The names must stay unique, and the part
                           // before the slash keeps "review/OnRateUs" and "rate/OnRateUs" apart.
                           std::string name;
                           for (char c : std::string(info.param.id)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name.push_back(c);
                           }
                           return name;
                         });

TEST_F(DialogsTest, TheKeyboardHasAKeyForEveryLetter) {
  StartWith(Riddles(2));
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    EXPECT_NE(engine->FindById(std::string("key/") + letter), nullptr) << letter;
  }
}
}  // namespace

// Regression: the back key during stage play did nothing, because a stage press announces the
// puzzle screen without recording it as the current screen.
TEST_F(DialogsTest, BackKeyDuringStagePlayOpensTheExitDialog) {
  StartWith(Riddles(2));
  // Records the stage menu as the current scene. The announcement further down does not change
  // that record, which is exactly the state in which the back key has to work.
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_STAGE_MENU);
  GameController::_chapterSelect = 0;
  GameController::_StageSelect = 1;
  GameController::_puzzleSelectId = 0;
  EventManager::ChangeGameSceneMethod(GAME_SCENE::SCENE_INGAME);  // the stage press
  Screen().StartStage();
  BackKey();
  EXPECT_TRUE(Screen()._ShowExitInGamePopUp->ActiveSelf());
}

// The key still exists under the title menu, but Press returns false and the cursor stays at 0, so
// a covered key cannot change the entry.
TEST_F(DialogsTest, LettersCannotBeTypedWhileAMenuCoversThePuzzleScreen) {
  StartWith(Riddles(2));
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_TITLE);
  RunFrames(1);
  auto* key = engine->FindById("key/A")->GetComponent<platform::Button>();
  EXPECT_FALSE(key->Press());
  EXPECT_EQ(Screen()._cursor, 0);
}
