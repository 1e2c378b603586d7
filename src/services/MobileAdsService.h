#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The mobile-ads service as the ad adapter sees it: initialisation, request configuration, a
// banner, and full-screen interstitial and rewarded ads with their close, failure and reward
// callbacks. Every callback arrives on the main thread. The house-ads stand-in
// (HouseAdsService) implements it on a desktop; tests use scripted doubles.
namespace mobileads {

// A request for one load. The game sends default requests: no targeting, keywords or extras.
struct AdRequest {};

struct AdError {
  std::string message;
};

// What the service tells about a served ad; only its text form is used (logged).
struct ResponseInfo {
  std::string text;
};

struct RequestConfiguration {
  std::vector<std::string> testDeviceIds;
};

// Size in density-independent pixels.
struct AdSize {
  int width{320};
  int height{50};
  static constexpr AdSize Banner() { return {320, 50}; }
  friend bool operator==(const AdSize&, const AdSize&) = default;
};

enum class AdPosition { Bottom, Top };

// The status handed to the initialisation completion; the game ignores it.
struct InitializationStatus {
  bool ready{true};
};

// The reward a rewarded ad grants; type and amount are ignored by the game.
struct Reward {
  std::string type;
  double amount{0.0};
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  // Starts fetching; the service displays the banner once it has loaded.
  virtual void LoadAd(const AdRequest& request) = 0;
  // Takes the banner off the screen.
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
};

// Handlers attached to one full-screen ad. Attached handlers stay until the ad is gone, and
// every one of them runs on each event, in the order they were attached.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;
  // True only when showing now will work.
  virtual bool CanShowAd() const = 0;
  virtual void Destroy() = 0;
  // Response information of the served ad, or none.
  virtual std::optional<ResponseInfo> GetResponseInfo() const = 0;

  // Runs once after the player has dismissed the ad.
  void OnAdFullScreenContentClosed(std::function<void()> handler) {
    _closedHandlers.push_back(std::move(handler));
  }
  // Runs when presenting the ad failed.
  void OnAdFullScreenContentFailed(std::function<void(const AdError&)> handler) {
    _failedHandlers.push_back(std::move(handler));
  }
  std::size_t ClosedHandlerCount() const { return _closedHandlers.size(); }
  std::size_t FailedHandlerCount() const { return _failedHandlers.size(); }

 protected:
  // For implementations: call every attached handler. A handler may drop the last reference
  // to the ad or attach more handlers; the ad lives and the list stays fixed until the end.
  void NotifyClosed() {
    auto keepAlive = shared_from_this();
    const auto handlers = _closedHandlers;
    for (const auto& handler : handlers) handler();
  }
  void NotifyFailed(const AdError& error) {
    auto keepAlive = shared_from_this();
    const auto handlers = _failedHandlers;
    for (const auto& handler : handlers) handler(error);
  }

 private:
  std::vector<std::function<void()>> _closedHandlers;
  std::vector<std::function<void(const AdError&)>> _failedHandlers;
};

class InterstitialAd : public FullScreenAd {
 public:
  // Displays the full-screen ad.
  virtual void Show() = 0;
};

class RewardedAd : public FullScreenAd {
 public:
  // Plays the video; `onReward` runs while it plays once the player has earned the reward,
  // before the closed handlers.
  virtual void Show(std::function<void(const Reward&)> onReward) = 0;
};

template <class Ad>
using LoadCompletion = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

class MobileAdsService {
 public:
  virtual ~MobileAdsService() = default;
  // Starts the service; `completion` runs once when initialisation has finished.
  virtual void Initialize(std::function<void(const InitializationStatus&)> completion) = 0;
  // Later requests follow this configuration (test devices are served test ads).
  virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
  // A banner for `adUnitId`; shown by the service once loaded.
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                                   AdPosition position) = 0;
  // Loads one interstitial; `completion` runs once, with an ad and no error on success.
  virtual void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                LoadCompletion<InterstitialAd> completion) = 0;
  // Loads one rewarded ad; as for interstitials.
  virtual void LoadRewarded(const std::string& adUnitId, const AdRequest& request,
                            LoadCompletion<RewardedAd> completion) = 0;
};

}  // namespace mobileads
