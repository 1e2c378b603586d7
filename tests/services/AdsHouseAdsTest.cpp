/*
 * Plays the house ads in the real game scene without a window, where running frames is what makes
 * time pass. A test writes its ads.house settings first, starts the scene, runs enough frames for
 * the loads to end and then shows an ad through the facade. Results are read from the inspector
 * state, the overlay's objects and the callbacks received. The settings are global, so the fixture
 * puts them back after every test.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/Config.h"
#include "platform/Inspector.h"
#include "platform/Widgets.h"
#include "services/AdMobController.h"
#include "services/AdsFakeService.h"
#include "services/HouseAdsOverlay.h"
#include "support/GameSceneFixture.h"

namespace {

// Turns seconds into frames for the tests below: five seconds are 300 frames.
constexpr uint64_t kFramesPerSecond = 60;
// More than the default one-second load delay.
constexpr uint64_t kLoadFrames = 90;

// The real game scene with the house ads as the mobile-ads service.
class HouseAdsTest : public GameSceneFixture {
 protected:
  // Restores the four settings changed by tests in this fixture; a fill of 0 left behind would
  // keep ads from loading in the next test.
  void TearDown() override {
    platform::Config::Set("ads.house.fill", "1");
    platform::Config::Set("ads.house.loadDelaySeconds", "1");
    platform::Config::Set("ads.house.failToLoad", "false");
    platform::Config::Set("ads.house.failToShow", "false");
    GameSceneFixture::TearDown();
  }

  // Takes a new snapshot on each call, so it has to be called again after frames have run or a
  // button was pressed.
  nlohmann::json State() const {
    nlohmann::json state;
    platform::Inspector::Fill(state);
    return state;
  }
  // A missing object records a failure but does not stop the test, and null is returned.
  // CloseButton and Text use the result directly, so the identifiers given to them must exist.
  platform::GameObject* Object(const std::string& id) const {
    auto* object = engine->FindById(id);
    EXPECT_NE(object, nullptr) << id;
    return object;
  }
  platform::Button* CloseButton() const {
    return Object("ad/close")->GetComponent<platform::Button>();
  }
  std::string Text(const std::string& id) const {
    return Object(id)->GetComponent<platform::Label>()->Text();
  }
  AdMobController& Facade() const { return *AdMobController::Instance; }
};

}  // namespace

namespace {
// expectedPayouts counts the callbacks received, each of them with true. Closing early means no
// call at all, not a call with false.
struct RewardedHouseCase {
  const char* name;
  uint64_t framesBeforeClose;
  std::size_t expectedPayouts;
  const char* closeLabel;
};
void PrintTo(const RewardedHouseCase& testCase, std::ostream* out) { *out << testCase.name; }
}  // namespace

class HouseRewardedTest : public HouseAdsTest,
                          public ::testing::WithParamInterface<RewardedHouseCase> {};

TEST_P(HouseRewardedTest, TheRewardedHouseAdPaysOnlyOnceItsCountdownHasEnded) {
  const auto& param = GetParam();
  StartGameScene();
  RunFrames(kLoadFrames);
  ASSERT_TRUE(State()["rewardedReady"]);
  std::vector<bool> results;
  Facade().ShowRewardedAds([&](bool result) { results.push_back(result); });
  EXPECT_EQ(State()["ad"], "rewarded");
  EXPECT_TRUE(Object("ad/overlay")->ActiveInHierarchy());
  EXPECT_EQ(Text("ad/countdown"), "Hadiah dalam 5 detik");
  RunFrames(param.framesBeforeClose);
  EXPECT_TRUE(results.empty());  // never while it plays
  EXPECT_EQ(Text("ad/close/text"), param.closeLabel);
  ASSERT_TRUE(CloseButton()->Press());
  // Builds the expected list from the count: 0 gives an empty vector and 1 gives a single true.
  EXPECT_EQ(results, std::vector<bool>(param.expectedPayouts, true));
  EXPECT_EQ(State()["ad"], "none");
  EXPECT_FALSE(Object("ad/overlay")->ActiveInHierarchy());
  // The next video loads after the close.
  EXPECT_FALSE(State()["rewardedReady"]);
  RunFrames(kLoadFrames);
  EXPECT_TRUE(State()["rewardedReady"]);
  // Checked again after the next load, so that a payout arriving late would be noticed.
  EXPECT_EQ(results.size(), param.expectedPayouts);
}

// Three seconds are 180 frames, well inside the countdown of five. The second case runs 5 * 60 + 6
// = 306 frames, a few past the end, so it does not depend on the exact frame at which the
// countdown finishes.
INSTANTIATE_TEST_SUITE_P(Closes, HouseRewardedTest,
                         ::testing::Values(RewardedHouseCase{"ClosedAtThreeSeconds",
                                                             3 * kFramesPerSecond, 0, "Lewati"},
                                           RewardedHouseCase{"WatchedFiveSeconds",
                                                             5 * kFramesPerSecond + 6, 1, "Tutup"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HouseAdsTest, TheInterstitialCardCanBeClosedOnlyAfterTwoSeconds) {
  StartGameScene();
  RunFrames(kLoadFrames);
  ASSERT_TRUE(State()["interstitialLoaded"]);
  // The overlay covers the whole canvas and is drawn over everything else.
  auto* canvas = Object("Canvas");
  EXPECT_EQ(canvas->Children().back()->Id(), "ad");
  EXPECT_EQ(Object("ad/overlay")->width, 720.0f);
  EXPECT_EQ(Object("ad/overlay")->height, 1280.0f);

  std::vector<bool> results;
  Facade().ShowVideoAds([&](bool result) { results.push_back(result); });
  EXPECT_EQ(State()["ad"], "interstitial");
  EXPECT_EQ(Text("ad/title"), "Punya tebakan seru?");
  // The frames are relative to the checkpoint before, while the countdown runs on across all of
  // them.
  struct Checkpoint {
    uint64_t frames;  // run before the check
    bool closable;
    const char* label;
  };
  // The running totals are 0, 60, 114 and 126 frames. Two seconds are 120 frames, so the last two
  // checkpoints lie six frames before and six after the moment the card becomes closable.
  const Checkpoint checkpoints[] = {{0, false, "Tutup (2)"},
                                    {60, false, "Tutup (1)"},
                                    {54, false, "Tutup (1)"},
                                    {12, true, "Tutup"}};
  for (const auto& checkpoint : checkpoints) {
    RunFrames(checkpoint.frames);
    EXPECT_EQ(CloseButton()->interactable, checkpoint.closable) << checkpoint.label;
    EXPECT_EQ(Text("ad/close/text"), checkpoint.label);
    if (!checkpoint.closable) {
      EXPECT_FALSE(CloseButton()->Press());
      // The operation itself refuses too, not only the button.
      Object("ad")->GetComponent<HouseAdsOverlay>()->CloseAd();
      EXPECT_EQ(State()["ad"], "interstitial");
    }
  }
  ASSERT_TRUE(CloseButton()->Press());
  // Unlike the rewarded ad, the interstitial reports true on any close that is accepted.
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(State()["ad"], "none");
  EXPECT_FALSE(State()["interstitialLoaded"]);
  RunFrames(kLoadFrames);
  EXPECT_TRUE(State()["interstitialLoaded"]);
}

namespace {
// Each case changes one setting, and expectedError is the end of the log line that setting leads
// to.
struct NoFillCase {
  const char* name;
  const char* key;
  const char* value;
  const char* expectedError;
};
void PrintTo(const NoFillCase& testCase, std::ostream* out) { *out << testCase.name; }
}  // namespace

class HouseNoFillTest : public HouseAdsTest, public ::testing::WithParamInterface<NoFillCase> {};

TEST_P(HouseNoFillTest, AdsThatNeverLoadShowNothingAndPayNothing) {
  const auto& param = GetParam();
  // Created before the scene starts, because the loads fail while the scene is running its first
  // frames.
  adstest::LogCapture log;
  platform::Config::Set(param.key, param.value);
  StartGameScene();
  // Ten seconds are far more than the load delay, so an ad that is still absent has failed and is
  // not just late.
  RunFrames(10 * kFramesPerSecond);
  EXPECT_FALSE(State()["rewardedReady"]);
  EXPECT_FALSE(State()["interstitialLoaded"]);
  EXPECT_FALSE(Object("ad/banner")->ActiveInHierarchy());
  int calls = 0;
  Facade().ShowVideoAds([&](bool) { ++calls; });
  Facade().ShowRewardedAds([&](bool) { ++calls; });
  RunFrames(kLoadFrames);
  EXPECT_EQ(State()["ad"], "none");
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.Has("error", std::string("Rewarded ad failed to load an ad with error : ") +
                                   param.expectedError));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HouseNoFillTest,
    ::testing::Values(NoFillCase{"FillZero", "ads.house.fill", "0", "No fill."},
                      NoFillCase{"FailToLoad", "ads.house.failToLoad", "true",
                                 "loading is set to fail (ads.house.failToLoad)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The two formats differ after a failed show. The interstitial is dropped and a new one requested,
// while the rewarded video stays held and ready, as the adapter gives it no failure handler.
TEST_F(HouseAdsTest, AnInterstitialThatFailsToShowIsReplacedAndARewardedOneStaysHeld) {
  platform::Config::Set("ads.house.failToShow", "true");
  StartGameScene();
  RunFrames(kLoadFrames);
  ASSERT_TRUE(State()["interstitialLoaded"]);
  ASSERT_TRUE(State()["rewardedReady"]);
  int calls = 0;
  Facade().ShowVideoAds([&](bool) { ++calls; });
  Facade().ShowRewardedAds([&](bool) { ++calls; });
  EXPECT_EQ(State()["ad"], "none");
  RunFrames(1);  // the failures arrive in the next frame
  EXPECT_FALSE(State()["interstitialLoaded"]);
  EXPECT_TRUE(State()["rewardedReady"]);
  // Gives the replacement interstitial time to load, which also leaves room for a stray callback
  // before the final count.
  RunFrames(kLoadFrames);
  EXPECT_TRUE(State()["interstitialLoaded"]);
  EXPECT_EQ(calls, 0);
}

TEST_F(HouseAdsTest, TheBannerBarAppearsAtTheBottomOfTheCanvasOnceLoaded) {
  StartGameScene();
  auto* banner = Object("ad/banner");
  EXPECT_FALSE(banner->ActiveInHierarchy());
  RunFrames(kLoadFrames);
  EXPECT_TRUE(banner->ActiveInHierarchy());
  // The canvas is 1280 high with its origin in the centre, so its bottom edge is at -640. The
  // banner's position is its centre, and half the height is taken off to get its lower edge.
  EXPECT_EQ(banner->localPosition.y - banner->height / 2.0f, -640.0f);
  EXPECT_EQ(Text("ad/banner/text"), "Punya tebakan seru? Kirim ke kami!");
}

namespace {
// Both frame counts are measured from the start of the scene, and the second must not be smaller
// than the first because the test subtracts them.
struct DelayCase {
  const char* name;
  const char* delaySeconds;
  uint64_t framesNotYetLoaded;
  uint64_t framesLoaded;
};
void PrintTo(const DelayCase& testCase, std::ostream* out) { *out << testCase.name; }
}  // namespace

class HouseLoadDelayTest : public HouseAdsTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(HouseLoadDelayTest, LoadsCompleteAfterTheConfiguredDelayOnTheGameClock) {
  const auto& param = GetParam();
  platform::Config::Set("ads.house.loadDelaySeconds", param.delaySeconds);
  StartGameScene();
  EXPECT_FALSE(State()["rewardedReady"]);  // never within the request's own frame
  RunFrames(param.framesNotYetLoaded);
  EXPECT_FALSE(State()["rewardedReady"]);
  // Runs only the remaining frames: for the three-second case 190 - 170 = 20.
  RunFrames(param.framesLoaded - param.framesNotYetLoaded);
  EXPECT_TRUE(State()["rewardedReady"]);
  EXPECT_TRUE(State()["interstitialLoaded"]);
}

// Three seconds are 180 frames, and the checks at 170 and 190 leave ten frames on either side.
// With no delay the load still needs one frame.
INSTANTIATE_TEST_SUITE_P(Delays, HouseLoadDelayTest,
                         ::testing::Values(DelayCase{"Immediate", "0", 0, 1},
                                           DelayCase{"ThreeSeconds", "3", 170, 190}),
                         [](const auto& info) { return std::string(info.param.name); });
