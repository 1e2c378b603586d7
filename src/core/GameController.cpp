/*
 * Changes the game's static state and tells the rest of the game through EventManager. Screen
 * changes come back to the component through its own subscription, which counts them for the
 * interstitial.
 */
#include "core/GameController.h"

#include "core/EventManager.h"
#include "core/SaveDataManager.h"

GameController::GameController() { Instance = this; }

GameController::~GameController() {
  // When a newer controller has already taken over, destroying the older one must not clear its
  // pointer.
  if (Instance == this) Instance = nullptr;
}

void GameController::UpdateScene(GAME_SCENE scene) {
  _curScene = scene;
  EventManager::ChangeGameSceneMethod(scene);
}

void GameController::AddHint(int32_t value) {
  // The new value is in place before the save and the event, neither of which is passed it.
  _hint = WrappingAdd(_hint, value);
  SaveDataManager::SaveHint();
  EventManager::UpdateUICurrencyMethod();
}

void GameController::AddPoint(int32_t value) {
  _point = WrappingAdd(_point, value);
  SaveDataManager::SavePoint();
  EventManager::UpdateUICurrencyMethod();
}

void GameController::EventManager_onChangeGameSceneEvent(GAME_SCENE) {
  _interstitialCounter = WrappingAdd(_interstitialCounter, 1);
  if (_interstitialCounter >= 3) {
    // Counts run 1, 2, then 3 refreshes and starts over from 0.
    _interstitialCounter = 0;
    RequestInterstitial();
  }
}

void GameController::OnEnable() {
  EventManager::onChangeGameSceneEvent.Subscribe(
      ChangeGameScene::Bind<&GameController::EventManager_onChangeGameSceneEvent>(this));
}

void GameController::OnDisable() {
  EventManager::onChangeGameSceneEvent.Remove(
      ChangeGameScene::Bind<&GameController::EventManager_onChangeGameSceneEvent>(this));
}

// Leaves Instance and the component's own ad members as they are.
void GameController::ResetStaticState() {
  _chapterSelect = 1;
  _StageSelect = 1;
  _puzzleSelectId = 1;
  _hint = kEconomy.startingHints;
  _point = kEconomy.startingCoins;
  _score = 0;
  _curScene = GAME_SCENE::SCENE_INGAME;
  _curGameMode = GAME_MODE::CASUAL;
}
