#include "services/AdMobController.h"

#include <utility>

#include "core/EventManager.h"
#include "platform/Inspector.h"
#include "platform/SingleInstance.h"

using com::tamuri::ads::RewardedVideoLoaded;

AdMobController::AdMobController(std::unique_ptr<AdsController> adsController)
    : _adsController(std::move(adsController)) {
  platform::ClaimInstance(Instance, this, "AdMobController");
}

AdMobController::~AdMobController() {
  platform::Inspector::Unregister(this);
  // Cleared so that nothing reaches a destroyed facade after the scene is gone.
  if (Instance == this) Instance = nullptr;
}

bool AdMobController::isRewardedAdsReady() const {
  return _adsController && _adsController->IsRewardedVideoReady();
}

void AdMobController::ShowVideoAds(std::function<void(bool)> callback) {
  if (!_adsController) return;
  _adsController->ShowInterstitial([callback = std::move(callback)] {
    if (callback) callback(true);
  });
}

void AdMobController::ShowRewardedAds(std::function<void(bool)> callback) {
  if (!_adsController) return;
  _adsController->ShowRewardedVideo([callback = std::move(callback)] {
    if (callback) callback(true);
  });
}

void AdMobController::RequestGoogleRewardedAds() {
  if (_adsController) _adsController->RequestRewardedVideo();
}

void AdMobController::RequestBanner() {
  if (_adsController) _adsController->RequestBanner();
}

void AdMobController::RequestInterstitial() {
  if (_adsController) _adsController->RequestInterstitial();
}

void AdMobController::AdsControllerOnOnRewardedVideoLoaded() {
  EventManager::VideoAdsReadyToPlayMethod();
}

void AdMobController::AdsControllerOnFullScreenAdClosed() {
  // While an ad is on screen no video can be shown, so the screens saw none; a video held
  // all along is ready again once the ad closes, and no load will announce it.
  if (isRewardedAdsReady()) EventManager::VideoAdsReadyToPlayMethod();
}

void AdMobController::Awake() {
  platform::Inspector::Register(this, [this](nlohmann::json& state) {
    state["rewardedReady"] = isRewardedAdsReady();
    state["interstitialLoaded"] =
        _adsController != nullptr && _adsController->_interstitial != nullptr;
  });
}

void AdMobController::OnEnable() {
  if (!_adsController) return;
  _adsController->OnRewardedVideoLoaded.Subscribe(
      RewardedVideoLoaded::Bind<&AdMobController::AdsControllerOnOnRewardedVideoLoaded>(this));
  _adsController->OnFullScreenAdClosed.Subscribe(
      RewardedVideoLoaded::Bind<&AdMobController::AdsControllerOnFullScreenAdClosed>(this));
}

void AdMobController::OnDisable() {
  if (!_adsController) return;
  _adsController->OnRewardedVideoLoaded.Remove(
      RewardedVideoLoaded::Bind<&AdMobController::AdsControllerOnOnRewardedVideoLoaded>(this));
  _adsController->OnFullScreenAdClosed.Remove(
      RewardedVideoLoaded::Bind<&AdMobController::AdsControllerOnFullScreenAdClosed>(this));
}

void AdMobController::Start() {
  currentActiveProvider = AdsProvider::GoogleMobileAds;
  if (!_adsController) return;
  // The requests go out at once, without waiting for the service to finish initialising.
  _adsController->Init();
  _adsController->RequestBanner();
  _adsController->RequestInterstitial();
  _adsController->RequestRewardedVideo();
}
