#include "services/ServicesScene.h"

void BuildServices(platform::Engine&, platform::GameObject*) {}
void BuildServiceOverlays(platform::Engine&, platform::GameObject*) {}
