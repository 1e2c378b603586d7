/*
 * Opens letters of the current answer and changes the hint balance in GameController::_hint. Every
 * letter is opened by UseHint, whether it is the free one at the start of a riddle, a bought one
 * or a video reward. Paid and rewarded changes go through GameController::AddHint, followed by
 * UpdateHintText to redraw the counters. A video passes through three steps: a readiness check,
 * the ad service's callback, then a routine that pays out some frames later. UseHint relies on
 * _indexKeys, _answerSlot and _answer sharing one letter index, as LoadPuzzle lays them out.
 */
#include "play/UI_GAME.h"

#include <string>

#include "core/DailyStatsStore.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "core/SaveDataManager.h"
#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ObjectRef.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/Widgets.h"
#include "play/GameClips.h"
#include "play/InputTextClass.h"
#include "services/AdMobController.h"

namespace {
constexpr int32_t kCoinVideoHints = kEconomy.coinVideoHints;
constexpr int32_t kRewardEventHints = kEconomy.rewardEventHints;
}  // namespace

// A missing facade or ads controller counts as not ready, so a true result also means that
// AdMobController::Instance may be dereferenced, as both ad launchers do.
bool UI_GAME::IsRewardedVideoReady() {
  auto* facade = AdMobController::Instance;
  return facade != nullptr && facade->_adsController &&
         facade->_adsController->IsRewardedVideoReady();
}

// Balances of zero or below are shown as "0", so -2 never reaches the labels.
void UI_GAME::UpdateHintText() {
  SaveDataManager::LoadHint();
  const int32_t hints = GameController::_hint;
  const std::string shown = hints <= 0 ? std::string("0") : std::to_string(hints);
  if (_tHint != nullptr) _tHint->SetText(shown);
  if (_tJumlahHint != nullptr) _tJumlahHint->SetText("Bantuan : " + shown);
}

// Types count letters from 1 and UseHint counts from 0: with five letters, type 3 opens index 2,
// while types 0 and 9 both end in a random letter.
void UI_GAME::RevealTypeLetter(int32_t type) {
  const int32_t letters = LetterCount();
  // A type that names no letter of this answer still gives one letter away, a random one.
  const bool namesLetter = type >= 1 && type <= letters;
  UseHint(namesLetter || type >= kRandomLetterType ? WrappingAdd(type, -1) : kRandomHintKey);
}

void UI_GAME::UseHint(int32_t hintKey) {
  const int32_t letters = LetterCount();
  if (letters == 0) {
    platform::Log::Debug("puzzle screen: no letter to reveal");
    return;
  }
  // Drawn on each call, because it also replaces a named position that falls outside the answer.
  const int32_t drawn = platform::Random::Range(0, letters);
  int32_t position = hintKey <= kRandomHintKey - 1 ? hintKey : drawn;
  if (position < 0 || position >= letters) position = drawn;
  platform::Audio::Play("sfxHint");
  // Walks right from the chosen position, wrapping at the end, until it finds a letter not yet
  // given. With five letters, a start at 3 and letters 3 and 4 already given, the third probe
  // opens index 0.
  for (int32_t probe = 1;; ++probe) {
    const auto index = static_cast<std::size_t>(position);
    const bool revealsHere = _indexKeys[index] == 0;
    if (revealsHere) {
      _indexKeys[index] = 1;
      _answerSlot[index] = std::string(1, _answer[index]);
    }
    // Reaching the last probe means every other letter was already given, so the whole answer is
    // now open and can be written out. This bound also ends the loop when no letter was left to
    // open.
    if (probe >= letters) {
      if (_tAnswer != nullptr) _tAnswer->SetText(_answer);
      break;
    }
    if (revealsHere) break;
    position = position + 1 == letters ? 0 : position + 1;
  }
  FillTextWithKeys();
  // BeginRound zeroes this count before LoadPuzzle, so the letter given as the riddle opens is
  // counted too.
  _useHint = WrappingAdd(_useHint, 1);
  CheckAnswer();
  RefreshCursor();
}

// Writes the hint row only; RefreshText does the same for the typing row.
void UI_GAME::FillTextWithKeys() {
  const int32_t letters = LetterCount();
  for (int32_t k = 0; k < letters; ++k) {
    const auto index = static_cast<std::size_t>(k);
    if (_indexKeys[index] == 1)
      _inputHintBoxList[index]->SetText(std::string(1, _answer[index]), true);
  }
}

void UI_GAME::AddNewHint(int32_t value) {
  GameController::AddHint(value);
  UpdateHintText();
}

void UI_GAME::ShowDialogUseCoinForHint() {
  platform::Audio::Play("sfxPopUp");
  OpenPopup(_ShowUseCoinPopUp);
}

// Both are closed because a refused purchase opens the second popup from the first.
void UI_GAME::HideDialogUseCoinForHint() {
  platform::Audio::Play("sfxCancel");
  ClosePopup(_ShowUseCoinPopUp);
  ClosePopup(_ShowInsufficientCoin);
}

// The price is taken from the hint balance, not from the coins in GameController::_point. A
// balance exactly equal to kHintCost is enough.
void UI_GAME::UseCoinForHint() {
  if (LetterCount() == 0) {
    // Nothing to sell: the hints are kept.
    platform::Log::Debug("puzzle screen: no riddle on screen, no letter to buy");
    platform::Audio::Play("sfxCancel");
    return;
  }
  if (GameController::_hint >= kHintCost) {
    GameController::AddHint(-kHintCost);
    PlayStats stats = DailyStatsStore::LoadStats(platform::Settings());
    stats.hintsSpent = WrappingAdd(stats.hintsSpent, kHintCost);
    DailyStatsStore::SaveStats(platform::Settings(), stats);
    platform::Audio::Play("sfxConfirm");
    // Saved before UpdateHintText, which starts by calling LoadHint.
    SaveDataManager::SaveHint();
    UpdateHintText();
    FlyCost("-" + std::to_string(kHintCost), _tHint);
    UseHint(kRandomHintKey);
    CheckAnswer();
    ClosePopup(_ShowUseCoinPopUp);
    ClosePopup(_ShowInsufficientCoin);
  } else {
    OpenPopup(_ShowInsufficientCoin);
    platform::Audio::Play("sfxCancel");
  }
}

void UI_GAME::RequestHint() { ShowRewardedAd(); }

// Pays in opened letters through VideoAdsComplete, whereas ShowCoinRewardedAd pays into the hint
// balance.
void UI_GAME::ShowRewardedAd() {
  const bool ready = IsRewardedVideoReady();
  if (_videoAnim != nullptr) _videoAnim->Play(GameClips::kVideoIdle);
  if (!ready) {
    if (_videoHintHabisText != nullptr) _videoHintHabisText->SetActive(true);
    return;
  }
  platform::Audio::Play("sfxConfirm");
  // The ad service may answer after the screen is gone.
  AdMobController::Instance->ShowRewardedAds(
      [screen = platform::ObjectRef(gameObject())](bool result) {
        if (auto* live = screen.Get<UI_GAME>()) live->VideoAdsComplete(result);
      });
}

void UI_GAME::ShowCoinRewardedAd() {
  const bool ready = IsRewardedVideoReady();
  if (_videoAnim != nullptr) _videoAnim->Play(GameClips::kVideoIdle);
  if (!ready) {
    if (_videoHintHabisText != nullptr) _videoHintHabisText->SetActive(true);
    return;
  }
  platform::Audio::Play("sfxConfirm");
  AdMobController::Instance->ShowRewardedAds(
      [screen = platform::ObjectRef(gameObject())](bool result) {
        if (auto* live = screen.Get<UI_GAME>()) live->VideoAdsCoinComplete(result);
      });
}

// A false result pays nothing and leaves the popups as they are.
void UI_GAME::VideoAdsComplete(bool result) {
  if (result) StartRoutine(PayHintVideo(), "videoPayout");
}

void UI_GAME::VideoAdsCoinComplete(bool result) {
  if (result) StartRoutine(PayCoinVideo(), "videoPayout");
}

// The payout never runs inside the ad service's callback: three frame ends later.
platform::Routine UI_GAME::PayHintVideo() {
  for (int frame = 0; frame < 3; ++frame) co_await platform::EndOfFrame();
  if (_videoAnim != nullptr) _videoAnim->Play(GameClips::kVideoIdle);
  // Each pass draws its own letter and takes nothing from the balance.
  for (int32_t letter = 0; letter < kEconomy.hintVideoLetters; ++letter) UseHint(kRandomHintKey);
  UpdateHintText();
  CheckVideoAvailAble();
  ClosePopup(_ShowAdsPopUp);
}

platform::Routine UI_GAME::PayCoinVideo() {
  for (int frame = 0; frame < 3; ++frame) co_await platform::EndOfFrame();
  if (_hintAnimation != nullptr) _hintAnimation->Play(GameClips::kTambahBantuan, 0, 0.0f);
  platform::Audio::Play("sfxHint");
  GameController::AddHint(kCoinVideoHints);
  UpdateHintText();
  CheckVideoAvailAble();
  ClosePopup(_ShowInsufficientCoin);
}

// BeginRound calls this too, so the no-video text can appear as soon as a riddle opens.
void UI_GAME::CheckVideoAvailAble() {
  if (IsRewardedVideoReady()) {
    if (_videoAnim != nullptr) _videoAnim->Play(GameClips::kVideoAvailable);
  } else {
    if (_videoAnim != nullptr) _videoAnim->Play(GameClips::kVideoIdle);
    if (_videoHintHabisText != nullptr) _videoHintHabisText->SetActive(true);
  }
}

void UI_GAME::EventManager_OnRewardCompleteEvent() {
  if (_videoAnim != nullptr) _videoAnim->Play(GameClips::kVideoIdle);
  if (_hintAnimation != nullptr) _hintAnimation->Play(GameClips::kTambahBantuan, 0, 0.0f);
  GameController::AddHint(kRewardEventHints);
  UpdateHintText();
  CheckVideoAvailAble();
}

void UI_GAME::EventManager_OnAdmobVideoAdsFailed() {}

// Readiness is asked again here, so the animation follows the controller's present state rather
// than the event alone.
void UI_GAME::EventManager_OnVideoAdsReadyToPlayEvent() { CheckVideoAvailAble(); }
