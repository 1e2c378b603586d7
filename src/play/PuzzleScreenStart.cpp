#include "content/GameContentManager.h"
#include "platform/Log.h"
#include "play/LinkStart.h"
#include "play/UI_GAME.h"

void StartPuzzleScreen() {
  if (UI_GAME::Instance == nullptr) {
    platform::Log::Debug("no puzzle screen in this scene");
    return;
  }
  UI_GAME::Instance->StartGame();
  // A riddle link the game was opened with takes the first riddle's place.
  LinkStart::OpenPending(*UI_GAME::Instance);
}
