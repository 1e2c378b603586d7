/*
 * Assembles advertising for a scene. BuildAds creates the service and the adapter, fills in the ad
 * identifiers from settings, and hands the adapter to a new AdMobController, which it also links
 * to the game controller. BuildAdsOverlay later finds that facade through
 * AdMobController::Instance and adds the house-ads overlay, so it has to run after BuildAds;
 * called earlier, it finds no facade and builds nothing.
 */
#include <memory>
#include <string>

#include "core/GameController.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "services/AdMobController.h"
#include "services/HouseAdsOverlay.h"
#include "services/HouseAdsService.h"
#include "services/ServicesScene.h"

namespace {
using com::tamuri::ads::AdsController;
using com::tamuri::ads::AdsSetting;

// Read only in CreateService, when the ads are built; a later change does not swap a running
// service.
const platform::ConfigSetting kAdsService{
    "ads.service", platform::SettingType::Text, "house",
    "mobile-ads service in use: \"house\" serves the game's own house ads"};

const platform::ConfigSetting kAndroidAppId{"ads.android.appId", platform::SettingType::Text, "",
                                            "ad service application id (Android)"};
const platform::ConfigSetting kAndroidBannerId{"ads.android.bannerId", platform::SettingType::Text,
                                               "", "banner ad unit id (Android)"};
const platform::ConfigSetting kAndroidInterstitialId{"ads.android.interstitialId",
                                                     platform::SettingType::Text, "",
                                                     "interstitial ad unit id (Android)"};
const platform::ConfigSetting kAndroidRewardedId{"ads.android.rewardedId",
                                                 platform::SettingType::Text, "",
                                                 "rewarded video ad unit id (Android)"};
const platform::ConfigSetting kIosAppId{"ads.ios.appId", platform::SettingType::Text, "",
                                        "ad service application id (iOS)"};
const platform::ConfigSetting kIosBannerId{"ads.ios.bannerId", platform::SettingType::Text, "",
                                           "banner ad unit id (iOS)"};
const platform::ConfigSetting kIosInterstitialId{
    "ads.ios.interstitialId", platform::SettingType::Text, "", "interstitial ad unit id (iOS)"};
const platform::ConfigSetting kIosRewardedId{"ads.ios.rewardedId", platform::SettingType::Text, "",
                                             "rewarded video ad unit id (iOS)"};

// All four parameters have the same type, so a swapped pair still compiles and would request one
// kind of ad with another's id. Keep the order app, banner, interstitial, rewarded.
AdsSetting Identifiers(const platform::ConfigSetting& app, const platform::ConfigSetting& banner,
                       const platform::ConfigSetting& interstitial,
                       const platform::ConfigSetting& rewarded) {
  return AdsSetting{app.Text(), banner.Text(), interstitial.Text(), rewarded.Text()};
}

std::shared_ptr<mobileads::MobileAdsService> CreateService() {
  const std::string chosen = kAdsService.Text();
  // An unknown name is logged but is not fatal: the house service is returned for it too, so the
  // caller does not get a null pointer.
  if (chosen != "house") {
    // No other service is linked into a desktop build; the house ads keep the flow going.
    platform::Log::Error("ads: unknown service '" + chosen + "' in ads.service; using house ads");
  }
  return std::make_shared<mobileads::HouseAdsService>();
}
}  // namespace

void BuildAds(platform::Engine& engine, platform::GameObject*) {
  auto adapter = std::make_unique<AdsController>(CreateService());
  // Set before the adapter is moved into the facade, whose Start calls Init; Init copies the
  // Android identifiers for the requests, so values stored after that would not reach them.
  adapter->_androidAdsId =
      Identifiers(kAndroidAppId, kAndroidBannerId, kAndroidInterstitialId, kAndroidRewardedId);
  adapter->_iosAdsId = Identifiers(kIosAppId, kIosBannerId, kIosInterstitialId, kIosRewardedId);
  auto* facade =
      engine.CreateObject("AdMobController")->AddComponent<AdMobController>(std::move(adapter));
  // The game controller must already exist here, because the link is made only once. Without it
  // the ads are still built, but the controller has no facade to refresh interstitials through.
  if (GameController::Instance != nullptr) {
    GameController::Instance->_AdMobController = facade;
  } else {
    platform::Log::Error("ads: no game controller in the scene; interstitials are not refreshed");
  }
}

void BuildAdsOverlay(platform::Engine& engine, platform::GameObject* canvas) {
  auto* facade = AdMobController::Instance;
  if (facade == nullptr || !facade->_adsController) return;
  // The cast shares ownership of the very service the adapter sends its requests to, so the
  // overlay works with the same ads rather than with a second instance.
  auto house =
      std::dynamic_pointer_cast<mobileads::HouseAdsService>(facade->_adsController->Service());
  // Another service draws its own ads.
  if (!house) return;
  HouseAdsOverlay::Build(engine, canvas, std::move(house));
}
