#pragma once

#include <functional>
#include <memory>

#include "core/InterstitialRefresher.h"
#include "platform/Component.h"
#include "services/AdsController.h"
#include "services/AdsProvider.h"

// The one component through which the game reaches advertising: it owns the adapter, starts
// the ad service, puts up the banner, keeps an interstitial and a rewarded video loading, and
// raises onVideoAdsReadyToPlayEvent when a rewarded video has loaded.
class AdMobController : public platform::Component, public InterstitialRefresher {
 public:
  using AdsController = com::tamuri::ads::AdsController;

  // Singleton: the puzzle screen and the game state reach the facade through it; a second
  // facade while one lives is refused (platform::ClaimInstance).
  static inline AdMobController* Instance = nullptr;
  // Always Google Mobile Ads; nothing selects behaviour by it.
  static inline AdsProvider currentActiveProvider = AdsProvider::GoogleMobileAds;

  std::unique_ptr<AdsController> _adsController;

  explicit AdMobController(std::unique_ptr<AdsController> adsController = nullptr);
  ~AdMobController() override;

  // False without an adapter; otherwise whether the adapter's rewarded video can be shown.
  bool isRewardedAdsReady() const;
  // Shows the held interstitial; `callback(true)` runs after the close. Nothing held: no call.
  void ShowVideoAds(std::function<void(bool)> callback);
  // Shows the held rewarded video; `callback(true)` runs after the close, only when the reward
  // was earned. Closed early or not shown: no call.
  void ShowRewardedAds(std::function<void(bool)> callback);
  void RequestGoogleRewardedAds();
  void RequestBanner();
  void RequestInterstitial();
  // The game state's refresh: RequestInterstitial (nothing without an adapter).
  void RefreshInterstitial() override { RequestInterstitial(); }
  // Handler of the adapter's OnRewardedVideoLoaded: raises onVideoAdsReadyToPlayEvent.
  void AdsControllerOnOnRewardedVideoLoaded();
  // A full-screen ad closed: announces a rewarded video that is ready (again).
  void AdsControllerOnFullScreenAdClosed();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
};
