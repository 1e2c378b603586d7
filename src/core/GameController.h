#pragma once

#include <cstdint>

#include "core/Economy.h"
#include "core/GameTypes.h"
#include "core/InterstitialRefresher.h"
#include "platform/Component.h"

// The global state of a run: selection, counters, screen value and game mode. The state is
// static so that it survives a rebuilt game scene; the component is the live instance that
// screen changes go through.
class GameController : public platform::Component {
 public:
  // Singleton: screens reach the live game state through it. Unlike the other controllers the
  // newest component wins: the state itself is static and outlives the scene, so a second
  // controller (a test's, a rebuilt scene's made before the old one is gone) takes over.
  static inline GameController* Instance = nullptr;

  static inline int32_t _chapterSelect = 1;
  static inline int32_t _StageSelect = 1;
  static inline int32_t _puzzleSelectId = 1;
  static inline int32_t _hint = kEconomy.startingHints;
  static inline int32_t _point = kEconomy.startingCoins;
  static inline int32_t _score = 0;
  static inline GAME_SCENE _curScene = GAME_SCENE::SCENE_INGAME;
  static inline GAME_MODE _curGameMode = GAME_MODE::CASUAL;

  // Ad layer: the facade that refreshes the interstitial, and the screen changes counted
  // since the last refresh.
  InterstitialRefresher* _AdMobController{nullptr};
  int32_t _interstitialCounter{0};

  GameController();
  ~GameController() override;

  // Records the screen value, then announces it; handlers already see the new value.
  void UpdateScene(GAME_SCENE scene);
  // Add, store, announce. Plain 32-bit additions; callers that spend check first.
  static void AddHint(int32_t value);
  static void AddPoint(int32_t value);

  // Discards any held interstitial of the facade's adapter and starts loading a new one.
  void RequestInterstitial();
  // The interstitial cadence: every third screen change refreshes the interstitial.
  void EventManager_onChangeGameSceneEvent(GAME_SCENE gameScene);

  // Restores the initial values of the static state (a new process in tests).
  static void ResetStaticState();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
