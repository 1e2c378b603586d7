/*
 * Drives one ads adapter against a scripted service, so that a test decides when a load ends and
 * what it delivers. The usual path is Start, a request that queues a load, then a Complete or
 * Deliver call that ends the load at a given index. The service writes its calls into a journal,
 * and tests compare that journal, the ads the adapter holds and the loaded counters. Some
 * callbacks write into the same journal, which fixes their order against the loads. The YouAppi
 * tests at the end need no fixture and read captured log lines instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Config.h"
#include "platform/Log.h"
#include "services/AdsController.h"
#include "services/AdsFakeService.h"
#include "services/YouAppiInstance.h"

using adstest::FakeAdsService;
using adstest::Journal;
using com::tamuri::ads::AdsController;
using com::tamuri::ads::AdsSetting;

namespace {

// Counts instead of keeping a flag, so a test can tell one notification from two.
struct LoadCounter {
  int count{0};
  void OnLoaded() { ++count; }
};

// An adapter on a scripted service, initialised with distinct identifiers per platform.
class AdsControllerTest : public ::testing::Test {
 protected:
  // The service is shared between the fixture and the adapter, so it and its pending loads outlive
  // an adapter that a test resets.
  void SetUp() override {
    service = std::make_shared<FakeAdsService>();
    adapter = std::make_unique<AdsController>(service);
    // Every identifier names its platform and its format, so an entry such as "loadRewarded
    // android-rewarded" shows both which set and which field of it was used.
    adapter->_androidAdsId =
        AdsSetting{"android-app", "android-banner", "android-interstitial", "android-rewarded"};
    adapter->_iosAdsId = AdsSetting{"ios-app", "ios-banner", "ios-interstitial", "ios-rewarded"};
    // The handler is bound to the address of a fixture member, which stays in place for the whole
    // test body.
    adapter->OnInterstitialLoaded.Subscribe(
        platform::EventHandler<>::Bind<&LoadCounter::OnLoaded>(&interstitialLoaded));
    adapter->OnRewardedVideoLoaded.Subscribe(
        platform::EventHandler<>::Bind<&LoadCounter::OnLoaded>(&rewardedLoaded));
  }
  // The build flag and the configuration are global to the process, so a case that changes them
  // would otherwise carry its values into the next test.
  void TearDown() override {
    platform::SetDevelopmentBuild(false);
    platform::Config::Set("ads.testDeviceId", "\"\"");
  }

  // Init, then the journal from here on.
  void Start() {
    // Clearing drops the "initialize" entry, so expected journals begin with the first call made
    // by the test. The initialisation itself stays pending until the test calls
    // FinishInitialization.
    adapter->Init();
    service->journal.clear();
  }

  std::shared_ptr<FakeAdsService> service;
  std::unique_ptr<AdsController> adapter;
  LoadCounter interstitialLoaded;
  LoadCounter rewardedLoaded;
};

}  // namespace

// The whole journal is compared, so a missing, extra or reordered call fails the test. The
// initialisation is left unfinished here, which is why a single interstitial load appears. The
// banner takes two steps, creation with the identifier and then the load.
TEST_F(AdsControllerTest, EveryRequestUsesTheAndroidIdentifiersAndTheStandardBottomBanner) {
  adapter->Init();
  adapter->RequestBanner();
  adapter->RequestInterstitial();
  adapter->RequestRewardedVideo();
  EXPECT_EQ(service->journal,
            (Journal{"initialize", "createBanner android-banner", "loadBanner",
                     "loadInterstitial android-interstitial", "loadRewarded android-rewarded"}));
  EXPECT_EQ(service->bannerSize, mobileads::AdSize::Banner());
  EXPECT_EQ(service->bannerPosition, mobileads::AdPosition::Bottom);
}

// The test makes no request of its own, so the one journal entry can come only from the completion
// of the initialisation.
TEST_F(AdsControllerTest, TheEndOfInitialisationRequestsOneMoreInterstitial) {
  Start();
  ASSERT_EQ(service->initializations.size(), 1u);
  service->FinishInitialization();
  EXPECT_EQ(service->journal, (Journal{"loadInterstitial android-interstitial"}));
}

namespace {
// The identifier is held here without quotes; the test adds them when it writes the setting.
// expectConfiguration says whether Init should hand the service a configuration at all.
struct TestDeviceCase {
  const char* name;
  bool development;
  const char* configured;
  bool expectConfiguration;
};
// GoogleTest finds this by its name and argument types; without it a failing case would be printed
// as raw bytes.
void PrintTo(const TestDeviceCase& testCase, std::ostream* out) { *out << testCase.name; }
}  // namespace

class AdsTestDeviceTest : public AdsControllerTest,
                          public ::testing::WithParamInterface<TestDeviceCase> {};

// Both settings are written before Init, because the configuration is expected to have reached the
// service by the time Init returns.
TEST_P(AdsTestDeviceTest, OnlyADevelopmentBuildWithAWellFormedIdConfiguresTheTestDevice) {
  const auto& param = GetParam();
  platform::SetDevelopmentBuild(param.development);
  // The setting holds a quoted string, so the quotes are part of the stored text: 3F1C9A2E is
  // written as "3F1C9A2E".
  platform::Config::Set("ads.testDeviceId", std::string("\"") + param.configured + "\"");
  adapter->Init();
  if (param.expectConfiguration) {
    // ASSERT and not EXPECT, since the next line reads element 0 and must not run on an empty
    // vector.
    ASSERT_EQ(service->configurations.size(), 1u);
    EXPECT_EQ(service->configurations[0].testDeviceIds, std::vector<std::string>{param.configured});
  } else {
    EXPECT_TRUE(service->configurations.empty());
  }
  // The service is initialised whatever happens to the test device.
  EXPECT_EQ(service->initializations.size(), 1u);
}

// The accepted case is a development build with 32 upper-case hexadecimal digits. Each of the
// others departs from it in one respect: the build, the letter case, the length of 8, or no
// identifier at all.
INSTANTIATE_TEST_SUITE_P(
    Builds, AdsTestDeviceTest,
    ::testing::Values(
        TestDeviceCase{"DevelopmentBuild", true, "3FCA2D2E907948D65C78124363726C57", true},
        TestDeviceCase{"ReleaseBuild", false, "3FCA2D2E907948D65C78124363726C57", false},
        TestDeviceCase{"DevelopmentBuildLowerCaseId", true, "3f8097431d6cb212444417cc17316efa",
                       false},
        TestDeviceCase{"DevelopmentBuildShortId", true, "3F1C9A2E", false},
        TestDeviceCase{"DevelopmentBuildNoId", true, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Both interstitial loads of the start (the facade's and the one after initialisation) are
// in flight; whichever completes last is the one held.
class AdsTwoLoadsInFlightTest : public AdsControllerTest,
                                public ::testing::WithParamInterface<std::size_t> {};

// The parameter is the index of the load that completes first. The adapter must go by the order of
// completion, not of request, so with 1 the ad from the older request is the one held in the end.
TEST_P(AdsTwoLoadsInFlightTest, TheLoadThatCompletesLastIsHeld) {
  Start();
  adapter->RequestInterstitial();
  service->FinishInitialization();
  // Guards the index below, which may be 1.
  ASSERT_EQ(service->interstitialLoads.size(), 2u);
  const std::size_t firstToComplete = GetParam();
  auto first = service->CompleteInterstitial(firstToComplete);
  // A completed load leaves the list, so the remaining one is at index 0 in both cases: after
  // completing 1 it is still the first, and after completing 0 the second has moved down.
  auto last = service->CompleteInterstitial(0);
  EXPECT_EQ(adapter->_interstitial, last);
  EXPECT_TRUE(first->destroyed);
  EXPECT_FALSE(last->destroyed);
  // Both loads notify, including the one whose ad is then replaced and destroyed.
  EXPECT_EQ(interstitialLoaded.count, 2);
}

// 0 completes the loads in the order they were requested, 1 in the reverse order.
INSTANTIATE_TEST_SUITE_P(CompletionOrders, AdsTwoLoadsInFlightTest, ::testing::Values(0u, 1u));

// The second load of the start completes while the first ad is on screen: the newer ad is
// held, but the one the player is watching is destroyed only once it has closed.
TEST_F(AdsControllerTest, AnInterstitialOnScreenIsNotDestroyedByALaterLoad) {
  Start();
  adapter->RequestInterstitial();
  service->FinishInitialization();
  auto shown = service->CompleteInterstitial(0);
  int callbacks = 0;
  adapter->ShowInterstitial([&] { ++callbacks; });
  ASSERT_EQ(shown->shows, 1);
  // Index 0 again, because the first completion removed its load and the second request moved down
  // to that place.
  auto newer = service->CompleteInterstitial(0);
  EXPECT_EQ(adapter->_interstitial, newer);
  EXPECT_FALSE(shown->destroyed);
  shown->Close();
  EXPECT_TRUE(shown->destroyed);
  EXPECT_EQ(callbacks, 1);
  // The close asks for a fresh ad, which releases the held one as every request does.
  EXPECT_TRUE(newer->destroyed);
  EXPECT_EQ(adapter->_interstitial, nullptr);
  // Both starting loads were completed above, so the single pending one is the request made by the
  // close.
  EXPECT_EQ(service->interstitialLoads.size(), 1u);
}

// Two explicit requests put two loads in flight, since finishing the initialisation asks for an
// interstitial and not for a rewarded video.
TEST_F(AdsControllerTest, ARewardedVideoOnScreenIsNotDestroyedByALaterLoad) {
  Start();
  adapter->RequestRewardedVideo();
  adapter->RequestRewardedVideo();
  auto shown = service->CompleteRewarded(0);
  bool rewarded = false;
  adapter->ShowRewardedVideo([&] { rewarded = true; });
  ASSERT_EQ(shown->shows, 1);
  auto newer = service->CompleteRewarded(0);
  EXPECT_EQ(adapter->_rewardBasedVideo, newer);
  EXPECT_FALSE(shown->destroyed);
  // The reward has to come before the close, because the callback is decided at the close.
  shown->Earn();
  shown->Close();
  EXPECT_TRUE(rewarded);
  EXPECT_TRUE(shown->destroyed);
}

TEST_F(AdsControllerTest, ARequestDestroysTheHeldInterstitialAndHoldsNothingUntilTheNextLoad) {
  Start();
  adapter->RequestInterstitial();
  auto loaded = service->CompleteInterstitial();
  ASSERT_EQ(adapter->_interstitial, loaded);
  // The held ad is released when the request is made, not when its replacement arrives, so there
  // is a gap in which nothing can be shown.
  adapter->RequestInterstitial();
  EXPECT_TRUE(loaded->destroyed);
  EXPECT_EQ(adapter->_interstitial, nullptr);
  // Showing now shows nothing and calls nothing back.
  int callbacks = 0;
  adapter->ShowInterstitial([&] { ++callbacks; });
  EXPECT_EQ(loaded->shows, 0);
  EXPECT_EQ(callbacks, 0);
}

// A refused show leaves its close handler on the ad. The accepted show adds a second one, and a
// single Close runs both in the order they were added, giving two reloads and two callbacks.
TEST_F(AdsControllerTest, RefusedShowsKeepTheirHandlersAndALaterShowRunsThemAll) {
  Start();
  adapter->RequestInterstitial();
  auto ad = service->CompleteInterstitial();
  service->journal.clear();
  ad->canShow = false;
  // The callback writes into the service's journal, so its place among the loads is checked as
  // well as the fact that it ran.
  adapter->ShowInterstitial([&] { service->journal.push_back("first callback"); });
  EXPECT_EQ(ad->shows, 0);
  EXPECT_TRUE(service->journal.empty());
  ad->canShow = true;
  adapter->ShowInterstitial([&] { service->journal.push_back("second callback"); });
  EXPECT_EQ(ad->shows, 1);
  ad->Close();
  // Each close handler reloads first and then calls back.
  EXPECT_EQ(
      service->journal,
      (Journal{"showInterstitial 1", "loadInterstitial android-interstitial", "first callback",
               "loadInterstitial android-interstitial", "second callback"}));
  EXPECT_TRUE(ad->destroyed);
  // Two reloads were requested but neither has completed, so nothing is held.
  EXPECT_EQ(adapter->_interstitial, nullptr);
}

// A failed presentation asks for a new ad just as a close does, but the player's callback is
// dropped, so code waiting on that callback gets no sign of the failure.
TEST_F(AdsControllerTest, AnInterstitialThatFailsToPresentIsReplacedWithoutCallingBack) {
  Start();
  adapter->RequestInterstitial();
  auto ad = service->CompleteInterstitial();
  service->journal.clear();
  int callbacks = 0;
  adapter->ShowInterstitial([&] { ++callbacks; });
  ad->Fail("presentation failed");
  EXPECT_EQ(callbacks, 0);
  EXPECT_TRUE(ad->destroyed);
  EXPECT_EQ(service->journal,
            (Journal{"showInterstitial 1", "loadInterstitial android-interstitial"}));
}

namespace {
// Both cases go through the same steps and differ in whether the reward is earned before the
// close. The expected journal runs from the show to the moment after the close, so it fixes the
// place of the callback too.
struct RewardedCase {
  const char* name;
  bool earned;
  Journal expected;  // after the show
};
void PrintTo(const RewardedCase& testCase, std::ostream* out) { *out << testCase.name; }
}  // namespace

class AdsRewardedCloseTest : public AdsControllerTest,
                             public ::testing::WithParamInterface<RewardedCase> {};

// The order is the opposite of the interstitial's: here the callback runs first and the reload
// follows. Without an earned reward the close still reloads but calls nothing back.
TEST_P(AdsRewardedCloseTest, TheCallbackRunsOnlyAfterAnEarnedRewardAndBeforeTheNextLoad) {
  const auto& param = GetParam();
  Start();
  adapter->RequestRewardedVideo();
  auto ad = service->CompleteRewarded();
  ASSERT_TRUE(adapter->IsRewardedVideoReady());
  EXPECT_EQ(rewardedLoaded.count, 1);
  service->journal.clear();
  adapter->ShowRewardedVideo([&] { service->journal.push_back("callback"); });
  if (param.earned) ad->Earn();
  // Never during playback, even once the reward is earned.
  EXPECT_EQ(service->journal, (Journal{"showRewarded 1"}));
  ad->Close();
  EXPECT_EQ(service->journal, param.expected);
  // Not ready until the next one has loaded, and the notification comes with that load.
  EXPECT_FALSE(adapter->IsRewardedVideoReady());
  EXPECT_EQ(rewardedLoaded.count, 1);
  // Completes the load that the close requested, which takes the counter from 1 to 2.
  service->CompleteRewarded();
  EXPECT_TRUE(adapter->IsRewardedVideoReady());
  EXPECT_EQ(rewardedLoaded.count, 2);
}

INSTANTIATE_TEST_SUITE_P(Closes, AdsRewardedCloseTest,
                         ::testing::Values(RewardedCase{"ClosedBeforeTheReward",
                                                        false,
                                                        {"showRewarded 1",
                                                         "loadRewarded android-rewarded"}},
                                           RewardedCase{"WatchedToTheReward",
                                                        true,
                                                        {"showRewarded 1", "callback",
                                                         "loadRewarded android-rewarded"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Readiness depends on the ad's own answer as well as on holding one: the ad is held throughout,
// yet IsRewardedVideoReady is false while canShow is false.
TEST_F(AdsControllerTest, ARewardedVideoTheServiceRefusesIsNotShownAndStaysHeld) {
  Start();
  adapter->RequestRewardedVideo();
  auto ad = service->CompleteRewarded();
  ad->canShow = false;
  EXPECT_FALSE(adapter->IsRewardedVideoReady());
  int callbacks = 0;
  adapter->ShowRewardedVideo([&] { ++callbacks; });
  EXPECT_EQ(ad->shows, 0);
  EXPECT_EQ(adapter->_rewardBasedVideo, ad);
  // The close handler is on the ad even though the show was refused.
  EXPECT_EQ(ad->ClosedHandlerCount(), 1u);
  EXPECT_EQ(ad->FailedHandlerCount(), 0u);  // rewarded videos get no failure handler
  EXPECT_EQ(callbacks, 0);
}

namespace {
// The flags choose the format and whether an ad object is delivered. An error of nullopt means
// that no error is delivered, which still counts as a failure when there is no ad either.
struct FailedLoadCase {
  const char* name;
  bool rewarded;
  bool withAd;
  std::optional<std::string> error;
  std::string expectedLine;
};
void PrintTo(const FailedLoadCase& testCase, std::ostream* out) { *out << testCase.name; }
}  // namespace

class AdsFailedLoadTest : public AdsControllerTest,
                          public ::testing::WithParamInterface<FailedLoadCase> {};

// The log capture is created before the load is requested, so it is in place when the failure is
// logged.
TEST_P(AdsFailedLoadTest, AFailedLoadIsLoggedHoldsNothingAndIsNotRetried) {
  const auto& param = GetParam();
  adstest::LogCapture log;
  Start();
  std::optional<mobileads::AdError> error;
  if (param.error) error = mobileads::AdError{*param.error};
  if (param.rewarded) {
    adapter->RequestRewardedVideo();
    // Index 0 is the sole pending load, because the initialisation is never finished in this test.
    service->DeliverRewarded(0, param.withAd ? service->MakeRewarded() : nullptr, error);
    EXPECT_EQ(adapter->_rewardBasedVideo, nullptr);
    EXPECT_FALSE(adapter->IsRewardedVideoReady());
    EXPECT_EQ(rewardedLoaded.count, 0);
  } else {
    adapter->RequestInterstitial();
    service->DeliverInterstitial(0, param.withAd ? service->MakeInterstitial() : nullptr, error);
    EXPECT_EQ(adapter->_interstitial, nullptr);
    EXPECT_EQ(interstitialLoaded.count, 0);
  }
  EXPECT_TRUE(log.Has("error", param.expectedLine)) << param.expectedLine;
  // One request went out and none followed the failure.
  EXPECT_EQ(service->journal.size(), 1u);
}

// An ad that arrives together with an error is treated as a failure and is not held. With neither
// ad nor error the line ends right after the colon and its space.
INSTANTIATE_TEST_SUITE_P(
    Failures, AdsFailedLoadTest,
    ::testing::Values(FailedLoadCase{"InterstitialError", false, false, "No fill.",
                                     "interstitial ad failed to load an ad with error : No fill."},
                      FailedLoadCase{"InterstitialNoAdNoError", false, false, std::nullopt,
                                     "interstitial ad failed to load an ad with error : "},
                      FailedLoadCase{
                          "InterstitialAdWithError", false, true, "Internal error",
                          "interstitial ad failed to load an ad with error : Internal error"},
                      FailedLoadCase{"RewardedError", true, false, "Network error",
                                     "Rewarded ad failed to load an ad with error : Network error"},
                      FailedLoadCase{"RewardedNoAdNoError", true, false, std::nullopt,
                                     "Rewarded ad failed to load an ad with error : "}),
    [](const auto& info) { return std::string(info.param.name); });

// A rewarded ad without response information is still a successful load: it is held, and its log
// line simply ends after the colon.
TEST_F(AdsControllerTest, ASuccessfulLoadLogsTheResponseText) {
  adstest::LogCapture log;
  Start();
  adapter->RequestInterstitial();
  service->CompleteInterstitial();
  adapter->RequestRewardedVideo();
  auto bare = service->MakeRewarded();  // no response information
  service->DeliverRewarded(0, bare, std::nullopt);
  EXPECT_TRUE(log.Has("debug", "Interstitial ad loaded with response : fake interstitial 1"));
  EXPECT_TRUE(log.Has("debug", "Rewarded ad loaded with response : "));
  EXPECT_EQ(adapter->_rewardBasedVideo, bare);
}

// Regression: a load that completes after the scene (and so the adapter) is gone used to
// write through a dangling adapter.
TEST_F(AdsControllerTest, ACompletionArrivingAfterTheAdapterIsGoneDoesNothing) {
  // One interstitial is on screen and one rewarded load is pending when the adapter goes, which
  // covers both a late completion and a late close.
  Start();
  adapter->RequestInterstitial();
  adapter->RequestRewardedVideo();
  auto shown = service->CompleteInterstitial();
  adapter->ShowInterstitial(nullptr);
  adapter.reset();
  auto late = service->CompleteRewarded();
  // No adapter is left to hold the late ad, so it has to be destroyed on arrival.
  EXPECT_TRUE(late->destroyed);
  shown->Close();  // the close handler finds no adapter to reload with
  // The only interstitial load was completed earlier, so an entry here would mean that the close
  // had requested another.
  EXPECT_TRUE(service->interstitialLoads.empty());
}

// Runs each show method through a member pointer and records how many debug lines existed when the
// callback ran. That number gives the order: 0 means the callback came before the reload, 1 means
// the reload had already logged its line.
TEST(YouAppiInstanceTest, ShowsWithNothingReadyReportFalseAndReloadInTheirOrder) {
  struct Case {
    void (YouAppiInstance::*show)(AdsInstance::ShowCallback);
    bool callbackBeforeReload;
  };
  const Case cases[] = {{&YouAppiInstance::ShowInterstitialAds, true},
                        {&YouAppiInstance::ShowInterstitialVideoAds, false},
                        {&YouAppiInstance::ShowRewardedAds, false}};
  for (const auto& testCase : cases) {
    // A new capture for each case, so the line count starts at zero every time.
    adstest::LogCapture log;
    YouAppiInstance instance("token", "id");
    // A vector and not a single flag, so a second call of the callback would fail the comparison.
    std::vector<bool> results;
    std::size_t bannerLinesAtCallback = 0;
    (instance.*testCase.show)([&](bool shown) {
      results.push_back(shown);
      bannerLinesAtCallback = log.Lines("debug").size();
    });
    EXPECT_EQ(results, std::vector<bool>{false});
    // The reload shows up as LoadBanner's log line.
    EXPECT_EQ(log.Lines("debug"), std::vector<std::string>{"YouAppi doesnt have Banner Ads"});
    EXPECT_EQ(bannerLinesAtCallback, testCase.callbackBeforeReload ? 0u : 1u);
    // A null callback is allowed.
    (instance.*testCase.show)(nullptr);
  }
}

// The flags are raised by hand, and the shared counter stays at 0 only if none of the three shows
// calls back.
TEST(YouAppiInstanceTest, AReadyFlagMakesTheShowDoNothing) {
  YouAppiInstance instance("token", "id");
  instance.IsInterstitialAdsReady.Set(true);
  instance.IsInterstitialVideoAdsReady.Set(true);
  instance.IsRewardedVideoAdsReady.Set(true);
  int calls = 0;
  instance.ShowInterstitialAds([&](bool) { ++calls; });
  instance.ShowInterstitialVideoAds([&](bool) { ++calls; });
  instance.ShowRewardedAds([&](bool) { ++calls; });
  EXPECT_EQ(calls, 0);
}
