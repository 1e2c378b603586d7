/*
 * Fills, shows and hides the offer to unlock the selected chapter. Opening refreshes the text and
 * the buy button from the shared selection, price and coin count, then hands the back key to the
 * cancel button; closing hands it to the return button. No coins are spent here.
 */
#include "menus/PurchasePrompt.h"

#include "core/AndroidBackButtonHandler.h"
#include "core/GameController.h"
#include "menus/UIGameManager.h"
#include "platform/Engine.h"
#include "platform/FocusNavigator.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"

namespace {
constexpr platform::Color kAvailable{1.0f, 1.0f, 1.0f, 1.0f};
constexpr platform::Color kUnavailable{0.55f, 0.55f, 0.55f, 1.0f};
}  // namespace

// The index is widened to 64 bits before 1 is added, so even the largest int32_t cannot overflow.
std::string PurchasePrompt::OfferText(int32_t chapterIndex, int32_t cost, int32_t coins) {
  return "Buka LEVEL " + std::to_string(static_cast<int64_t>(chapterIndex) + 1) + " seharga " +
         std::to_string(cost) + " koin? Koinmu: " + std::to_string(coins);
}

void PurchasePrompt::Open() {
  Refresh();
  gameObject()->SetActive(true);
  AndroidBackButtonHandler::RegisterActionButton(_cancelButton);
  // The offer spends coins: it opens with the keyboard focus on "Batal".
  if (auto* engine = platform::Engine::Current(); engine != nullptr && _cancelButton != nullptr) {
    engine->Focus().FocusOver(_cancelButton->gameObject());
  }
}

void PurchasePrompt::Close() {
  // ScreenPanels::Show calls this on every change away from the title, so a prompt already hidden
  // must leave the back key's registration alone.
  if (!gameObject()->ActiveSelf()) return;
  gameObject()->SetActive(false);
  AndroidBackButtonHandler::RegisterActionButton(_returnButton);
}

bool PurchasePrompt::IsOpen() const { return gameObject()->ActiveInHierarchy(); }

void PurchasePrompt::Refresh() {
  const int32_t cost = UIGameManager::Instance != nullptr ? UIGameManager::Instance->_cost : 0;
  const int32_t coins = GameController::_point;
  // Coins equal to the price are enough: at a price of 90, 90 coins enable the button and 89 do
  // not.
  const bool affordable = coins >= cost;
  if (_offerText != nullptr)
    _offerText->SetText(OfferText(GameController::_chapterSelect, cost, coins));
  if (_shortfallText != nullptr) _shortfallText->gameObject()->SetActive(!affordable);
  if (_buyButton != nullptr) _buyButton->interactable = affordable;
  if (_buyImage != nullptr) _buyImage->color = affordable ? kAvailable : kUnavailable;
}
