#include "services/AdsController.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "platform/Config.h"
#include "platform/Log.h"

namespace com::tamuri::ads {
namespace {
const platform::ConfigSetting kTestDeviceId{
    "ads.testDeviceId", platform::SettingType::Text, "",
    "device served test ads in development builds (32 upper-case hexadecimal digits)"};

constexpr std::size_t kTestDeviceIdLength = 32;

bool IsTestDeviceId(const std::string& id) {
  return id.size() == kTestDeviceIdLength && std::all_of(id.begin(), id.end(), [](char c) {
           return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F');
         });
}

// Shared by every handler of one show: the caller's completion and, for rewarded videos,
// whether the network reported the reward while the video played.
struct ShowRecord {
  std::weak_ptr<AdsController*> adapter;
  std::function<void()> callback;
  bool isRewarded{false};
};

AdsController* Live(const std::weak_ptr<AdsController*>& token) {
  auto self = token.lock();
  return self ? *self : nullptr;
}

std::string ResponseText(const mobileads::FullScreenAd& ad) {
  auto info = ad.GetResponseInfo();
  return info ? info->text : std::string{};
}
}  // namespace

AdsController::AdsController(std::shared_ptr<mobileads::MobileAdsService> service)
    : _service(std::move(service)), _self(std::make_shared<AdsController*>(this)) {}

AdsController::~AdsController() {
  // Pending loads and handlers left on ads must not reach a destroyed adapter.
  *_self = nullptr;
}

void AdsController::Init() {
  // The Android identifiers serve every platform.
  _currentAdsID = _androidAdsId;
  if (platform::IsDevelopmentBuild()) {
    const std::string testDevice = kTestDeviceId.Text();
    if (IsTestDeviceId(testDevice)) {
      _service->SetRequestConfiguration(mobileads::RequestConfiguration{{testDevice}});
    } else {
      platform::Log::Error(
          "ads: setting ads.testDeviceId is not 32 upper-case hexadecimal "
          "digits ('" +
          testDevice + "'); no test device configured");
    }
  }
  std::weak_ptr<AdsController*> token = _self;
  _service->Initialize([token](const mobileads::InitializationStatus&) {
    if (auto* adapter = Live(token)) adapter->RequestInterstitial();
  });
}

mobileads::AdRequest AdsController::getAdRequest() const { return mobileads::AdRequest{}; }

void AdsController::RequestBanner() {
  // The game asks once per run; a second request replaces the banner rather than stacking one.
  if (_bannerView) _bannerView->Destroy();
  _bannerView = _service->CreateBanner(_currentAdsID.BANNER_ADS_ID(), mobileads::AdSize::Banner(),
                                       mobileads::AdPosition::Bottom);
  if (!_bannerView) {
    platform::Log::Error("ads: the service created no banner");
    return;
  }
  _bannerView->LoadAd(getAdRequest());
}

void AdsController::HideBanner() {
  if (_bannerView) _bannerView->Hide();
}

void AdsController::RequestInterstitial() {
  if (_interstitial) {
    _interstitial->Destroy();
    _interstitial = nullptr;
  }
  std::weak_ptr<AdsController*> token = _self;
  _service->LoadInterstitial(
      _currentAdsID.INTERSTITIAL_ADS_ID(), getAdRequest(),
      [token](std::shared_ptr<mobileads::InterstitialAd> ad,
              std::optional<mobileads::AdError> error) {
        auto* adapter = Live(token);
        if (adapter == nullptr) {
          if (ad) ad->Destroy();
          return;
        }
        if (!ad || error) {
          platform::Log::Error("interstitial ad failed to load an ad with error : " +
                               (error ? error->message : std::string{}));
          return;
        }
        platform::Log::Debug("Interstitial ad loaded with response : " + ResponseText(*ad));
        // Two loads can be in flight (start and end of initialisation): the last one to
        // complete is held, the one it replaces is released.
        if (adapter->_interstitial && adapter->_interstitial != ad &&
            adapter->_interstitial != adapter->_interstitialOnScreen) {
          adapter->_interstitial->Destroy();
        }
        adapter->_interstitial = std::move(ad);
        adapter->OnInterstitialLoaded.Raise();
      });
}

void AdsController::ShowInterstitial(std::function<void()> callback) {
  if (!_interstitial) return;
  auto record = std::make_shared<ShowRecord>(ShowRecord{_self, std::move(callback)});
  // The next interstitial starts loading before the caller hears of the close.
  _interstitial->OnAdFullScreenContentClosed([record] {
    if (auto* adapter = Live(record->adapter)) {
      adapter->ReleaseInterstitialOnScreen();
      adapter->RequestInterstitial();
    }
    if (record->callback) record->callback();
    if (auto* adapter = Live(record->adapter)) adapter->OnFullScreenAdClosed.Raise();
  });
  _interstitial->OnAdFullScreenContentFailed([record](const mobileads::AdError& error) {
    platform::Log::Debug("ads: interstitial failed to show: " + error.message);
    if (auto* adapter = Live(record->adapter)) {
      adapter->ReleaseInterstitialOnScreen();
      adapter->RequestInterstitial();
    }
  });
  // The handlers stay on a refused ad and run with those of a later successful show.
  if (_interstitial->CanShowAd()) {
    _interstitialOnScreen = _interstitial;
    _interstitial->Show();
  }
}

void AdsController::RequestRewardedVideo() {
  if (_rewardBasedVideo) {
    _rewardBasedVideo->Destroy();
    _rewardBasedVideo = nullptr;
  }
  std::weak_ptr<AdsController*> token = _self;
  _service->LoadRewarded(
      _currentAdsID.REWARDED_ADS_ID(), getAdRequest(),
      [token](std::shared_ptr<mobileads::RewardedAd> ad, std::optional<mobileads::AdError> error) {
        auto* adapter = Live(token);
        if (adapter == nullptr) {
          if (ad) ad->Destroy();
          return;
        }
        if (!ad || error) {
          platform::Log::Error("Rewarded ad failed to load an ad with error : " +
                               (error ? error->message : std::string{}));
          return;
        }
        platform::Log::Debug("Rewarded ad loaded with response : " + ResponseText(*ad));
        if (adapter->_rewardBasedVideo && adapter->_rewardBasedVideo != ad &&
            adapter->_rewardBasedVideo != adapter->_rewardedOnScreen) {
          adapter->_rewardBasedVideo->Destroy();
        }
        adapter->_rewardBasedVideo = std::move(ad);
        adapter->OnRewardedVideoLoaded.Raise();
      });
}

void AdsController::ShowRewardedVideo(std::function<void()> callback) {
  if (!_rewardBasedVideo) return;
  auto record = std::make_shared<ShowRecord>(ShowRecord{_self, std::move(callback)});
  // The caller hears of the reward before the next video starts loading.
  _rewardBasedVideo->OnAdFullScreenContentClosed([record] {
    if (record->isRewarded && record->callback) record->callback();
    if (auto* adapter = Live(record->adapter)) {
      adapter->ReleaseRewardedOnScreen();
      adapter->RequestRewardedVideo();
      adapter->OnFullScreenAdClosed.Raise();
    }
  });
  if (_rewardBasedVideo->CanShowAd()) {
    _rewardedOnScreen = _rewardBasedVideo;
    _rewardBasedVideo->Show([record](const mobileads::Reward&) { record->isRewarded = true; });
  }
}

void AdsController::ReleaseInterstitialOnScreen() {
  // Destroyed here only when a later load took its place; otherwise the request that follows
  // the close destroys it as the held ad.
  if (_interstitialOnScreen && _interstitialOnScreen != _interstitial)
    _interstitialOnScreen->Destroy();
  _interstitialOnScreen = nullptr;
}

void AdsController::ReleaseRewardedOnScreen() {
  if (_rewardedOnScreen && _rewardedOnScreen != _rewardBasedVideo) _rewardedOnScreen->Destroy();
  _rewardedOnScreen = nullptr;
}

bool AdsController::IsRewardedVideoReady() const {
  return _rewardBasedVideo && _rewardBasedVideo->CanShowAd();
}

}  // namespace com::tamuri::ads
