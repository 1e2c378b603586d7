#pragma once

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

// The game scene's objects of the game core and the content tables: the game state, the
// saved-progress manager and the two content managers. Returns the object that holds them.
platform::GameObject* BuildGameCore(platform::Engine& engine);
