#pragma once

#include "core/GameTypes.h"
#include "platform/Component.h"

namespace platform {
class Button;
class GameObject;
}  // namespace platform

class PurchasePrompt;
class SettingsPopup;
class StatsPopup;
class UIChapterSelect;
class UIGameManager;

// What covers the puzzle screen for a screen value. The puzzle screen itself stays active
// underneath at all times, so its event subscriptions live on.
enum class MenuPanel {
  None,       // the puzzle screen (with its own overlays for rate and exit)
  Title,      // the chapter menu
  StageMenu,  // the stage selection
};

// SCENE_TITLE shows the title, SCENE_STAGE_MENU the stage selection; every other value,
// including those no button asks for, shows the puzzle screen.
MenuPanel PanelFor(GAME_SCENE scene);

// Shows the panel of each announced screen value, fills it as it appears, and gives the back
// key to that panel's back button.
class ScreenPanels : public platform::Component {
 public:
  // Singleton: the puzzle screen asks it whether a menu is in front.
  static inline ScreenPanels* Instance = nullptr;

  platform::GameObject* _titlePanel{nullptr};
  platform::GameObject* _stagePanel{nullptr};
  UIGameManager* _chapterMenu{nullptr};
  UIChapterSelect* _stageSelection{nullptr};
  PurchasePrompt* _purchasePrompt{nullptr};
  SettingsPopup* _settingsPopup{nullptr};
  StatsPopup* _statsPopup{nullptr};
  platform::Button* _titleBackButton{nullptr};  // BackToGame
  platform::Button* _stageBackButton{nullptr};  // BackButton

  ScreenPanels();
  ~ScreenPanels() override;

  void Show(MenuPanel panel);
  MenuPanel Current() const { return _current; }
  void EventManager_onChangeGameSceneEvent(GAME_SCENE gameScene);

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  MenuPanel _current{MenuPanel::None};
};

// True while a menu panel is in front of the puzzle screen; the back key then belongs to the
// menu's registered button, not to the puzzle screen.
bool MenusCoverPuzzleScreen();
