#include "play/UI_GAME.h"

void UI_GAME::CheckAchievements() {}
