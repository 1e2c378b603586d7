/*
 * Fills the ads interface for a network whose loaders request nothing: the banner calls log a
 * debug line and the other loaders are empty. A show call made while its ready flag is unset
 * reports false to its callback, if there is one, and runs LoadAds again.
 */
#include "services/YouAppiInstance.h"

#include <utility>

#include "platform/Log.h"

YouAppiInstance::YouAppiInstance(std::string adsToken, std::string adsId)
    : AdsInstance(std::move(adsToken)), adsID(std::move(adsId)) {}

void YouAppiInstance::LoadAds() {
  LoadBanner();
  LoadInterstitialAds();
  LoadInterstitialVideoAds();
  LoadRewardedAds();
}

void YouAppiInstance::LoadBanner() { platform::Log::Debug("YouAppi doesnt have Banner Ads"); }
void YouAppiInstance::LoadInterstitialAds() {}
void YouAppiInstance::LoadInterstitialVideoAds() {}
void YouAppiInstance::LoadRewardedAds() {}

void YouAppiInstance::ShowBanner(ShowCallback) {
  platform::Log::Debug("YouAppi doesnt have Banner Ads");
}

void YouAppiInstance::ShowInterstitialAds(ShowCallback callback) {
  if (IsInterstitialAdsReady.Value()) return;
  if (callback) callback(false);
  // LoadAds begins with the banner, so this reload also writes the banner log line.
  LoadAds();
}

void YouAppiInstance::ShowInterstitialVideoAds(ShowCallback callback) {
  if (IsInterstitialVideoAdsReady.Value()) return;
  LoadAds();
  if (callback) callback(false);
}

void YouAppiInstance::ShowRewardedAds(ShowCallback callback) {
  if (IsRewardedVideoAdsReady.Value()) return;
  LoadAds();
  if (callback) callback(false);
}
