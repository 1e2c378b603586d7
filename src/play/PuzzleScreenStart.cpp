#include "content/GameContentManager.h"
#include "platform/Log.h"

// Until the puzzle screen is part of the scene there is nothing to start.
void StartPuzzleScreen() { platform::Log::Debug("no puzzle screen in this scene"); }
