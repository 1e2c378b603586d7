#include "community/CommunityScene.h"

void BuildCommunity(platform::Engine&, platform::GameObject*) {}
void BuildKirimTebakanDialog(platform::Engine&, platform::GameObject*) {}
