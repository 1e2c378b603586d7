#pragma once

#include <functional>
#include <memory>

#include "platform/Component.h"
#include "services/HouseAdsService.h"

namespace platform {
class Button;
class Engine;
class GameObject;
class Image;
class Label;
}  // namespace platform

// The house ads on screen: the banner bar at the bottom of the canvas and, over the whole
// canvas, the interstitial card (closable after 2 seconds) or the rewarded "video" (reward
// when its 5-second countdown ends). Automation state: `ad` is "none", "interstitial" or
// "rewarded".
class HouseAdsOverlay : public platform::Component, public mobileads::HouseAdsPresenter {
 public:
  static constexpr double kInterstitialClosableAfterSeconds = 2.0;
  static constexpr double kRewardedSeconds = 5.0;

  enum class Showing { None, Interstitial, Rewarded };

  // Builds the banner and the overlay under `canvas` and attaches them to `service`.
  static HouseAdsOverlay* Build(platform::Engine& engine, platform::GameObject* canvas,
                                std::shared_ptr<mobileads::HouseAdsService> service);

  // Scene references, handed over by Build.
  std::shared_ptr<mobileads::HouseAdsService> _service;
  platform::GameObject* _banner{nullptr};
  platform::GameObject* _overlay{nullptr};
  platform::Label* _title{nullptr};
  platform::Label* _body{nullptr};
  platform::Label* _countdown{nullptr};
  platform::Image* _progress{nullptr};
  platform::Button* _closeButton{nullptr};
  platform::Label* _closeLabel{nullptr};

  ~HouseAdsOverlay() override;

  Showing CurrentAd() const { return _showing; }
  // The close button's operation ("CloseAd"): ignored while an interstitial is not closable.
  void CloseAd();

  void SetBannerVisible(bool visible) override;
  bool IsPresenting() const override { return _showing != Showing::None; }
  void PresentInterstitial(std::function<void()> onClosed) override;
  void PresentRewarded(std::function<void()> onRewardEarned,
                       std::function<void()> onClosed) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  double Elapsed() const;
  void Present(Showing showing, std::function<void()> onClosed);
  void Refresh();

  Showing _showing{Showing::None};
  double _shownAt{0.0};
  bool _rewardEarned{false};
  std::function<void()> _onRewardEarned;
  std::function<void()> _onClosed;
};
