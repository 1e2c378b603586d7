#pragma once

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

// The puzzle screen's scene content: the screen, its letter-box templates, keyboard, buttons
// and popups, under `canvas`.
void BuildPuzzleScreen(platform::Engine& engine, platform::GameObject* canvas);
