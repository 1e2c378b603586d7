#pragma once

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

// Controllers of the outside services (ads facade, games service) created before the screens.
void BuildServices(platform::Engine& engine, platform::GameObject* canvas);
// What the services draw over everything else (the house ads, the games service's screens).
void BuildServiceOverlays(platform::Engine& engine, platform::GameObject* canvas);
