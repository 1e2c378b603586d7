/*
 * Stands in for the mobile-ads network so that tests control when things happen. Requests are
 * written to a journal and their completions queued; a test later picks a queued completion and
 * delivers it with a fake ad, an error, or both. The fake ads write their shows to the same
 * journal, which gives one ordered record across service and ads. They hold a plain pointer to
 * that journal, so the service has to outlive any use of them.
 */
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/Log.h"
#include "services/MobileAdsService.h"
#include "support/LogCapture.h"

// A scripted mobile-ads service: it records every call in a journal and delivers load and
// initialisation completions only when the test says so.
namespace adstest {

using Journal = std::vector<std::string>;

// An interstitial whose answers are set by the test through public fields and whose events the
// test raises itself.
class FakeInterstitial : public mobileads::InterstitialAd {
 public:
  FakeInterstitial(Journal* journal, int serial) : serial(serial), _journal(journal) {}
  int serial;
  // Lets a test refuse a show while the ad is still alive; a destroyed ad is refused whatever this
  // says.
  bool canShow{true};
  bool destroyed{false};
  int shows{0};
  std::optional<mobileads::ResponseInfo> response;

  bool CanShowAd() const override { return canShow && !destroyed; }
  // Does not consult CanShowAd, so a caller that skips the check is exposed by the count and the
  // journal entry.
  void Show() override {
    ++shows;
    _journal->push_back("showInterstitial " + std::to_string(serial));
  }
  // Raises a flag and writes nothing to the journal, so expected journals do not mention
  // interstitials or rewarded videos being destroyed.
  void Destroy() override { destroyed = true; }
  std::optional<mobileads::ResponseInfo> GetResponseInfo() const override { return response; }

  // The player dismisses the ad / presenting it failed.
  void Close() { NotifyClosed(); }
  void Fail(const std::string& message) { NotifyFailed(mobileads::AdError{message}); }

 private:
  Journal* _journal;
};

// Like the interstitial fake, but the reward and the close are separate events, so a test can
// close the video with or without a reward.
class FakeRewarded : public mobileads::RewardedAd {
 public:
  FakeRewarded(Journal* journal, int serial) : serial(serial), _journal(journal) {}
  int serial;
  bool canShow{true};
  bool destroyed{false};
  int shows{0};
  std::optional<mobileads::ResponseInfo> response;

  bool CanShowAd() const override { return canShow && !destroyed; }
  void Show(std::function<void(const mobileads::Reward&)> onReward) override {
    ++shows;
    // Kept rather than called, so that the reward arrives when the test calls Earn. A later show
    // replaces it.
    _onReward = std::move(onReward);
    _journal->push_back("showRewarded " + std::to_string(serial));
  }
  void Destroy() override { destroyed = true; }
  std::optional<mobileads::ResponseInfo> GetResponseInfo() const override { return response; }

  // The player has watched long enough: the network reports the reward while the video plays.
  void Earn() {
    // Earning before any show, or after a show given an empty function, does nothing.
    if (_onReward) _onReward(mobileads::Reward{"coins", 10.0});
  }
  void Close() { NotifyClosed(); }

 private:
  Journal* _journal;
  std::function<void(const mobileads::Reward&)> _onReward;
};

// Keeps no state of its own; calls to it are visible only as journal entries, including its
// destruction.
class FakeBanner : public mobileads::BannerView {
 public:
  explicit FakeBanner(Journal* journal) : _journal(journal) {}
  void LoadAd(const mobileads::AdRequest&) override { _journal->push_back("loadBanner"); }
  void Hide() override { _journal->push_back("hideBanner"); }
  void Destroy() override { _journal->push_back("destroyBanner"); }

 private:
  Journal* _journal;
};

class FakeAdsService : public mobileads::MobileAdsService {
 public:
  // One queued request. The ad type selects the completion's signature, so both formats share this
  // struct and Deliver.
  template <class Ad>
  struct PendingLoad {
    std::string adUnitId;
    mobileads::LoadCompletion<Ad> completion;
  };

  // The ads and banners created below store this member's address, so the service must stay where
  // it is while they are in use.
  Journal journal;
  std::vector<mobileads::RequestConfiguration> configurations;
  std::vector<std::function<void(const mobileads::InitializationStatus&)>> initializations;
  std::vector<PendingLoad<mobileads::InterstitialAd>> interstitialLoads;
  std::vector<PendingLoad<mobileads::RewardedAd>> rewardedLoads;
  // Size and position hold the values of the latest CreateBanner call; until then the position is
  // empty.
  mobileads::AdSize bannerSize{0, 0};
  std::optional<mobileads::AdPosition> bannerPosition;

  void Initialize(std::function<void(const mobileads::InitializationStatus&)> completion) override {
    journal.push_back("initialize");
    // The completion is queued, not run, which leaves the caller in the initialising state until
    // FinishInitialization.
    initializations.push_back(std::move(completion));
  }
  void SetRequestConfiguration(const mobileads::RequestConfiguration& configuration) override {
    journal.push_back("setRequestConfiguration");
    configurations.push_back(configuration);
  }
  std::shared_ptr<mobileads::BannerView> CreateBanner(const std::string& adUnitId,
                                                      mobileads::AdSize size,
                                                      mobileads::AdPosition position) override {
    journal.push_back("createBanner " + adUnitId);
    bannerSize = size;
    bannerPosition = position;
    return std::make_shared<FakeBanner>(&journal);
  }
  void LoadInterstitial(const std::string& adUnitId, const mobileads::AdRequest&,
                        mobileads::LoadCompletion<mobileads::InterstitialAd> completion) override {
    journal.push_back("loadInterstitial " + adUnitId);
    interstitialLoads.push_back({adUnitId, std::move(completion)});
  }
  void LoadRewarded(const std::string& adUnitId, const mobileads::AdRequest&,
                    mobileads::LoadCompletion<mobileads::RewardedAd> completion) override {
    journal.push_back("loadRewarded " + adUnitId);
    rewardedLoads.push_back({adUnitId, std::move(completion)});
  }

  void FinishInitialization() {
    // The queue is taken over before any completion runs, so one that calls Initialize again adds
    // to a fresh queue instead of growing the vector being iterated.
    auto pending = std::move(initializations);
    initializations.clear();
    for (auto& completion : pending) completion(mobileads::InitializationStatus{});
  }

  // Delivers the load at `index` (in request order among those still pending) with an ad.
  std::shared_ptr<FakeInterstitial> CompleteInterstitial(std::size_t index = 0) {
    // The counter is shared by both formats and by the Make functions. An interstitial followed by
    // a rewarded video get serials 1 and 2.
    auto ad = std::make_shared<FakeInterstitial>(&journal, ++_serial);
    ad->response = mobileads::ResponseInfo{"fake interstitial " + std::to_string(ad->serial)};
    // The completion runs inside this call, so its effects are already visible when the ad is
    // returned.
    Deliver(interstitialLoads, index, ad, std::nullopt);
    return ad;
  }
  std::shared_ptr<FakeRewarded> CompleteRewarded(std::size_t index = 0) {
    auto ad = std::make_shared<FakeRewarded>(&journal, ++_serial);
    ad->response = mobileads::ResponseInfo{"fake rewarded " + std::to_string(ad->serial)};
    Deliver(rewardedLoads, index, ad, std::nullopt);
    return ad;
  }
  // Delivers the load at `index` with whatever the test chooses (no ad, an error, or both).
  void DeliverInterstitial(std::size_t index, std::shared_ptr<mobileads::InterstitialAd> ad,
                           std::optional<mobileads::AdError> error) {
    Deliver(interstitialLoads, index, std::move(ad), std::move(error));
  }
  void DeliverRewarded(std::size_t index, std::shared_ptr<mobileads::RewardedAd> ad,
                       std::optional<mobileads::AdError> error) {
    Deliver(rewardedLoads, index, std::move(ad), std::move(error));
  }
  // Creates an ad without delivering it or giving it response information, for use with
  // DeliverInterstitial.
  std::shared_ptr<FakeInterstitial> MakeInterstitial() {
    return std::make_shared<FakeInterstitial>(&journal, ++_serial);
  }
  std::shared_ptr<FakeRewarded> MakeRewarded() {
    return std::make_shared<FakeRewarded>(&journal, ++_serial);
  }

 private:
  // Given is a separate type so that a pointer to a fake ad can be passed as it is; it converts to
  // the interface pointer when the completion is called.
  template <class Ad, class Given>
  static void Deliver(std::vector<PendingLoad<Ad>>& loads, std::size_t index, Given ad,
                      std::optional<mobileads::AdError> error) {
    // A fatal assertion returns from the function it is in and so needs a void one. The callers
    // above still return their ad after such a failure.
    ASSERT_LT(index, loads.size()) << "no such pending load";
    // The load is moved out and erased before its completion runs, because the completion may
    // request another load and so change this vector. Erasing also shifts the rest: with loads A
    // and B pending, delivering index 0 leaves B at index 0.
    auto load = std::move(loads[index]);
    loads.erase(loads.begin() + static_cast<std::ptrdiff_t>(index));
    load.completion(std::move(ad), std::move(error));
  }
  int _serial{0};
};

using LogCapture = test_support::LogCapture;

}  // namespace adstest
