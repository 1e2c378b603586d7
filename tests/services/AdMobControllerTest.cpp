/*
 * Runs the ads facade on a scripted service that writes calls to a journal and keeps loads pending
 * until a test delivers them. The first engine step runs the facade's start, which requests the
 * ads; a test then completes a load, shows the ad, closes it and checks the callback, the reload
 * and the ready event. A second fixture adds the game controller and counts the interstitial
 * requests caused by screen changes. Both fixtures clear the static events before and after each
 * test, so that no subscriber carries over into the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/GameController.h"
#include "platform/Engine.h"
#include "platform/Inspector.h"
#include "services/AdMobController.h"
#include "services/AdsFakeService.h"

using adstest::FakeAdsService;
using adstest::Journal;
using com::tamuri::ads::AdsController;
using com::tamuri::ads::AdsSetting;

namespace {

struct ReadyListener {
  int count{0};
  void OnReady() { ++count; }
};

// The unit ids are the words that follow the calls in the journal, so "loadRewarded rewarded"
// shows that the request carried the rewarded id.
std::unique_ptr<AdsController> AdapterOn(const std::shared_ptr<FakeAdsService>& service) {
  auto adapter = std::make_unique<AdsController>(service);
  adapter->_androidAdsId = AdsSetting{"app", "banner", "interstitial", "rewarded"};
  return adapter;
}

// A facade on an object of its own, on a scripted service; the first frame runs its start.
class AdMobControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventManager::ClearAllForTesting();
    service = std::make_shared<FakeAdsService>();
    object = engine.CreateObject("AdMobController");
    facade = object->AddComponent<AdMobController>(AdapterOn(service));
    // Has to come after the clear above, which would drop this subscription too.
    EventManager::onVideoAdsReadyToPlayEvent.Subscribe(
        VideoAdsReadyToPlay::Bind<&ReadyListener::OnReady>(&ready));
  }
  // The static event holds the address of ready, so it is cleared before the fixture's members are
  // destroyed.
  void TearDown() override { EventManager::ClearAllForTesting(); }

  // Runs the start step and delivers the initialisation, then forgets the journal so far.
  void StartFacade() {
    engine.Step(1.0f / 60.0f);
    // The loads requested by the start are still pending after this, so index 0 in a test's first
    // completion is the start's own request.
    service->FinishInitialization();
    service->journal.clear();
  }

  ReadyListener ready;
  std::shared_ptr<FakeAdsService> service;
  platform::Engine engine;
  platform::GameObject* object{nullptr};
  AdMobController* facade{nullptr};
};

}  // namespace

TEST_F(AdMobControllerTest, StartInitialisesThenRequestsBannerInterstitialAndRewardedAtOnce) {
  // The provider is static, so it is set to another value first; otherwise the check after the
  // step could pass on what an earlier test left behind.
  AdMobController::currentActiveProvider = AdsProvider::Unused;
  engine.Step(1.0f / 60.0f);
  EXPECT_EQ(AdMobController::currentActiveProvider, AdsProvider::GoogleMobileAds);
  // The requests do not wait for initialisation to finish.
  EXPECT_EQ(service->journal, (Journal{"initialize", "createBanner banner", "loadBanner",
                                       "loadInterstitial interstitial", "loadRewarded rewarded"}));
  EXPECT_EQ(AdMobController::Instance, facade);
}

// The callbacks are dropped, not called with false, so a caller that waits for its callback gets
// no answer here.
TEST_F(AdMobControllerTest, WithoutAnAdapterNothingIsReadyAndNothingIsCalledBack) {
  auto* bare = engine.CreateObject("bare")->AddComponent<AdMobController>();
  int calls = 0;
  EXPECT_FALSE(bare->isRewardedAdsReady());
  bare->ShowVideoAds([&](bool) { ++calls; });
  bare->ShowRewardedAds([&](bool) { ++calls; });
  bare->RequestBanner();
  bare->RequestInterstitial();
  bare->RequestGoogleRewardedAds();
  engine.Step(1.0f / 60.0f);  // its start finds no adapter either
  EXPECT_EQ(calls, 0);
}

// The start's interstitial request is still pending, so there is nothing to show. The show neither
// makes another request nor reports false.
TEST_F(AdMobControllerTest, ShowVideoAdsWithNothingLoadedShowsAndCallsNothing) {
  StartFacade();
  int calls = 0;
  facade->ShowVideoAds([&](bool) { ++calls; });
  EXPECT_TRUE(service->journal.empty());
  EXPECT_EQ(calls, 0);
}

TEST_F(AdMobControllerTest, ShowVideoAdsCallsBackTrueOnceAfterTheCloseAndTheReload) {
  StartFacade();
  auto ad = service->CompleteInterstitial(0);
  // Lets the journal compared below begin at the show.
  service->journal.clear();
  std::vector<bool> results;
  facade->ShowVideoAds([&](bool result) {
    results.push_back(result);
    // The callback writes into the service's journal so that its place after the reload can be
    // checked.
    service->journal.push_back("callback");
  });
  EXPECT_TRUE(results.empty());
  ad->Close();
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(service->journal,
            (Journal{"showInterstitial 1", "loadInterstitial interstitial", "callback"}));
  // A null callback is allowed.
  auto next = service->CompleteInterstitial(0);
  facade->ShowVideoAds(nullptr);
  next->Close();
}

namespace {
struct FacadeRewardedCase {
  const char* name;
  bool earned;
  // Number of calls expected, all of them with true. Closing before the reward gives no call at
  // all, not a call with false.
  int expectedTrueCalls;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct; failures then print the case's name instead of its bytes.
void PrintTo(const FacadeRewardedCase& testCase, std::ostream* out) { *out << testCase.name; }
}  // namespace

// Adds the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class AdMobRewardedTest : public AdMobControllerTest,
                          public ::testing::WithParamInterface<FacadeRewardedCase> {};

TEST_P(AdMobRewardedTest, ShowRewardedAdsCallsBackTrueOnlyForAnEarnedReward) {
  const auto& param = GetParam();
  StartFacade();
  auto ad = service->CompleteRewarded(0);
  ASSERT_TRUE(facade->isRewardedAdsReady());
  EXPECT_EQ(ready.count, 1);
  std::vector<bool> results;
  facade->ShowRewardedAds([&](bool result) { results.push_back(result); });
  if (param.earned) ad->Earn();
  EXPECT_TRUE(results.empty());  // never during playback
  ad->Close();
  EXPECT_EQ(results, std::vector<bool>(param.expectedTrueCalls, true));
  // Readiness is false until the next video has loaded; then the event rises once.
  EXPECT_FALSE(facade->isRewardedAdsReady());
  // Closing requests the next video whether or not the reward was earned. The completed load has
  // left the list, so the reload is the only one pending, at index 0.
  ASSERT_EQ(service->rewardedLoads.size(), 1u);
  service->CompleteRewarded(0);
  EXPECT_TRUE(facade->isRewardedAdsReady());
  EXPECT_EQ(ready.count, 2);
}

INSTANTIATE_TEST_SUITE_P(Closes, AdMobRewardedTest,
                         ::testing::Values(FacadeRewardedCase{"ClosedBeforeTheReward", false, 0},
                                           FacadeRewardedCase{"WatchedToTheReward", true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdMobControllerTest, DisablingAndEnablingRepeatedlyLeavesOneSubscription) {
  // Without the unsubscribe on disable, three rounds on top of the first subscription would leave
  // four.
  for (int round = 0; round < 3; ++round) {
    object->SetActive(false);
    EXPECT_EQ(facade->_adsController->OnRewardedVideoLoaded.Count(), 0u);
    object->SetActive(true);
  }
  // This holds before the first engine step, so the subscription comes with enabling the component
  // and not with its start.
  EXPECT_EQ(facade->_adsController->OnRewardedVideoLoaded.Count(), 1u);
  StartFacade();
  facade->RequestGoogleRewardedAds();
  service->CompleteRewarded(0);
  EXPECT_EQ(ready.count, 1);
}

TEST_F(AdMobControllerTest, ADisabledFacadeDoesNotAnnounceLoadedVideos) {
  StartFacade();
  // Disabling ends the facade's subscription to the adapter; the pending load is still delivered
  // to the adapter.
  object->SetActive(false);
  service->CompleteRewarded(0);
  EXPECT_EQ(ready.count, 0);
  EXPECT_TRUE(facade->isRewardedAdsReady());  // the adapter still holds it
}

TEST_F(AdMobControllerTest, TheReadyEventRisesOncePerSuccessfulRewardedLoadOnly) {
  StartFacade();
  service->DeliverRewarded(0, nullptr, mobileads::AdError{"No fill."});
  EXPECT_EQ(ready.count, 0);
  facade->RequestGoogleRewardedAds();
  service->CompleteRewarded(0);
  // Requested while the first video is still held and unshown; its load raises the event all the
  // same, which brings the count from 1 to 2.
  facade->RequestGoogleRewardedAds();
  service->CompleteRewarded(0);
  EXPECT_EQ(ready.count, 2);
  // Interstitial loads do not announce anything to the game.
  service->CompleteInterstitial(0);
  service->CompleteInterstitial(0);
  EXPECT_EQ(ready.count, 2);
}

TEST_F(AdMobControllerTest, AutomationStateTellsRewardedReadinessAndAHeldInterstitial) {
  StartFacade();
  nlohmann::json state;
  platform::Inspector::Fill(state);
  EXPECT_EQ(state["rewardedReady"], false);
  EXPECT_EQ(state["interstitialLoaded"], false);
  service->CompleteRewarded(0);
  service->CompleteInterstitial(0);
  // The state is a snapshot, so it has to be filled again to show the two loads.
  platform::Inspector::Fill(state);
  EXPECT_EQ(state["rewardedReady"], true);
  EXPECT_EQ(state["interstitialLoaded"], true);
}

// The interstitial refresh of the game state: every third screen change, however raised.
namespace {
struct CadenceCase {
  const char* name;
  int throughUpdateScene;
  int raisedDirectly;
  // Both kinds of change feed one count, and this is their sum divided by three, rounded down:
  // five changes give 1, and two plus one raised directly also give 1.
  std::size_t expectedRequests;
};
void PrintTo(const CadenceCase& testCase, std::ostream* out) { *out << testCase.name; }
}  // namespace

class AdsCadenceTest : public ::testing::TestWithParam<CadenceCase> {
 protected:
  // No engine step is taken in this fixture, so the facade's start never runs and its own
  // interstitial request stays out of the counts.
  void SetUp() override {
    EventManager::ClearAllForTesting();
    service = std::make_shared<FakeAdsService>();
    controller = engine.CreateObject("GameController")->AddComponent<GameController>();
    facade =
        engine.CreateObject("AdMobController")->AddComponent<AdMobController>(AdapterOn(service));
    controller->_AdMobController = facade;
  }
  void TearDown() override { EventManager::ClearAllForTesting(); }

  // Counts pending loads, since a completed one leaves the list. This equals the requests made
  // only as long as the test completes none.
  std::size_t InterstitialRequests() const { return service->interstitialLoads.size(); }

  std::shared_ptr<FakeAdsService> service;
  platform::Engine engine;
  GameController* controller{nullptr};
  AdMobController* facade{nullptr};
};

TEST_P(AdsCadenceTest, EveryThirdScreenChangeRequestsOneInterstitial) {
  const auto& param = GetParam();
  for (int change = 0; change < param.throughUpdateScene; ++change) {
    // The scene is the same on every call, and each call still counts as a change.
    controller->UpdateScene(GAME_SCENE::SCENE_STAGE_MENU);
  }
  // A stage button raises the event without UpdateScene.
  for (int change = 0; change < param.raisedDirectly; ++change) {
    EventManager::ChangeGameSceneMethod(GAME_SCENE::SCENE_INGAME);
  }
  EXPECT_EQ(InterstitialRequests(), param.expectedRequests);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AdsCadenceTest,
    ::testing::Values(CadenceCase{"Two", 2, 0, 0}, CadenceCase{"Three", 3, 0, 1},
                      CadenceCase{"Five", 5, 0, 1}, CadenceCase{"Six", 6, 0, 2},
                      CadenceCase{"TwoThenOneRaisedDirectly", 2, 1, 1},
                      CadenceCase{"ThreeRaisedDirectly", 0, 3, 1}, CadenceCase{"Nine", 9, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Two changes count, the one while disabled does not, and the fourth brings the count to three.
// Had disabling reset the count, the last change would have made it one and requested nothing.
TEST_F(AdsCadenceTest, TheCountKeepsItsValueAcrossDisableAndEnable) {
  controller->UpdateScene(GAME_SCENE::SCENE_TITLE);
  controller->UpdateScene(GAME_SCENE::SCENE_TITLE);
  controller->gameObject()->SetActive(false);
  controller->UpdateScene(GAME_SCENE::SCENE_TITLE);  // not counted while disabled
  EXPECT_EQ(InterstitialRequests(), 0u);
  controller->gameObject()->SetActive(true);
  controller->UpdateScene(GAME_SCENE::SCENE_TITLE);
  EXPECT_EQ(InterstitialRequests(), 1u);
}

TEST_F(AdsCadenceTest, TheRefreshReplacesAHeldInterstitial) {
  controller->RequestInterstitial();
  auto held = service->CompleteInterstitial(0);
  controller->RequestInterstitial();
  EXPECT_TRUE(held->destroyed);
  // The held ad is given up when the new request is made, not when its load arrives, so until then
  // there is no interstitial to show.
  EXPECT_EQ(facade->_adsController->_interstitial, nullptr);
  EXPECT_EQ(InterstitialRequests(), 1u);
}

TEST_F(AdsCadenceTest, WithoutAFacadeTheRefreshDoesNothing) {
  controller->_AdMobController = nullptr;
  // With a facade, three changes would make one request, as the case "Three" shows, so the null
  // pointer is what prevents it here.
  for (int change = 0; change < 3; ++change) controller->UpdateScene(GAME_SCENE::SCENE_TITLE);
  EXPECT_EQ(InterstitialRequests(), 0u);
  EXPECT_EQ(controller->_interstitialCounter, 0);
}
