#pragma once

#include <cstdint>
#include <vector>

#include "core/GameTypes.h"
#include "platform/Component.h"
#include "platform/Engine.h"

namespace platform {
class GameObject;
class Label;
}  // namespace platform

class LevelClass;
class PurchasePrompt;

// The chapter menu's controller: the counters, the chapter buttons, the pending chapter price
// and the menu's buttons (random mode, back to the game, the purchase answers).
class UIGameManager : public platform::Component {
 public:
  // Singleton: chapter buttons hand it their price; one menu exists per game scene.
  static inline UIGameManager* Instance = nullptr;

  platform::GameObject* _UIInGame{nullptr};  // the puzzle screen, kept shown
  platform::Label* _thintMenu{nullptr};
  platform::Label* _tpointMenu{nullptr};
  std::vector<LevelClass*> _levelList;  // position = chapter index
  int32_t _cost{0};                     // price of the locked chapter pressed last

  // Layout: the container of the chapter buttons, the template of one button (an object with
  // a LevelClass and a bound Button), and the purchase prompt.
  platform::GameObject* _chapterGrid{nullptr};
  platform::Prefab _chapterButtonTemplate;
  PurchasePrompt* _purchasePrompt{nullptr};

  UIGameManager();
  ~UIGameManager() override;

  // Plays "sfxCancel", then shows the puzzle screen.
  void BackToGame();
  // Random mode, the puzzle screen, then "sfxConfirm".
  void ButtonRandomMode();
  void OnChapterClick(int32_t cost);
  // Buys chapter _chapterSelect for the pending price when the coins suffice; otherwise
  // nothing at all happens.
  void PurchaseChapter();
  void CancelPuchaseChapter();
  void EventManager_onUpdateUICurrencyEvent();
  void EventManager_onChangeGameSceneEvent(GAME_SCENE gameScene);

  // One button per chapter of the table, filled with SetUp from the chapter records (price and
  // saved unlock flag) and laid out in two columns. Called when the title panel shows and after
  // a purchase.
  void RefreshChapters();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void LayOutChapters(std::size_t count);
};
