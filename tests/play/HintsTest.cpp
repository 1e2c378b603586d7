/*
 * Checks how letters of an answer get revealed and what that costs: the letter given away when a
 * riddle opens, hints bought from the balance, and rewarded videos. The tests follow a reveal
 * through the screen's _indexKeys flags and _answerSlot letters to the hint row and the answer
 * row. Purchases read a balance stored before the scene starts. Video rewards arrive some frames
 * after the ad completes, so those tests step frames and check on both sides of the delay.
 */
#include <gtest/gtest.h>

#include <climits>
#include <numeric>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"
#include "play/InputTextClass.h"
#include "play/PuzzleScreenFixture.h"

namespace {
class HintsTest : public PuzzleScreenFixture {
 protected:
  // A revealed letter has the flag 1 and a hidden one 0, so the sum is the number revealed: {1, 0,
  // 1, 0, 0} gives 2.
  int RevealedCount() {
    const auto& keys = Screen()._indexKeys;
    return std::accumulate(keys.begin(), keys.end(), 0);
  }
  // Gives one entry per letter of the answer, with an empty string where nothing has been
  // revealed.
  std::vector<std::string> HintRow() {
    std::vector<std::string> letters;
    for (auto* box : Screen()._inputHintBoxList) letters.push_back(box->_tText->Text());
    return letters;
  }
  bool HintBoxVisible(std::size_t k) {
    return Screen()._inputHintBoxList.at(k)->_answerBox->Enabled();
  }
};

// Type 1 gives the B away, and UseHint(2) finds position 2 free and reveals the K there. The
// answer row stays empty until something is typed. The A then goes to position 1, and the row
// shows the B before it and the K after it, as the cursor passes over revealed letters.
TEST_F(HintsTest, AHintFromAPositionRevealsThatLetterInTheHintRowOnly) {
  StartWith({Riddle(0, 1, "BAKSO", 1)});
  Screen().UseHint(2);
  EXPECT_EQ(Screen()._indexKeys, (std::vector<int32_t>{1, 0, 1, 0, 0}));
  EXPECT_EQ(Screen()._answerSlot[2], "K");
  EXPECT_EQ(HintRow(), (std::vector<std::string>{"B", "", "K", "", ""}));
  EXPECT_TRUE(HintBoxVisible(2));
  EXPECT_FALSE(HintBoxVisible(1));
  EXPECT_EQ(AnswerRow(), (std::vector<std::string>{"", "", "", "", ""}));
  EXPECT_EQ(Screen()._useHint, 2);
  // The answer row shows it once the cursor gets there.
  Type("A");
  EXPECT_EQ(AnswerRow(), (std::vector<std::string>{"B", "A", "K", "", ""}));
}

TEST_F(HintsTest, ARandomHintFindsTheLastFreeLetterWhereverItStarts) {
  StartWith({Riddle(0, 1, "BAKSO", 1)});
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Each seed may start the random search at a different position, yet position 4 is the sole
    // free one and has to be found from any start.
    platform::Random::Seed(seed);
    // Flags and letters are put back together, so that each pass sees the same four revealed
    // letters and the O missing.
    Screen()._indexKeys = {1, 1, 1, 1, 0};
    Screen()._answerSlot = {"B", "A", "K", "S", ""};
    Screen().UseHint(UI_GAME::kRandomHintKey);
    EXPECT_EQ(Screen()._indexKeys, (std::vector<int32_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(Screen()._answerSlot[4], "O");
  }
}

TEST_F(HintsTest, AHintSearchOfAllLettersShowsTheWholeAnswer) {
  StartWith({Riddle(0, 1, "BAKSO", 1)});
  // Position 0 was given away at the start, so these three hints leave position 4 as the last
  // hidden letter, and the answer text is still empty.
  for (int32_t k = 1; k <= 3; ++k) Screen().UseHint(k);
  EXPECT_EQ(Screen()._tAnswer->Text(), "");
  // From position 0 the search probes 0, 1, 2, 3 and reveals 4 on its fifth probe.
  Screen().UseHint(0);
  EXPECT_EQ(Screen()._indexKeys[4], 1);
  EXPECT_EQ(Screen()._tAnswer->Text(), "BAKSO");
  // Nothing is left: the next hint reveals nothing and shows the answer again.
  Screen().UseHint(UI_GAME::kRandomHintKey);
  EXPECT_EQ(Screen()._tAnswer->Text(), "BAKSO");
}

// type is the riddle's type number and counts letters from 1, while fixedPosition counts from 0,
// so type 3 on ABCD expects position 2. Spaces do not count: "AB CD" has four letters, and type 4
// gives the D at position 3.
struct TypeCase {
  const char* name;
  int32_t type;
  const char* answer;
  int32_t fixedPosition;  // -1: a random letter
};

class TypeRevealTest : public HintsTest, public ::testing::WithParamInterface<TypeCase> {};

// Whatever the type, one letter is revealed and one hint sound is played. For random cases the
// position cannot be known, so the count alone is checked.
TEST_P(TypeRevealTest, EveryRiddleOpensWithOneLetterGivenAway) {
  const auto& scenario = GetParam();
  StartWith({Riddle(0, 1, scenario.answer, scenario.type)});
  EXPECT_EQ(RevealedCount(), 1);
  EXPECT_EQ(Played("sfxHint"), 1);
  if (scenario.fixedPosition >= 0) {
    EXPECT_EQ(Screen()._indexKeys.at(static_cast<std::size_t>(scenario.fixedPosition)), 1);
  }
}

// Types that name no letter (below 1, or between the letter count + 1 and 9999) used to index
// outside the answer; they give a random letter away like 10000 does.
const TypeCase kTypeCases[] = {
    {"FirstLetter", 1, "ABCD", 0},
    {"ThirdLetter", 3, "ABCD", 2},
    {"LastLetter", 4, "ABCD", 3},
    {"TenThousandIsRandom", 10000, "ABCD", -1},
    {"LargestTypeIsRandom", INT_MAX, "ABCD", -1},
    {"ZeroIsRandom", 0, "ABCD", -1},
    {"NegativeIsRandom", -5, "ABCD", -1},
    {"SmallestTypeIsRandom", INT_MIN, "ABCD", -1},
    {"OnePastTheLastLetterIsRandom", 5, "ABCD", -1},
    {"JustBelowTenThousandIsRandom", 9999, "ABCD", -1},
    {"TypeCountsLettersWithoutSpaces", 4, "AB CD", 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, TypeRevealTest, ::testing::ValuesIn(kTypeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The single letter completes the answer without any typing, and the usual reward of three hints
// follows: 50 becomes 53.
TEST_F(HintsTest, AOneLetterAnswerIsSolvedWhenItsLetterIsGivenAway) {
  StartWith({Riddle(0, 1, "A", 1)});
  EXPECT_TRUE(Screen()._entryClosed);
  EXPECT_TRUE(Screen()._benar);
  EXPECT_EQ(GameController::_hint, 53);
}

// Type 2 reveals position 1, so its hint box shows while its neighbours stay hidden. The boxes of
// the answer row are visible from the start, even when empty.
TEST_F(HintsTest, HintBoxesStayInvisibleUntilALetterIsRevealedIntoThem) {
  StartWith({Riddle(0, 1, "ABCD", 2)});
  EXPECT_FALSE(HintBoxVisible(0));
  EXPECT_TRUE(HintBoxVisible(1));
  EXPECT_FALSE(HintBoxVisible(2));
  EXPECT_TRUE(Screen()._inputBoxList[0]->_answerBox->Enabled());
}

// storedHints is the balance before the purchase, and counter is the text shown afterwards. The
// two can differ without a purchase: a balance of -3 stays -3 but is displayed as "0".
struct PurchaseCase {
  const char* name;
  int32_t storedHints;
  bool bought;
  const char* counter;
};

class HintPurchaseTest : public HintsTest, public ::testing::WithParamInterface<PurchaseCase> {};

TEST_P(HintPurchaseTest, BuysALetterForFiveHints) {
  const auto& scenario = GetParam();
  UseTables(JoinArray({Riddle(0, 1, "BAKSO", 1)}), JoinArray({Chapter(1, 0)}));
  // The balance has to be stored before the scene starts, because it is loaded from there.
  Store().SetInt("save_hint", scenario.storedHints);
  StartGameScene();
  Press("button/ShowDialogUseCoinForHint");
  EXPECT_TRUE(Visible("_ShowUseCoinPopUp"));
  // Opening the riddle and the popup has already played sounds, so the counts below cover the
  // purchase alone.
  test_support::PlayedSounds().clear();
  Press("useCoin/UseCoinForHint");
  if (scenario.bought) {
    EXPECT_EQ(GameController::_hint, scenario.storedHints - 5);
    // The default -99 matches no expected balance, so a key that was never written fails the check
    // instead of passing by chance.
    EXPECT_EQ(Store().GetInt("save_hint", -99), scenario.storedHints - 5);
    // One letter was given away at the start and one was bought.
    EXPECT_EQ(RevealedCount(), 2);
    EXPECT_EQ(Played("sfxConfirm"), 1);
    EXPECT_FALSE(Visible("_ShowUseCoinPopUp"));
    EXPECT_FALSE(Visible("_ShowInsufficientCoin"));
  } else {
    // A refusal leaves the balance alone. With 4 hints, one short of the price, the counter still
    // reads 4 and the popup about too few coins opens.
    EXPECT_EQ(GameController::_hint, scenario.storedHints);
    EXPECT_EQ(RevealedCount(), 1);
    EXPECT_EQ(Played("sfxCancel"), 1);
    EXPECT_TRUE(Visible("_ShowInsufficientCoin"));
  }
  EXPECT_EQ(Text("_tHint"), scenario.counter);
  EXPECT_EQ(Text("_tJumlahHint"), std::string("Bantuan : ") + scenario.counter);
}

const PurchaseCase kPurchaseCases[] = {
    {"FiveHintsBuyOneAndLeaveZero", 5, true, "0"},
    {"FourHintsAreRefused", 4, false, "4"},
    {"ANegativeCounterShowsZero", -3, false, "0"},
    {"PlentyOfHints", 50, true, "45"},
};

INSTANTIATE_TEST_SUITE_P(Cases, HintPurchaseTest, ::testing::ValuesIn(kPurchaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Solving ABCD raises the hints from 50 to 53, and the purchase takes 5, leaving 48. The coins and
// the finished count must stay as they were, so showing the complete answer again does not pay out
// again.
TEST_F(HintsTest, APurchaseAfterTheAnswerIsSolvedStillCostsButPaysNoSecondReward) {
  StartWith({Riddle(0, 1, "ABCD", 1)});
  Type("BCD");
  ASSERT_TRUE(Screen()._benar);
  const int32_t coins = GameController::_point;
  Screen().UseCoinForHint();
  EXPECT_EQ(GameController::_hint, 53 - 5);
  EXPECT_EQ(GameController::_point, coins);
  EXPECT_EQ(Store().GetInt("PuzzleFinished", 0), 1);
}

TEST_F(HintsTest, HideDialogUseCoinForHintClosesBothPurchasePopups) {
  UseTables(JoinArray({Riddle(0, 1, "BAKSO", 1)}), JoinArray({Chapter(1, 0)}));
  // One hint is below the price of five, so the purchase is refused and both popups are open for
  // the closer to deal with.
  Store().SetInt("save_hint", 1);
  StartGameScene();
  Press("button/ShowDialogUseCoinForHint");
  Press("useCoin/UseCoinForHint");
  ASSERT_TRUE(Visible("_ShowInsufficientCoin"));
  Press("insufficient/HideDialogUseCoinForHint");
  EXPECT_FALSE(Visible("_ShowInsufficientCoin"));
  EXPECT_FALSE(Visible("_ShowUseCoinPopUp"));
}

TEST_F(HintsTest, AHintVideoRevealsOneLetterThreeFramesAfterItsCompletion) {
  StartWith({Riddle(0, 1, "BAKSO", 1)});
  auto& ads = UseScriptedAds();
  Screen().CheckVideoAvailAble();
  EXPECT_EQ(Screen()._videoAnim->CurrentState(), "videoButtonAvailable");
  Press("_videoAnim");
  ASSERT_TRUE(Visible("_ShowAdsPopUp"));
  Press("ads/RequestHint");
  EXPECT_EQ(ads.rewardedShows, 1);
  // The reward is held back for three frames after the video completes. After two frames, one
  // letter is revealed and the popup is still open; the third frame brings the second letter.
  RunFrames(2);
  EXPECT_EQ(RevealedCount(), 1);
  EXPECT_TRUE(Visible("_ShowAdsPopUp"));
  RunFrames(1);
  EXPECT_EQ(RevealedCount(), 2);
  // The video pays for the letter, so the hint balance is untouched.
  EXPECT_EQ(GameController::_hint, 50);
  EXPECT_FALSE(Visible("_ShowAdsPopUp"));
  // Running on shows that the pending reward is paid once and not again on later frames.
  RunFrames(10);
  EXPECT_EQ(RevealedCount(), 2);
}

TEST_F(HintsTest, ACoinVideoAddsTenHintsThreeFramesAfterItsCompletion) {
  UseTables(JoinArray({Riddle(0, 1, "BAKSO", 1)}), JoinArray({Chapter(1, 0)}));
  // Two hints are too few for a purchase, which opens the popup offering the coin video. Its ten
  // hints then make 12.
  Store().SetInt("save_hint", 2);
  StartGameScene();
  UseScriptedAds();
  Press("button/ShowDialogUseCoinForHint");
  Press("useCoin/UseCoinForHint");
  ASSERT_TRUE(Visible("_ShowInsufficientCoin"));
  test_support::PlayedSounds().clear();
  Press("insufficient/ShowCoinRewardedAd");
  RunFrames(2);
  EXPECT_EQ(GameController::_hint, 2);
  RunFrames(1);
  EXPECT_EQ(GameController::_hint, 12);
  EXPECT_EQ(Store().GetInt("save_hint", 0), 12);
  EXPECT_EQ(Text("_tHint"), "12");
  EXPECT_EQ(Played("sfxHint"), 1);
  EXPECT_EQ(Screen()._hintAnimation->CurrentState(), "AnimasiTambahBantuan");
  EXPECT_FALSE(Visible("_ShowInsufficientCoin"));
  // This video adds to the balance and reveals no letter, so the one given away at the start is
  // still the sole one.
  EXPECT_EQ(RevealedCount(), 1);
}

// Both kinds of video are shown but earn nothing. Ten frames go well past the three-frame delay,
// so a reward that was merely late would be noticed.
TEST_F(HintsTest, AVideoClosedBeforeItsRewardPaysNothing) {
  StartWith({Riddle(0, 1, "BAKSO", 1)});
  auto& ads = UseScriptedAds();
  ads.earnReward = false;
  Screen().ShowRewardedAd();
  Screen().ShowCoinRewardedAd();
  EXPECT_EQ(ads.rewardedShows, 2);
  RunFrames(10);
  EXPECT_EQ(RevealedCount(), 1);
  EXPECT_EQ(GameController::_hint, 50);
}

TEST_F(HintsTest, WithoutAVideoTheNoticeShowsForThreeSecondsAndTypingBringsItBack) {
  StartWith({Riddle(0, 1, "BAKSO", 1)});
  auto& ads = UseScriptedAds();
  // Must be set before the request on the next line, so that the request finds no video to load.
  ads.fillRewarded = false;
  AdMobController::Instance->_adsController->RequestRewardedVideo();
  Press("_videoAnim");
  EXPECT_TRUE(Visible("_ShowAdsUnavailablePopUp"));
  EXPECT_FALSE(Visible("_ShowAdsPopUp"));
  Press("adsUnavailable/HideDialogAds");
  // The notice is hidden by hand so that its return can be put down to RequestHint.
  Find("_videoHintHabisText")->SetActive(false);
  Screen().RequestHint();
  EXPECT_EQ(ads.rewardedShows, 0);
  EXPECT_EQ(Screen()._videoAnim->CurrentState(), "videoButtonIdle");
  EXPECT_TRUE(Visible("_videoHintHabisText"));
  // The notice hides itself after three seconds (180 frames), not before.
  RunFrames(170);
  EXPECT_TRUE(Visible("_videoHintHabisText"));
  // This brings the total to 190 frames. Checking at 170 and 190 leaves ten frames of slack on
  // either side of the 180.
  RunFrames(20);
  EXPECT_FALSE(Visible("_videoHintHabisText"));
  Type("A");
  EXPECT_TRUE(Visible("_videoHintHabisText"));
}

TEST_F(HintsTest, WithoutAnyAdsFacadeNoVideoIsReady) {
  StartWith({Riddle(0, 1, "BAKSO", 1)});
  // Drops the ads object altogether. Asking for a video or checking for one must then behave as if
  // none were ready, showing the grey button and the notice.
  AdMobController::Instance->_adsController.reset();
  Screen().ShowCoinRewardedAd();
  Screen().CheckVideoAvailAble();
  EXPECT_EQ(Screen()._videoAnim->CurrentState(), "videoButtonIdle");
  EXPECT_TRUE(Visible("_videoHintHabisText"));
}

TEST_F(HintsTest, AnnouncedVideoLightsTheVideoButtonAndTheRewardEventAddsFiveHints) {
  StartWith({Riddle(0, 1, "BAKSO", 1)});
  UseScriptedAds();
  // Starting from the idle state makes sure that the change to available comes from the event.
  Screen()._videoAnim->Play("videoButtonIdle");
  EventManager::VideoAdsReadyToPlayMethod();
  EXPECT_EQ(Screen()._videoAnim->CurrentState(), "videoButtonAvailable");
  EventManager::RewardCompleteMethod();
  EXPECT_EQ(GameController::_hint, 55);
  EXPECT_EQ(Text("_tJumlahHint"), "Bantuan : 55");
  EventManager::AdmobVideoAdsFailedMethod();
  // A failed video neither adds hints nor takes back the five already paid.
  EXPECT_EQ(GameController::_hint, 55);
}
}  // namespace

// After an interstitial closed, the video button stayed grey until the next key press although
// a video was ready all along: the check at the skip ran while the ad was on screen, when no
// video can be shown, and nothing asked again when it closed.
TEST_F(HintsTest, TheVideoButtonLightsAgainWhenAnAdCloses) {
  StartWith({Riddle(0, 1, "ABC", 1), Riddle(0, 2, "DEF", 1)});
  // Runs without scripted ads, so the video needs some frames to become ready. The frame limit
  // ends the wait if it never does, and the assertion below then reports it.
  for (uint64_t frame = 0; frame < kFrameLimit && !State()["rewardedReady"].get<bool>(); ++frame)
    RunFrames(1);
  ASSERT_TRUE(State()["rewardedReady"].get<bool>());
  ASSERT_TRUE(State()["interstitialLoaded"].get<bool>());
  Screen().CheckVideoAvailAble();
  ASSERT_EQ(Screen()._videoAnim->CurrentState(), "videoButtonAvailable");
  // A skip shows the interstitial, then loads the next riddle under it.
  Screen().ShowInterstitialAds();
  Screen().ResetGame();
  ASSERT_EQ(State()["ad"], "interstitial");
  // While the interstitial is on screen no rewarded video can be shown, so the check made by
  // ResetGame turns the button grey.
  EXPECT_EQ(Screen()._videoAnim->CurrentState(), "videoButtonIdle");
  auto* close = Find("ad/close")->GetComponent<platform::Button>();
  // The close button may refuse a press at first, so it is pressed after each frame until the ad
  // is gone. Nothing here calls CheckVideoAvailAble, so the button has to light up through the
  // closing of the ad itself.
  for (uint64_t frame = 0; frame < kFrameLimit && State()["ad"] != "none"; ++frame) {
    RunFrames(1);
    close->Press();
  }
  ASSERT_EQ(State()["ad"], "none");
  EXPECT_EQ(Screen()._videoAnim->CurrentState(), "videoButtonAvailable");
}
