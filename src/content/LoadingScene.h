#pragma once

namespace platform {
class Engine;
}

// The loading screen, the engine scene at build position 1.
void BuildLoadingScene(platform::Engine& engine);
// The name of the game scene, the scene the loading screen moves on to.
inline constexpr const char* kGameSceneName = "Game";
