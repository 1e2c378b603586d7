/*
 * Simulates ad loading and showing without a network. Load requests are put on the engine's clock
 * through After, and only when the wait ends does DecideFill settle whether the caller gets an ad
 * or an error. A filled banner goes straight to the presenter, while a full-screen ad is handed to
 * the caller and reaches the presenter when Show passes the checks in BeginShow. Banners,
 * full-screen ads and waiting routines share one weak token, which the service's destructor
 * clears, so late work finds no service and stops.
 */
#include "services/HouseAdsService.h"

#include <algorithm>
#include <utility>

#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace mobileads {
namespace {
const platform::ConfigSetting kFill{"ads.house.fill", platform::SettingType::Number, "1",
                                    "house ads: probability (0 to 1) that a load is served"};
const platform::ConfigSetting kLoadDelay{
    "ads.house.loadDelaySeconds", "1",
    "house ads: game seconds a load takes before it completes (0 to 60)", 0.0, 60.0};
const platform::ConfigSetting kFailToLoad{"ads.house.failToLoad", platform::SettingType::Boolean,
                                          "false", "house ads: every load fails with an error"};
const platform::ConfigSetting kFailToShow{"ads.house.failToShow", platform::SettingType::Boolean,
                                          "false", "house ads: presenting a full-screen ad fails"};

// The service counts as gone in two cases: the token itself is freed, or it still exists but the
// destructor has set the pointer inside it to null. The result is meant for immediate use; keeping
// it across a wait would bypass this check.
HouseAdsService* Live(const std::weak_ptr<HouseAdsService*>& token) {
  auto self = token.lock();
  return self ? *self : nullptr;
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references would dangle after the first wait. The token is checked after the wait, not before,
// since the service may be destroyed in between.
platform::Routine RunAfter(double seconds, std::weak_ptr<HouseAdsService*> token,
                           std::function<void()> action) {
  if (seconds > 0.0) {
    co_await platform::WaitForSeconds(static_cast<float>(seconds));
  } else {
    // Even a zero delay waits for a frame, so the action does not run inside the call that
    // scheduled it.
    co_await platform::NextFrame();
  }
  if (Live(token) != nullptr) action();
}

std::string UnitText(const std::string& adUnitId) {
  return adUnitId.empty() ? std::string("(no unit id)") : adUnitId;
}
}  // namespace

// The ads keep only a weak link to the service: a presentation or a late close after the
// service is gone does nothing.
class HouseBanner : public BannerView, public std::enable_shared_from_this<HouseBanner> {
 public:
  HouseBanner(std::weak_ptr<HouseAdsService*> service, std::string adUnitId)
      : _service(std::move(service)), _adUnitId(std::move(adUnitId)) {}

  // Each call takes a new number, and only the newest may show the banner. With two quick calls
  // the first holds 1 and the second 2; when the first wait ends, 1 no longer equals 2 and it
  // stops. The number also matters after Hide followed by LoadAd: the hidden flag is cleared
  // again, but the older load stays cancelled.
  void LoadAd(const AdRequest&) override {
    auto* service = Live(_service);
    if (service == nullptr || _destroyed) return;
    _hidden = false;
    const uint64_t load = ++_loads;
    // A banner that nobody holds any more, or a load superseded by a later one, shows nothing.
    std::weak_ptr<HouseBanner> banner = weak_from_this();
    service->After(HouseAdsService::LoadDelaySeconds(), [banner, load] {
      auto self = banner.lock();
      if (!self || self->_destroyed || self->_hidden || load != self->_loads) return;
      // Not tested for null, because RunAfter runs this action only after finding the service
      // alive.
      auto* live = Live(self->_service);
      std::string error;
      if (!live->DecideFill(&error)) {
        platform::Log::Debug("house ads: banner " + UnitText(self->_adUnitId) +
                             " not loaded: " + error);
        // A load without fill changes nothing on screen, so a banner shown by an earlier load
        // stays.
        return;
      }
      platform::Log::Debug("house ads: banner " + UnitText(self->_adUnitId) + " loaded");
      SetShown(*live, true);
    });
  }
  // Also cancels a load still waiting, which sees the flag when its delay ends. A later LoadAd
  // clears the flag.
  void Hide() override {
    _hidden = true;
    if (auto* service = Live(_service)) SetShown(*service, false);
  }
  // Unlike Hide this is final: LoadAd returns at once afterwards.
  void Destroy() override {
    Hide();
    _destroyed = true;
  }

 private:
  // The flag lives in the service, not in the banner, so the latest call from any banner decides.
  // It is stored even without a presenter, and SetPresenter passes it on later.
  static void SetShown(HouseAdsService& service, bool shown) {
    service._bannerShown = shown;
    if (service._presenter) service._presenter->SetBannerVisible(shown);
  }

  std::weak_ptr<HouseAdsService*> _service;
  std::string _adUnitId;
  uint64_t _loads{0};
  bool _hidden{false};
  bool _destroyed{false};
};

namespace {
// Shared part of both full-screen ads; Base supplies shared_from_this and the notifications.
// Objects must be owned by a shared_ptr, as the load functions create them, because the callbacks
// take shared ownership.
template <class Base>
class HouseFullScreenAd : public Base {
 public:
  HouseFullScreenAd(std::weak_ptr<HouseAdsService*> service, std::string adUnitId, std::string kind)
      : _service(std::move(service)), _adUnitId(std::move(adUnitId)), _kind(std::move(kind)) {}

  // Does not look at ads.house.failToShow, so an ad can answer true here and still fail in Show.
  bool CanShowAd() const override {
    auto* service = Live(_service);
    return service != nullptr && !_destroyed && !_shown && service->Presenter() != nullptr &&
           !service->Presenter()->IsPresenting();
  }
  void Destroy() override { _destroyed = true; }
  std::optional<ResponseInfo> GetResponseInfo() const override {
    return ResponseInfo{"house ad '" + _kind + "' for unit " + UnitText(_adUnitId)};
  }

 protected:
  // Starts the presentation, or reports why it cannot happen; the failure reaches the
  // failed handlers in the next frame, as a real service would report it.
  HouseAdsPresenter* BeginShow() {
    // With the service gone there is nothing to schedule a report on, so the caller gets null and
    // no failed handler runs.
    auto* service = Live(_service);
    if (service == nullptr) return nullptr;
    std::string reason;
    // The first matching reason wins. The null check on the presenter has to come before the
    // IsPresenting call.
    if (_destroyed) {
      reason = "the ad was destroyed";
    } else if (_shown) {
      reason = "the ad was already shown";
    } else if (service->Presenter() == nullptr) {
      reason = "nothing presents house ads";
    } else if (service->Presenter()->IsPresenting()) {
      reason = "another ad is on screen";
    } else if (HouseAdsService::FailToShow()) {
      reason = "showing is set to fail (ads.house.failToShow)";
    }
    if (reason.empty()) {
      // Set only on success, so an ad refused because another was on screen can be tried again
      // later.
      _shown = true;
      return service->Presenter();
    }
    platform::Log::Debug("house ads: " + _kind + " not shown: " + reason);
    // The scheduled action owns the ad, which keeps it alive until the failure is reported even if
    // the caller drops it.
    auto self = std::static_pointer_cast<HouseFullScreenAd>(this->shared_from_this());
    service->After(0.0, [self, reason] { self->NotifyFailed(AdError{reason}); });
    return nullptr;
  }
  // The returned callback owns the ad, so it lives at least as long as the presenter keeps the
  // callback.
  std::function<void()> ClosedNotifier() {
    auto self = std::static_pointer_cast<HouseFullScreenAd>(this->shared_from_this());
    return [self] { self->NotifyClosed(); };
  }

 private:
  std::weak_ptr<HouseAdsService*> _service;
  std::string _adUnitId;
  std::string _kind;
  bool _destroyed{false};
  bool _shown{false};  // a house ad is shown once, like the service's ads
};

class HouseInterstitial : public HouseFullScreenAd<InterstitialAd> {
 public:
  using HouseFullScreenAd::HouseFullScreenAd;
  void Show() override {
    if (auto* presenter = BeginShow()) presenter->PresentInterstitial(ClosedNotifier());
  }
};

class HouseRewarded : public HouseFullScreenAd<RewardedAd> {
 public:
  using HouseFullScreenAd::HouseFullScreenAd;
  // When BeginShow refuses, the reward callback is dropped unused. Otherwise reward and close are
  // separate callbacks, so closing alone grants nothing.
  void Show(std::function<void(const Reward&)> onReward) override {
    auto* presenter = BeginShow();
    if (presenter == nullptr) return;
    presenter->PresentRewarded(
        [onReward = std::move(onReward)] {
          if (onReward) onReward(Reward{"Bantuan", 1.0});
        },
        ClosedNotifier());
  }
};

// The delay is read when the load is requested, but fill and failToLoad when it completes, so a
// change during the wait still counts. The completion gets either an ad or an error, and `make`
// runs only for a served load.
template <class Ad>
void Load(HouseAdsService& service, const std::string& adUnitId, const std::string& kind,
          LoadCompletion<Ad> completion, std::function<std::shared_ptr<Ad>()> make) {
  // The pending load runs only while the service lives, so it may refer to it.
  service.After(
      HouseAdsService::LoadDelaySeconds(),
      [&service, adUnitId, kind, completion = std::move(completion), make = std::move(make)] {
        std::string error;
        if (!service.DecideFill(&error)) {
          platform::Log::Debug("house ads: " + kind + " " + UnitText(adUnitId) +
                               " not loaded: " + error);
          if (completion) completion(nullptr, AdError{error});
          return;
        }
        if (completion) completion(make(), std::nullopt);
      });
}
}  // namespace

HouseAdsService::HouseAdsService() : _self(std::make_shared<HouseAdsService*>(this)) {}

// Runs before the members are destroyed, so anyone still holding the token reads null rather than
// a dying service.
HouseAdsService::~HouseAdsService() { *_self = nullptr; }

// The presenter is not owned and must be detached with null before it is destroyed.
void HouseAdsService::SetPresenter(HouseAdsPresenter* presenter) {
  _presenter = presenter;
  if (_presenter) _presenter->SetBannerVisible(_bannerShown);
}

void HouseAdsService::Initialize(std::function<void(const InitializationStatus&)> completion) {
  After(0.0, [this, completion = std::move(completion)] {
    // Set before the completion runs, so the callback already sees Initialized() as true.
    _initialized = true;
    platform::Log::Debug("house ads: initialised");
    if (completion) completion(InitializationStatus{});
  });
}

void HouseAdsService::SetRequestConfiguration(const RequestConfiguration& configuration) {
  _configuration = configuration;
  for (const auto& device : _configuration.testDeviceIds) {
    platform::Log::Debug("house ads: test device " + device);
  }
}

std::shared_ptr<BannerView> HouseAdsService::CreateBanner(const std::string& adUnitId, AdSize,
                                                          AdPosition) {
  // The house banner always sits at the bottom of the canvas at the standard size.
  return std::make_shared<HouseBanner>(_self, adUnitId);
}

void HouseAdsService::LoadInterstitial(const std::string& adUnitId, const AdRequest&,
                                       LoadCompletion<InterstitialAd> completion) {
  // The ad receives the weak token rather than a pointer to the service, because the caller may
  // keep the ad longer than the service lives.
  std::weak_ptr<HouseAdsService*> token = _self;
  Load<InterstitialAd>(*this, adUnitId, "interstitial", std::move(completion), [token, adUnitId] {
    return std::make_shared<HouseInterstitial>(token, adUnitId, "interstitial");
  });
}

void HouseAdsService::LoadRewarded(const std::string& adUnitId, const AdRequest&,
                                   LoadCompletion<RewardedAd> completion) {
  std::weak_ptr<HouseAdsService*> token = _self;
  Load<RewardedAd>(*this, adUnitId, "rewarded", std::move(completion), [token, adUnitId] {
    return std::make_shared<HouseRewarded>(token, adUnitId, "rewarded");
  });
}

// Without a running engine the action is discarded, so a load completion passed through here is
// then never called.
void HouseAdsService::After(double seconds, std::function<void()> action) {
  auto* engine = platform::Engine::Current();
  if (engine == nullptr) {
    platform::Log::Error("house ads: no engine runs, a pending ad event is dropped");
    return;
  }
  engine->StartRoutine(nullptr, RunAfter(seconds, _self, std::move(action)), "houseAds");
}

// `error` must not be null and is written only on refusal. failToLoad wins over any fill value.
// With fill 0.3, a draw of 0.25 is served and a draw of 0.3 is not; a fill of 1.7 is clamped to 1
// and is served without a draw.
bool HouseAdsService::DecideFill(std::string* error) const {
  if (kFailToLoad.Boolean()) {
    *error = "loading is set to fail (ads.house.failToLoad)";
    return false;
  }
  const double fill = std::clamp(kFill.Number(), 0.0, 1.0);
  // Certain outcomes draw nothing, so the game's random sequence stays as it was.
  const bool served = fill >= 1.0   ? true
                      : fill <= 0.0 ? false
                                    : static_cast<double>(platform::Random::Value()) < fill;
  if (!served) *error = "No fill.";
  return served;
}

bool HouseAdsService::FailToShow() { return kFailToShow.Boolean(); }

// A negative setting becomes 0, which RunAfter turns into a wait of one frame.
double HouseAdsService::LoadDelaySeconds() { return std::max(0.0, kLoadDelay.Number()); }

}  // namespace mobileads
