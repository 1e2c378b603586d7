/*
 * Drives one chapter card: it fills in the caption, price and lock look, and answers the press.
 * The id, price and unlock flag stored by the set-up decide later what a press does, so set-up has
 * to come first and be repeated when a chapter's state changes. A press on an open card changes
 * the scene, while one on a locked card only leaves data for the purchase offer.
 */
#include "menus/LevelClass.h"

#include <array>
#include <string_view>
#include <utility>

#include "core/GameController.h"
#include "menus/UIGameManager.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Sound.h"
#include "platform/Widgets.h"

void LevelClass::SetUp(int32_t id, int32_t cost, int32_t unlocked) {
  _id = id;
  _cost = cost;
  _unlocked = unlocked;
  // Widened so that the caption of the last index still reads one more.
  if (_label != nullptr) _label->SetText("LEVEL " + std::to_string(static_cast<int64_t>(id) + 1));
  if (_labelCost != nullptr) _labelCost->SetText(std::to_string(cost));
  // Any value but 1 counts as locked, here, in the colours below and in the press.
  if (_lock != nullptr) _lock->SetActive(unlocked != 1);
  // A free chapter (the first) shows no price "0"; its solved count takes the whole row.
  const bool priced = cost > 0;
  if (_priceTag != nullptr) _priceTag->SetActive(priced);
  if (_progressLabel != nullptr) {
    platform::GameObject* progress = _progressLabel->gameObject();
    // With cost 50 the count sits at x -62, 182 wide; with cost 0 it is centred at 0, 280 wide.
    progress->localPosition.x = priced ? kProgressBesidePriceX : 0.0f;
    progress->width = priced ? kProgressBesidePriceWidth : kProgressAloneWidth;
  }
  // The lock's shade is dark: a locked card's words are light on it.
  const bool locked = unlocked != 1;
  if (_label != nullptr) _label->color = locked ? kCaptionLocked : kCaptionOpen;
  if (_themeLabel != nullptr) _themeLabel->color = locked ? kThemeLocked : kThemeOpen;
}

void LevelClass::SetTheme(const std::string& theme) {
  if (_themeLabel == nullptr) return;
  _themeLabel->SetText(theme);
  // Hidden again on an empty theme, so a reused card does not keep an earlier one.
  _themeLabel->gameObject()->SetActive(!theme.empty());
}

void LevelClass::OnButtonClick() {
  platform::Audio::Play("sfxConfirm");
  // Set before the lock check because the purchase offer also reads the selection to see whether
  // the chapter got unlocked.
  GameController::_chapterSelect = _id;
  if (_unlocked == 1) {
    if (GameController::Instance != nullptr) {
      GameController::Instance->UpdateScene(GAME_SCENE::SCENE_STAGE_MENU);
    } else {
      platform::Log::Error("chapter button pressed without a game state; the screen stays");
    }
    return;
  }
  // Opens nothing itself: the click handler that called this opens the offer afterwards, when the
  // price is already in place.
  if (UIGameManager::Instance != nullptr) UIGameManager::Instance->_cost = _cost;
}

std::string LevelClass::ToRoman(int32_t number) {
  // Must stay in descending order with the subtractive pairs included; without 900, the number 900
  // would come out as DCCCC.
  static constexpr std::array<std::pair<int32_t, std::string_view>, 13> kSymbols{{{1000, "M"},
                                                                                  {900, "CM"},
                                                                                  {500, "D"},
                                                                                  {400, "CD"},
                                                                                  {100, "C"},
                                                                                  {90, "XC"},
                                                                                  {50, "L"},
                                                                                  {40, "XL"},
                                                                                  {10, "X"},
                                                                                  {9, "IX"},
                                                                                  {5, "V"},
                                                                                  {4, "IV"},
                                                                                  {1, "I"}}};
  std::string roman;
  if (number <= 0) return roman;
  // A loop rather than the recursion the rule suggests: a large number would need millions
  // of nested calls.
  roman.reserve(static_cast<std::size_t>(number / 1000) + 16);
  // Greedy: each symbol is taken as often as it fits. 1994 gives M (994 left), CM (94), XC (4), IV
  // (0), so MCMXCIV.
  for (const auto& [value, symbol] : kSymbols) {
    while (number >= value) {
      roman += symbol;
      number -= value;
    }
  }
  return roman;
}
