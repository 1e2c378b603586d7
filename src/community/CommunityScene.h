#pragma once

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

// The support links' controller, under `canvas`.
void BuildCommunity(platform::Engine& engine, platform::GameObject* canvas);
// The send-a-riddle dialog's content inside the puzzle screen's popup object `popup`.
void BuildKirimTebakanDialog(platform::Engine& engine, platform::GameObject* popup);
