#pragma once

namespace platform {
class Engine;
}

// The game in a window: loads the first scene and runs the real-time frame loop until the
// window closes, the game quits or a termination signal arrives. Without a display it prints
// one line and returns non-zero at once.
int RunWindowedGame(platform::Engine& engine);
