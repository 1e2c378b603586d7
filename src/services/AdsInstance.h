/*
 * Outlines an interface for an ad network, with one load and one show call per ad format, and
 * pairs it with a small observable boolean. The readiness flags are public, so game code can
 * subscribe to them directly while an implementation sets them.
 */
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// A boolean whose subscribers are told of each change.
class ObservableFlag {
 public:
  bool Value() const { return _value; }
  // Setting the present value again tells nobody. The new value is stored first, so a subscriber
  // reading Value() sees it, and the list is copied so that a subscriber may call Subscribe
  // without disturbing the loop.
  void Set(bool value) {
    if (value == _value) return;
    _value = value;
    const auto subscribers = _subscribers;
    for (const auto& subscriber : subscribers) subscriber(value);
  }
  // The subscriber isn't called with the current value and can't be removed, so whatever it
  // captures must stay usable for as long as the flag can change.
  void Subscribe(std::function<void(bool)> subscriber) {
    _subscribers.push_back(std::move(subscriber));
  }
  explicit operator bool() const { return _value; }

 private:
  bool _value{false};
  std::vector<std::function<void(bool)>> _subscribers;
};

// The shape a further ad network would take. The running game creates none.
class AdsInstance {
 public:
  using ShowCallback = std::function<void(bool)>;  // false: nothing was shown

  explicit AdsInstance(std::string adsToken) : AdsToken(std::move(adsToken)) {}
  virtual ~AdsInstance() = default;

  std::string AdsToken;
  ObservableFlag IsInterstitialAdsReady;
  ObservableFlag IsInterstitialVideoAdsReady;
  ObservableFlag IsRewardedVideoAdsReady;

  virtual void LoadAds() = 0;
  virtual void LoadBanner() = 0;
  virtual void LoadInterstitialAds() = 0;
  virtual void LoadInterstitialVideoAds() = 0;
  virtual void LoadRewardedAds() = 0;
  virtual void ShowBanner(ShowCallback callback) = 0;
  virtual void ShowInterstitialAds(ShowCallback callback) = 0;
  virtual void ShowInterstitialVideoAds(ShowCallback callback) = 0;
  virtual void ShowRewardedAds(ShowCallback callback) = 0;
};
