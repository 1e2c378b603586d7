/*
 * Switches between the title panel, the stage panel and the bare puzzle screen. A scene value
 * arrives from the first Start or from the scene event, PanelFor maps it to a panel, and Show
 * closes leftover popups, toggles the panels, refills the visible one and assigns the back key.
 * The event is subscribed to only while the component is enabled.
 */
#include "menus/ScreenPanels.h"

#include "core/AndroidBackButtonHandler.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "menus/PurchasePrompt.h"
#include "menus/SettingsPopup.h"
#include "menus/StatsPopup.h"
#include "menus/UIChapterSelect.h"
#include "menus/UIGameManager.h"
#include "platform/GameObject.h"
#include "platform/SingleInstance.h"

MenuPanel PanelFor(GAME_SCENE scene) {
  switch (scene) {
    case GAME_SCENE::SCENE_TITLE:
      return MenuPanel::Title;
    case GAME_SCENE::SCENE_STAGE_MENU:
      return MenuPanel::StageMenu;
    default:
      return MenuPanel::None;
  }
}

bool MenusCoverPuzzleScreen() {
  return ScreenPanels::Instance != nullptr && ScreenPanels::Instance->Current() != MenuPanel::None;
}

ScreenPanels::ScreenPanels() { platform::ClaimInstance(Instance, this, "ScreenPanels"); }

ScreenPanels::~ScreenPanels() {
  // Only the registered instance clears the pointer, so destroying another one leaves it intact.
  if (Instance == this) Instance = nullptr;
}

void ScreenPanels::OnEnable() {
  EventManager::onChangeGameSceneEvent.Subscribe(
      ChangeGameScene::Bind<&ScreenPanels::EventManager_onChangeGameSceneEvent>(this));
}

void ScreenPanels::OnDisable() {
  EventManager::onChangeGameSceneEvent.Remove(
      ChangeGameScene::Bind<&ScreenPanels::EventManager_onChangeGameSceneEvent>(this));
}

// After the first frame's start steps (the saved chapter flags are restored by then).
void ScreenPanels::Start() { Show(PanelFor(GameController::_curScene)); }

void ScreenPanels::EventManager_onChangeGameSceneEvent(GAME_SCENE gameScene) {
  Show(PanelFor(gameScene));
}

void ScreenPanels::Show(MenuPanel panel) {
  _current = panel;
  // The popups close before the switch below because each Close of an open popup registers its own
  // return button; for the stage menu, the later registration of the stage back button must win.
  if (_purchasePrompt != nullptr && panel != MenuPanel::Title) _purchasePrompt->Close();
  if (_settingsPopup != nullptr && panel != MenuPanel::Title) _settingsPopup->Close();
  if (_statsPopup != nullptr && panel != MenuPanel::Title) _statsPopup->Close();
  if (_titlePanel != nullptr) _titlePanel->SetActive(panel == MenuPanel::Title);
  if (_stagePanel != nullptr) _stagePanel->SetActive(panel == MenuPanel::StageMenu);
  switch (panel) {
    case MenuPanel::Title:
      if (_chapterMenu != nullptr) _chapterMenu->RefreshChapters();
      // When the title is announced again while a popup is open, the back key stays with that
      // popup. The check follows the panel's activation because IsOpen depends on the whole
      // hierarchy being active.
      if ((_purchasePrompt == nullptr || !_purchasePrompt->IsOpen()) &&
          (_settingsPopup == nullptr || !_settingsPopup->IsOpen()) &&
          (_statsPopup == nullptr || !_statsPopup->IsOpen())) {
        AndroidBackButtonHandler::RegisterActionButton(_titleBackButton);
      }
      break;
    case MenuPanel::StageMenu:
      if (_stageSelection != nullptr) _stageSelection->FillStages();
      AndroidBackButtonHandler::RegisterActionButton(_stageBackButton);
      break;
    case MenuPanel::None:
      // The registered button is hidden now, so the back key leaves it alone and the puzzle
      // screen handles the key itself.
      break;
  }
}
