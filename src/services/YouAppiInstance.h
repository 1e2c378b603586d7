#pragma once

#include <string>

#include "services/AdsInstance.h"

// A network without banners that shows nothing itself: shows report false and reload.
class YouAppiInstance : public AdsInstance {
 public:
  YouAppiInstance(std::string adsToken, std::string adsId);

  std::string adsID;

  void LoadAds() override;
  void LoadBanner() override;
  void LoadInterstitialAds() override;
  void LoadInterstitialVideoAds() override;
  void LoadRewardedAds() override;
  void ShowBanner(ShowCallback callback) override;
  void ShowInterstitialAds(ShowCallback callback) override;
  void ShowInterstitialVideoAds(ShowCallback callback) override;
  void ShowRewardedAds(ShowCallback callback) override;
};
