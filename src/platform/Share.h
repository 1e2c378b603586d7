#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Hands a text the player chose to share (a riddle, a result) to the system: the page's share
// sheet where there is one, else the clipboard. The game learns only which way it went.
namespace Share {

enum class Outcome {
  Sheet,     // the system's share sheet took it
  Copied,    // it is on the clipboard (and, in the page, shown for selecting by hand)
  Recorded,  // no system to hand it to (tests, headless runs): only remembered
  Failed,    // neither worked; the text could not leave the game
};

// The backend's way out: the desktop window puts the text on the clipboard, the page opens
// its share sheet or copies. Without one, Offer only records.
using Handler = std::function<Outcome(const std::string& text)>;
void SetHandler(Handler handler);

// Remembers `text` as the last shared one, then hands it to the backend. Empty text is refused
// (Failed) and not remembered.
Outcome Offer(std::string_view text);

// What the page needs before a tap: the text a visible share button would share, so that the
// page's own handler of that tap can open the share sheet inside the tap's event, as browsers
// require. `armed` false takes it back. The desktop ignores it.
using ArmHandler = std::function<void(bool armed, const std::string& text, float x, float y,
                                      float width, float height)>;
void SetArmHandler(ArmHandler handler);
// Whether anyone listens (the page): without one there is nothing to tell, and nothing to work out.
bool HasArmHandler();
// (x, y, width, height): the button's rectangle in canvas units (origin top left).
void Arm(const std::string& text, float x, float y, float width, float height);
void Disarm();

// The last text Offer() accepted; empty when none yet.
const std::string& LastShared();
void ClearLastShared();

}  // namespace Share
}  // namespace platform
