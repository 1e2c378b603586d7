#pragma once

#include "core/SceneHandles.h"

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

// The support links' controller and the thank-you notice on the handles' canvas; the support
// buttons go into the title screen's link row, and the store-link answers are wired.
void BuildCommunity(platform::Engine& engine, GameSceneHandles& handles);
// The send-a-riddle dialog's content inside the puzzle screen's popup object `popup`.
void BuildKirimTebakanDialog(platform::Engine& engine, platform::GameObject* popup);
