#include "play/PuzzleScene.h"

void BuildPuzzleScreen(platform::Engine&, platform::GameObject*) {}
