#pragma once

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

// The chapter menu, the stage selection and the screen utilities, under `canvas`; they are
// drawn over the puzzle screen.
void BuildMenus(platform::Engine& engine, platform::GameObject* canvas);
