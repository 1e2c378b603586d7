#pragma once

#include <string>

namespace platform {
class Engine;
}

// The game in a window: loads the first scene and runs the real-time frame loop until the
// window closes, the game quits or a termination signal arrives. Without a display it prints
// one line and returns non-zero at once.
// `notice`, when not empty, is shown once in a message box over the opened window.
int RunWindowedGame(platform::Engine& engine, const std::string& notice = {});

// Whether a display is there to open a window on, and the one line that says it is not.
bool HasDisplay();
void ReportNoDisplay();

// A run that cannot start says why in one line on stderr; a windowed one also shows it in a
// message box, since a player who started it from a menu sees no terminal.
void ShowStartupError(const char* text);
