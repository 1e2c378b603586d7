#include "services/ServicesScene.h"

void BuildGamesService(platform::Engine&, platform::GameObject*) {}
void BuildGamesServiceOverlay(platform::Engine&, platform::GameObject*) {}
