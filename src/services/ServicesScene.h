#pragma once

#include "core/SceneHandles.h"

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

// Controllers of the outside services, created before the screens.
void BuildServices(platform::Engine& engine, platform::GameObject* canvas);
// What the services draw over everything else, created after the screens.
void BuildServiceOverlays(platform::Engine& engine, const GameSceneHandles& handles);

// The pieces, one per service.
void BuildAds(platform::Engine& engine, platform::GameObject* canvas);
void BuildAdsOverlay(platform::Engine& engine, platform::GameObject* canvas);
void BuildGamesService(platform::Engine& engine, platform::GameObject* canvas);
void BuildGamesServiceOverlay(platform::Engine& engine, const GameSceneHandles& handles);

// The permission screen, the first engine scene.
void BuildPermissionScene(platform::Engine& engine);
