#pragma once

#include <functional>
#include <memory>

#include "platform/Event.h"
#include "services/AdsSetting.h"
#include "services/MobileAdsService.h"

namespace com::tamuri::ads {

using InterstitialLoaded = platform::EventHandler<>;
using RewardedVideoLoaded = platform::EventHandler<>;

// The game's only contact with the mobile-ads service: initialises it, creates the bottom
// banner and keeps at most one loaded interstitial and one loaded rewarded video, reloading
// each after it has been shown. Owned and driven by the ads facade (AdMobController).
class AdsController {
 public:
  explicit AdsController(std::shared_ptr<mobileads::MobileAdsService> service);
  AdsController(const AdsController&) = delete;
  AdsController& operator=(const AdsController&) = delete;
  ~AdsController();

  AdsSetting _androidAdsId;
  AdsSetting _iosAdsId;  // kept with the scene; no request reads it
  AdsSetting _currentAdsID;

  std::shared_ptr<mobileads::BannerView> _bannerView;
  std::shared_ptr<mobileads::InterstitialAd> _interstitial;
  std::shared_ptr<mobileads::RewardedAd> _rewardBasedVideo;
  // The ads on screen until they close. A load that completes meanwhile replaces the held ad
  // but must not destroy one the player is watching; it is released when it closes.
  std::shared_ptr<mobileads::InterstitialAd> _interstitialOnScreen;
  std::shared_ptr<mobileads::RewardedAd> _rewardedOnScreen;

  // Raised when an interstitial / a rewarded video has loaded. Subscribing replaces the list
  // with compare-and-swap, so it is safe from any thread.
  platform::Event<> OnInterstitialLoaded;
  platform::Event<> OnRewardedVideoLoaded;
  // Raised after a full-screen ad (interstitial or rewarded video) has closed, once the next
  // one has started loading: a video held all along can be offered again.
  platform::Event<> OnFullScreenAdClosed;

  // Chooses the Android identifiers, configures the test device in development builds and
  // initialises the service; the end of initialisation requests one more interstitial.
  void Init();
  // A fresh default request; every load uses a new one.
  mobileads::AdRequest getAdRequest() const;
  // Creates the standard banner at the bottom of the screen and loads it.
  void RequestBanner();
  void HideBanner();
  // Discards the held interstitial and starts loading a new one; nothing is shown.
  void RequestInterstitial();
  // Shows the held interstitial; `callback` (may be empty) runs after it is closed, once the
  // next one has started loading. With nothing held nothing happens.
  void ShowInterstitial(std::function<void()> callback);
  // Discards the held rewarded video and starts loading a new one.
  void RequestRewardedVideo();
  // Shows the held rewarded video; `callback` (may be empty) runs after the close, before the
  // next load starts, and only if the reward was earned. With nothing held nothing happens.
  void ShowRewardedVideo(std::function<void()> callback);
  // False with no rewarded video held; otherwise whether the service can show it now.
  bool IsRewardedVideoReady() const;

  const std::shared_ptr<mobileads::MobileAdsService>& Service() const { return _service; }

 private:
  // After an ad on screen closed or failed: destroys it when a later load replaced it.
  void ReleaseInterstitialOnScreen();
  void ReleaseRewardedOnScreen();

  std::shared_ptr<mobileads::MobileAdsService> _service;
  // Handlers left on ads and pending loads reach the adapter through this token, so a
  // callback that arrives after the adapter is gone does nothing.
  std::shared_ptr<AdsController*> _self;
};

}  // namespace com::tamuri::ads
