#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {
class Button;
class GameObject;
}  // namespace platform

// What the game scene's builders hand to the builders after them (in the order of
// src/app/Scenes.cpp), instead of looking each other's objects up by id. A builder that finds
// a handle it needs unset logs an error line and leaves its part out.
struct GameSceneHandles {
  // The portrait canvas everything is drawn on.
  platform::GameObject* canvas{nullptr};
  // Set by the puzzle screen: its root, and its "Beri nilai" answers (the rate panel's and the
  // review prompt's) that lead to the store page.
  platform::GameObject* puzzleScreen{nullptr};
  std::vector<platform::Button*> storeLinkAnswers;
  // Set by the puzzle screen: the panel that explains a solved riddle, and the list index of
  // the riddle on screen (-1 when none).
  platform::GameObject* solvedPanel{nullptr};
  std::function<int32_t()> shownPuzzle;
  // Set by the menus: the title screen's row for the support and games-service buttons.
  platform::GameObject* titleLinks{nullptr};
};
