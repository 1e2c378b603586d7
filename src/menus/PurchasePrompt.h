#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace platform {
class Button;
class Image;
class Label;
}  // namespace platform

// The offer put to the player after a press on a locked chapter: its price and the player's
// coins, answered with "Beli" (PurchaseChapter) or "Batal" (CancelPuchaseChapter). With too
// few coins "Beli" is greyed out and a line says so; the purchase itself would do nothing.
class PurchasePrompt : public platform::Component {
 public:
  static constexpr const char* kShortfallText =
      "Koinmu belum cukup. Jawab tebakan untuk dapat koin!";

  platform::Label* _offerText{nullptr};
  platform::Label* _shortfallText{nullptr};
  platform::Button* _buyButton{nullptr};
  platform::Image* _buyImage{nullptr};
  platform::Button* _cancelButton{nullptr};
  // The button the back key presses again once the prompt is closed.
  platform::Button* _returnButton{nullptr};

  // Shows the offer for the selected chapter at the pending price; the back key cancels it.
  void Open();
  void Close();
  bool IsOpen() const;
  // Rewrites the offer from the selection, the pending price and the coins.
  void Refresh();

  // "Buka LEVEL 3 seharga 90 koin? Koinmu: 25" for chapter index 2.
  static std::string OfferText(int32_t chapterIndex, int32_t cost, int32_t coins);
};
