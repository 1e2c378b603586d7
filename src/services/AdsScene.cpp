#include "services/ServicesScene.h"

void BuildAds(platform::Engine&, platform::GameObject*) {}
void BuildAdsOverlay(platform::Engine&, platform::GameObject*) {}
