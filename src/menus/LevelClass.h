#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {
class GameObject;
class Label;
}  // namespace platform

// One chapter button of the chapter menu.
class LevelClass : public platform::Component {
 public:
  int32_t _id{0};                        // chapter index
  platform::Label* _label{nullptr};      // "LEVEL " and the index plus one
  platform::Label* _labelCost{nullptr};  // price in coins
  platform::GameObject* _lock{nullptr};  // shown exactly while the chapter is locked
  int32_t _unlocked{0};                  // exactly 1 = unlocked
  int32_t _cost{0};
  // Layout: how many of the chapter's riddles are solved, shown while it is unlocked; written
  // by the menu when it fills the buttons.
  platform::Label* _progressLabel{nullptr};
  // Layout: the chapter's theme under the caption; hidden when the chapter names none.
  platform::Label* _themeLabel{nullptr};
  // Layout: the price tag (coin and price); hidden for a chapter that costs nothing.
  platform::GameObject* _priceTag{nullptr};

  // Caption and theme colours on an open card, and light ones on the dark shade of a locked one.
  static constexpr platform::Color kCaptionOpen{0.45f, 0.22f, 0.06f, 1.0f};
  static constexpr platform::Color kThemeOpen{0.07f, 0.33f, 0.33f, 1.0f};
  static constexpr platform::Color kCaptionLocked{1.0f, 0.95f, 0.84f, 1.0f};
  static constexpr platform::Color kThemeLocked{1.0f, 0.88f, 0.62f, 1.0f};
  // Where the solved count stands: beside the price tag, or across the card when there is none.
  static constexpr float kProgressBesidePriceX = -62.0f;
  static constexpr float kProgressBesidePriceWidth = 182.0f;
  static constexpr float kProgressAloneWidth = 280.0f;

  // Configures the button for chapter `id` with its price and unlock flag.
  void SetUp(int32_t id, int32_t cost, int32_t unlocked);
  // Shows `theme` under the caption, or nothing when it is empty.
  void SetTheme(const std::string& theme);
  // The press: selects the chapter, then opens its stage selection when it is unlocked, or
  // makes its price the menu's pending price when it is locked.
  void OnButtonClick();
  // The Roman numeral of `number`; empty for 0 or less. Thousands repeat "M" without limit.
  static std::string ToRoman(int32_t number);
};
