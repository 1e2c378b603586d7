#include "menus/MenuScene.h"

void BuildMenus(platform::Engine&, platform::GameObject*) {}
