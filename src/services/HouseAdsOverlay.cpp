/*
 * Shows the house ads: a banner, and one full-screen card used for both interstitial and rewarded
 * ads. Build creates the objects hidden, and Awake registers the component as the service's
 * presenter. PresentInterstitial and PresentRewarded store their callbacks and go through Present,
 * which notes the start time; Update then calls Refresh each frame to derive the countdown, bar
 * and button from the time elapsed. CloseAd ends the ad and runs the close callback. _showing
 * selects the rules that apply, and the banner is switched independently of it.
 */
#include "services/HouseAdsOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/Inspector.h"
#include "platform/Log.h"
#include "platform/SceneKit.h"
#include "platform/Widgets.h"

namespace {
using platform::kit::MakeLabel;

constexpr float kCanvasWidth = platform::canvas::kWidth;
constexpr float kCanvasHeight = platform::canvas::kBaseHeight;
// The service's standard banner is 320 by 50 density-independent pixels; a portrait phone is
// about 360 wide, so the canvas has two units per pixel.
constexpr float kBannerWidth = 640.0f;
constexpr float kBannerHeight = 100.0f;
constexpr float kCardWidth = 600.0f;
constexpr float kCardHeight = 780.0f;
constexpr float kProgressWidth = 500.0f;

const char* kInterstitialTitle = "Punya tebakan seru?";
const char* kInterstitialBody =
    "Kirim tebakanmu ke Dorimba! Tebakan terpilih akan tampil di permainan lengkap dengan "
    "namamu sebagai pengirim.\n\nTekan tombol Kirim Tebakan di layar permainan.";
const char* kRewardedTitle = "Video Hadiah";
const char* kRewardedBody =
    "Tonton sampai habis untuk mendapat hadiah bantuan.\n\nDorimba punya banyak tebakan "
    "seru. Ajak temanmu main bareng dan adu cepat menebak!";

// Rounds up so that the countdown does not reach 0 early: 2.1 seconds left reads as 3, and 1 stays
// on display until the time has run out.
int CeilSeconds(double seconds) { return static_cast<int>(std::ceil(seconds)); }
}  // namespace

// Creates the objects once; later calls only change texts, sizes and visibility. The service is
// assigned after the component is added, so Awake must not run before Build has finished with it.
HouseAdsOverlay* HouseAdsOverlay::Build(platform::Engine& engine, platform::GameObject* canvas,
                                        std::shared_ptr<mobileads::HouseAdsService> service) {
  // The container stays active so that the overlay wakes with the scene and counts down
  // while its pictures are shown.
  auto* root = engine.CreateObject("ad", canvas);

  auto* banner = engine.CreateObject("ad/banner", root);
  // Positions are centres measured from the parent's centre, so half the banner's height is added
  // to rest its lower edge on the canvas's bottom edge.
  banner->localPosition = {0.0f, -kCanvasHeight / 2.0f + kBannerHeight / 2.0f, 0.0f};
  banner->width = kBannerWidth;
  banner->height = kBannerHeight;
  auto* bannerImage = banner->AddComponent<platform::Image>();
  bannerImage->picture = "Art/ad_banner";
  bannerImage->color = {1.0f, 0.84f, 0.35f, 1.0f};
  bannerImage->cornerRadius = 12.0f;
  platform::AnchorBottom(banner);
  MakeLabel(engine, "ad/banner/text", banner, "Punya tebakan seru? Kirim ke kami!", 0.0f, 0.0f,
            kBannerWidth - 40.0f, kBannerHeight - 20.0f, {30.0f, platform::kit::kInk, true});
  // Stays hidden until SetBannerVisible(true).
  banner->SetActive(false);

  auto* overlay = engine.CreateObject("ad/overlay", root);
  overlay->blocksInputBelow = true;
  overlay->width = kCanvasWidth;
  overlay->height = kCanvasHeight;
  platform::FillHeight(overlay);
  overlay->AddComponent<platform::Image>()->color = {0.05f, 0.06f, 0.10f, 0.85f};
  // A full-screen ad takes every touch: the backdrop is a button that does nothing, so a
  // press on it never reaches the screen below.
  overlay->AddComponent<platform::Button>();

  auto* card = engine.CreateObject("ad/card", overlay);
  card->width = kCardWidth;
  card->height = kCardHeight;
  auto* cardImage = card->AddComponent<platform::Image>();
  cardImage->picture = "Art/ad_card";
  cardImage->color = {1.0f, 0.97f, 0.90f, 1.0f};
  cardImage->cornerRadius = 24.0f;

  auto* tag = MakeLabel(engine, "ad/tag", card, "Iklan", 0.0f, kCardHeight / 2.0f - 30.0f, 120.0f,
                        36.0f, {24.0f, platform::kit::kInk, true});
  // Moves the tag from the centre to the card's left side. The card's edge is at -300, so the
  // tag's centre goes to -220; at 120 wide it begins at -280, and left alignment starts the word
  // 20 units in from the edge.
  tag->gameObject()->localPosition.x = -kCardWidth / 2.0f + 80.0f;
  tag->align = platform::TextAlign::Left;

  auto* overlayComponent = root->AddComponent<HouseAdsOverlay>();
  overlayComponent->_service = std::move(service);
  overlayComponent->_banner = banner;
  overlayComponent->_overlay = overlay;
  overlayComponent->_title = MakeLabel(engine, "ad/title", card, "", 0.0f, 280.0f, 540.0f, 90.0f,
                                       {44.0f, platform::kit::kInk, true});
  overlayComponent->_body = MakeLabel(engine, "ad/body", card, "", 0.0f, 40.0f, 520.0f, 340.0f,
                                      {30.0f, platform::kit::kInk, false});
  overlayComponent->_countdown = MakeLabel(engine, "ad/countdown", card, "", 0.0f, -180.0f, 520.0f,
                                           60.0f, {30.0f, platform::kit::kInk, true});

  auto* progressTrack = engine.CreateObject("ad/progressTrack", card);
  progressTrack->localPosition = {0.0f, -230.0f, 0.0f};
  progressTrack->width = kProgressWidth;
  progressTrack->height = 16.0f;
  auto* trackImage = progressTrack->AddComponent<platform::Image>();
  trackImage->color = {0.85f, 0.80f, 0.72f, 1.0f};
  trackImage->cornerRadius = 8.0f;
  // The fill is a child of the track, so its x is relative to the track's centre. Its width is
  // left to Refresh, which recomputes it from the elapsed time.
  auto* progress = engine.CreateObject("ad/progress", progressTrack);
  progress->height = 16.0f;
  auto* progressImage = progress->AddComponent<platform::Image>();
  progressImage->color = {0.36f, 0.72f, 0.30f, 1.0f};
  progressImage->cornerRadius = 8.0f;
  overlayComponent->_progress = progressImage;

  auto* close = engine.CreateObject("ad/close", card);
  close->localPosition = {0.0f, -kCardHeight / 2.0f + 80.0f, 0.0f};
  close->width = 300.0f;
  close->height = 90.0f;
  auto* closeImage = close->AddComponent<platform::Image>();
  closeImage->picture = "Art/button_secondary";
  closeImage->cornerRadius = 20.0f;
  auto* closeButton = close->AddComponent<platform::Button>();
  closeButton->action = "CloseAd";
  closeButton->onClick.Add(overlayComponent, [overlayComponent] { overlayComponent->CloseAd(); });
  overlayComponent->_closeButton = closeButton;
  overlayComponent->_closeLabel = MakeLabel(engine, "ad/close/text", close, "Tutup", 0.0f, 0.0f,
                                            260.0f, 70.0f, {32.0f, platform::kit::kInk, true});
  overlayComponent->_closeLabel->color = {1.0f, 1.0f, 1.0f, 1.0f};

  overlay->SetActive(false);
  return overlayComponent;
}

// Leaves the service's presenter alone if another overlay has taken over since, and withdraws the
// inspector callback, which captures this.
HouseAdsOverlay::~HouseAdsOverlay() {
  platform::Inspector::Unregister(this);
  if (_service && _service->Presenter() == this) _service->SetPresenter(nullptr);
}

void HouseAdsOverlay::Awake() {
  if (_service) _service->SetPresenter(this);
  platform::Inspector::Register(this, [this](nlohmann::json& state) {
    switch (_showing) {
      case Showing::None:
        state["ad"] = "none";
        break;
      case Showing::Interstitial:
        state["ad"] = "interstitial";
        break;
      case Showing::Rewarded:
        state["ad"] = "rewarded";
        break;
    }
  });
}

void HouseAdsOverlay::SetBannerVisible(bool visible) {
  if (_banner) _banner->SetActive(visible);
}

// Clears the reward callback first, so one left by a rewarded ad that was replaced before closing
// does not linger behind an interstitial.
void HouseAdsOverlay::PresentInterstitial(std::function<void()> onClosed) {
  _onRewardEarned = nullptr;
  Present(Showing::Interstitial, std::move(onClosed));
}

// onRewardEarned runs at most once, when the countdown ends; onClosed runs on closing, whether or
// not the reward was earned.
void HouseAdsOverlay::PresentRewarded(std::function<void()> onRewardEarned,
                                      std::function<void()> onClosed) {
  _onRewardEarned = std::move(onRewardEarned);
  Present(Showing::Rewarded, std::move(onClosed));
}

// Resets all per-ad state before showing the card. _shownAt is the origin of every later time
// calculation, so it has to be set before Refresh.
void HouseAdsOverlay::Present(Showing showing, std::function<void()> onClosed) {
  _showing = showing;
  _onClosed = std::move(onClosed);
  _rewardEarned = false;
  _shownAt = platform::Time::time();
  const bool interstitial = showing == Showing::Interstitial;
  _title->SetText(interstitial ? kInterstitialTitle : kRewardedTitle);
  _body->SetText(interstitial ? kInterstitialBody : kRewardedBody);
  _progress->gameObject()->SetActive(!interstitial);
  _countdown->gameObject()->SetActive(!interstitial);
  _overlay->SetActive(true);
  // Fills in button, countdown and bar at once, so that the card does not appear with the previous
  // ad's values.
  Refresh();
}

// Measured from the clock instead of summed over frames, so a long frame does not stretch the
// countdown.
double HouseAdsOverlay::Elapsed() const { return platform::Time::time() - _shownAt; }

void HouseAdsOverlay::Update() {
  if (_showing == Showing::None) return;
  Refresh();
}

// Works out the whole display from the elapsed time, so it can be called at any moment and
// repeatedly: by Present, by Update and by CloseAd. Only the reward needs a flag, because it must
// happen once.
void HouseAdsOverlay::Refresh() {
  const double elapsed = Elapsed();
  if (_showing == Showing::Interstitial) {
    const double left = kInterstitialClosableAfterSeconds - elapsed;
    // Unlocks at exactly zero seconds left, matching the test in CloseAd. With 2.3 seconds to go
    // the disabled button reads "Tutup (3)".
    _closeButton->interactable = left <= 0.0;
    _closeLabel->SetText(left > 0.0 ? "Tutup (" + std::to_string(CeilSeconds(left)) + ")"
                                    : "Tutup");
    return;
  }
  if (_showing != Showing::Rewarded) return;
  // Closing is allowed at any time; it only earns nothing before the countdown ends.
  _closeButton->interactable = true;
  const double left = kRewardedSeconds - elapsed;
  // Clamped because a frame can arrive after the end, which would otherwise draw the bar wider
  // than its track.
  const double fraction = std::clamp(elapsed / kRewardedSeconds, 0.0, 1.0);
  auto* bar = _progress->gameObject();
  bar->width = static_cast<float>(kProgressWidth * fraction);
  // Shifts the bar so that it grows from the left. Halfway through, it is 250 wide and centred at
  // (250 - 500) / 2 = -125, which puts its left edge at -250, the same as the track's.
  bar->localPosition.x = (bar->width - kProgressWidth) / 2.0f;
  if (left > 0.0) {
    _countdown->SetText("Hadiah dalam " + std::to_string(CeilSeconds(left)) + " detik");
    _closeLabel->SetText("Lewati");
    return;
  }
  _countdown->SetText("Hadiah didapat! Tutup untuk lanjut.");
  _closeLabel->SetText("Tutup");
  // The flag is set and the callback moved out before it runs, so a callback that leads back into
  // Refresh cannot grant the reward twice.
  if (!_rewardEarned) {
    _rewardEarned = true;
    auto onRewardEarned = std::move(_onRewardEarned);
    _onRewardEarned = nullptr;
    if (onRewardEarned) onRewardEarned();
  }
}

// Ends the open ad; without one it does nothing, so a second call cannot run onClosed again.
void HouseAdsOverlay::CloseAd() {
  if (_showing == Showing::None) return;
  // Repeats the button's rule for calls that do not come through the button. Rewarded ads have no
  // such wait.
  if (_showing == Showing::Interstitial && Elapsed() < kInterstitialClosableAfterSeconds) {
    platform::Log::Debug("house ads: the interstitial cannot be closed yet");
    return;
  }
  // A countdown that has run out by now has earned its reward, even if no frame showed it yet.
  if (_showing == Showing::Rewarded) Refresh();
  // The callback is moved to a local and the state reset before it is called. onClosed may
  // therefore present another ad at once, and nothing after the call overwrites that ad's state.
  auto onClosed = std::move(_onClosed);
  _onClosed = nullptr;
  // A rewarded ad closed early drops its reward callback here without calling it.
  _onRewardEarned = nullptr;
  _showing = Showing::None;
  _overlay->SetActive(false);
  if (onClosed) onClosed();
}
