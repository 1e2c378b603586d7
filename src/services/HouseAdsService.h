#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/MobileAdsService.h"

namespace mobileads {

// Puts the house ads on screen. The stand-in decides what loads and when; the presenter only
// draws, counts down and reports the reward and the close.
class HouseAdsPresenter {
 public:
  virtual ~HouseAdsPresenter() = default;
  virtual void SetBannerVisible(bool visible) = 0;
  // True while a full-screen house ad is on screen; nothing else can be shown then.
  virtual bool IsPresenting() const = 0;
  // The card promoting a riddle submission; `onClosed` runs when the player closes it.
  virtual void PresentInterstitial(std::function<void()> onClosed) = 0;
  // The rewarded "video"; `onRewardEarned` runs when its countdown ends, `onClosed` after
  // the player closes it (whether or not the reward was earned).
  virtual void PresentRewarded(std::function<void()> onRewardEarned,
                               std::function<void()> onClosed) = 0;
};

// The desktop stand-in of the mobile-ads service: serves the game's own house ads. Loads
// complete on the game clock after ads.house.loadDelaySeconds; ads.house.fill,
// ads.house.failToLoad and ads.house.failToShow steer every outcome so that each path of the
// ad layer can be played. Settings are read at each call.
class HouseAdsService : public MobileAdsService {
 public:
  HouseAdsService();
  HouseAdsService(const HouseAdsService&) = delete;
  HouseAdsService& operator=(const HouseAdsService&) = delete;
  ~HouseAdsService() override;

  // Attaches the on-screen presentation (null detaches). Without one nothing can be shown.
  void SetPresenter(HouseAdsPresenter* presenter);
  HouseAdsPresenter* Presenter() const { return _presenter; }
  const RequestConfiguration& Configuration() const { return _configuration; }
  bool Initialized() const { return _initialized; }

  void Initialize(std::function<void(const InitializationStatus&)> completion) override;
  void SetRequestConfiguration(const RequestConfiguration& configuration) override;
  std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position) override;
  void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                        LoadCompletion<InterstitialAd> completion) override;
  void LoadRewarded(const std::string& adUnitId, const AdRequest& request,
                    LoadCompletion<RewardedAd> completion) override;

  // For the house ads themselves: runs `action` on the main thread after `seconds` of game
  // time (in the next frame when `seconds` is 0), unless the service is gone by then.
  void After(double seconds, std::function<void()> action);
  // Whether one load is served, from fill and failToLoad; `error` tells why not.
  bool DecideFill(std::string* error) const;
  static bool FailToShow();
  static double LoadDelaySeconds();

 private:
  HouseAdsPresenter* _presenter{nullptr};
  RequestConfiguration _configuration;
  bool _initialized{false};
  // Whether a loaded banner is meant to be on screen, reapplied to a presenter attached later.
  bool _bannerShown{false};
  std::shared_ptr<HouseAdsService*> _self;

  friend class HouseBanner;
};

}  // namespace mobileads
