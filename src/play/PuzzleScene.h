#pragma once

#include "core/SceneHandles.h"

namespace platform {
class Engine;
}

// The puzzle screen's scene content: the screen, its letter-box templates, keyboard, buttons
// and popups, on the handles' canvas; hands on its root and its store-link answers.
void BuildPuzzleScreen(platform::Engine& engine, GameSceneHandles& handles);
