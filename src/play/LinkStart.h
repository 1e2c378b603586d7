#pragma once

#include <string>
#include <string_view>

class UI_GAME;

// The riddle link the game was opened with (the page's address, the desktop's argument): kept
// until the game screen starts, then opened once, after the loading screen.
namespace LinkStart {

void SetPending(std::string_view link);
const std::string& Pending();

// Opens the pending link's riddle on `screen` and forgets the link: a stage riddle
// (?tebakan=LEVEL-STAGE) whatever its LEVEL's lock, today's daily riddle, or another day's as a
// riddle of its own. A link that asks for no riddle opens nothing; a bad or unknown one opens
// nothing with one log line. Returns whether a riddle was opened.
bool OpenPending(UI_GAME& screen);

}  // namespace LinkStart
