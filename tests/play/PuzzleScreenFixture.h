#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/GameContentManager.h"
#include "core/GameController.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Inspector.h"
#include "platform/Sound.h"
#include "platform/Widgets.h"
#include "play/InputTextClass.h"
#include "play/UI_GAME.h"
#include "services/AdMobController.h"
#include "services/AdsController.h"
#include "services/MobileAdsService.h"
#include "support/GameSceneFixture.h"

// A mobile-ads service that answers at once, as scripted: loads fill or fail, a rewarded video
// earns its reward or is closed early, and every show is counted.
class ScriptedAdsService : public mobileads::MobileAdsService {
 public:
  // The fill flags are read when a load is requested and earnReward when the video is shown, so
  // earnReward can still be changed after a video has loaded.
  bool fillRewarded{true};
  bool fillInterstitial{true};
  bool earnReward{true};
  int interstitialShows{0};
  int rewardedShows{0};
  int interstitialLoads{0};

  void Initialize(std::function<void(const mobileads::InitializationStatus&)> completion) override {
    if (completion) completion({});
  }
  void SetRequestConfiguration(const mobileads::RequestConfiguration&) override {}
  std::shared_ptr<mobileads::BannerView> CreateBanner(const std::string&, mobileads::AdSize,
                                                      mobileads::AdPosition) override {
    return std::make_shared<Banner>();
  }
  // The completion runs before this call returns, so whatever it relies on must be set up
  // beforehand. Unlike the one in Initialize, it is called without a test for empty.
  void LoadInterstitial(const std::string&, const mobileads::AdRequest&,
                        mobileads::LoadCompletion<mobileads::InterstitialAd> completion) override {
    // Counts requests, not fills: a load that ends in "no fill" raises it too.
    ++interstitialLoads;
    if (fillInterstitial) {
      completion(std::make_shared<Interstitial>(*this), std::nullopt);
    } else {
      completion(nullptr, mobileads::AdError{"no fill"});
    }
  }
  void LoadRewarded(const std::string&, const mobileads::AdRequest&,
                    mobileads::LoadCompletion<mobileads::RewardedAd> completion) override {
    if (fillRewarded) {
      completion(std::make_shared<Rewarded>(*this), std::nullopt);
    } else {
      completion(nullptr, mobileads::AdError{"no fill"});
    }
  }

 private:
  struct Banner : mobileads::BannerView {
    void LoadAd(const mobileads::AdRequest&) override {}
    void Hide() override {}
    void Destroy() override {}
  };
  struct Interstitial : mobileads::InterstitialAd {
    explicit Interstitial(ScriptedAdsService& owner) : service(owner) {}
    bool CanShowAd() const override { return !shown; }
    void Destroy() override {}
    std::optional<mobileads::ResponseInfo> GetResponseInfo() const override { return std::nullopt; }
    void Show() override {
      // Set before NotifyClosed, so a close handler that asks CanShowAd is already told no.
      shown = true;
      ++service.interstitialShows;
      NotifyClosed();
    }
    // A plain reference that does not keep the service alive; the service must outlive any ad that
    // is still to be shown.
    ScriptedAdsService& service;
    bool shown{false};
  };
  struct Rewarded : mobileads::RewardedAd {
    explicit Rewarded(ScriptedAdsService& owner) : service(owner) {}
    bool CanShowAd() const override { return !shown; }
    void Destroy() override {}
    std::optional<mobileads::ResponseInfo> GetResponseInfo() const override { return std::nullopt; }
    void Show(std::function<void(const mobileads::Reward&)> onReward) override {
      shown = true;
      ++service.rewardedShows;
      // The reward comes before the close, so a close handler can tell an earned video from one
      // broken off.
      if (service.earnReward && onReward) onReward({});
      NotifyClosed();
    }
    ScriptedAdsService& service;
    bool shown{false};
  };
};

// The game scene with small test tables, started, with helpers to play the puzzle screen the
// way a player does: through its buttons.
class PuzzleScreenFixture : public GameSceneFixture {
 protected:
  static constexpr uint64_t kFrameLimit = 600;

  // Starts the game scene with `riddles` (table elements) in one or more chapters.
  // A returning player, who has seen the first start's guide (it has tests of its own).
  void AsReturningPlayer() { Store().SetInt(UI_GAME::kPuzzleTutorialPlayedKey, 1); }

  void StartWith(const std::vector<std::string>& riddles,
                 const std::vector<std::string>& chapters = {Chapter(1, 0)}) {
    UseTables(JoinArray(riddles), JoinArray(chapters));
    AsReturningPlayer();
    StartGameScene();
    ASSERT_NE(UI_GAME::Instance, nullptr);
  }

  // The elements must already be JSON text, as nothing is quoted here: {"1", "2"} gives [1,2] and
  // an empty list gives [].
  static std::string JoinArray(const std::vector<std::string>& elements) {
    std::string text = "[";
    for (std::size_t i = 0; i < elements.size(); ++i) text += (i ? "," : "") + elements[i];
    return text + "]";
  }

  UI_GAME& Screen() { return *UI_GAME::Instance; }
  GameContentManager& Content() { return *GameContentManager::Instance; }

  // A missing object fails the test but does not stop it, so callers must still check for null.
  platform::GameObject* Find(const std::string& id) {
    auto* object = engine->FindById(id);
    EXPECT_NE(object, nullptr) << "no object " << id;
    return object;
  }

  // Presses a button as a player would; fails the test when it cannot be pressed.
  void Press(const std::string& id) {
    // A failed ASSERT leaves only this function; the calling test carries on with its next step.
    auto* object = Find(id);
    ASSERT_NE(object, nullptr);
    auto* button = object->GetComponent<platform::Button>();
    ASSERT_NE(button, nullptr) << id << " is not a button";
    ASSERT_TRUE(button->Press()) << id << " could not be pressed";
  }

  void Type(const std::string& letters) {
    // Each character goes into the id unchanged: "AB" presses key/A, then key/B.
    for (char letter : letters) Press(std::string("key/") + letter);
  }

  std::string Text(const std::string& id) {
    auto* object = Find(id);
    auto* label = object != nullptr ? object->GetComponent<platform::Label>() : nullptr;
    // The placeholder makes a comparison fail with a readable message instead of reading through a
    // null label.
    return label != nullptr ? label->Text() : std::string("<no label>");
  }

  // Meant for objects that exist but may be hidden: an unknown id gives false and also fails the
  // test.
  bool Visible(const std::string& id) {
    auto* object = Find(id);
    return object != nullptr && object->ActiveInHierarchy();
  }

  // The letters shown in the answer row, "" for an empty box.
  std::vector<std::string> AnswerRow() {
    std::vector<std::string> letters;
    for (auto* box : Screen()._inputBoxList) letters.push_back(box->_tText->Text());
    return letters;
  }

  // A snapshot taken at the call; fetch it again after each step that changes the game.
  nlohmann::json State() {
    nlohmann::json state;
    platform::Inspector::Fill(state);
    return state;
  }

  // Counts over the whole recorded history, so to test a single step compare the count before and
  // after it.
  int Played(const std::string& sound) {
    const auto& history = test_support::PlayedSounds();
    return static_cast<int>(std::count(history.begin(), history.end(), sound));
  }

  // Swaps the ads facade's adapter for one on a scripted service, with a rewarded video and an
  // interstitial loaded (when the script fills them).
  ScriptedAdsService& UseScriptedAds() {
    auto service = std::make_shared<ScriptedAdsService>();
    auto* facade = AdMobController::Instance;
    EXPECT_NE(facade, nullptr);
    // The object is inactive during the swap, so anything it does on deactivation meets the old
    // adapter and on activation the new one.
    facade->gameObject()->SetActive(false);
    facade->_adsController = std::make_unique<AdMobController::AdsController>(service);
    facade->gameObject()->SetActive(true);
    facade->_adsController->RequestInterstitial();
    facade->_adsController->RequestRewardedVideo();
    // Keeps the service alive for the reference returned below; a second call replaces it, so drop
    // references from the first.
    scriptedAds = service;
    return *service;
  }

  std::shared_ptr<ScriptedAdsService> scriptedAds;
};
