#pragma once

#include <string>
#include <vector>

#include "platform/sdl/SdlText.h"

namespace platform {
class Engine;
class GameObject;
class Label;
}  // namespace platform

namespace platform::sdl {

// Checks of a built screen as the renderer would draw it on the 720 x 1280 canvas, for tests
// and for the review pictures.

// The layout of a label's text in its box (with its own and its parents' scales).
TextLayout LayoutLabelOnCanvas(FontCache& fonts, const Label& label, float pixelsPerUnit = 1.0f);

struct CutText {
  std::string id;
  std::string text;
};
// Labels whose text is cut short even at the smallest readable size. Hidden labels count too
// with `includeHidden` (an explanation waiting for a solved riddle, for example).
std::vector<CutText> FindCutText(FontCache& fonts, const Engine& engine, bool includeHidden);

// Visible labels drawn smaller than `minimumUnits` canvas units: set that small, or shrunk to
// fit their box below it.
std::vector<CutText> FindSmallText(FontCache& fonts, const Engine& engine, float minimumUnits);

// Visible labels whose drawn text reaches outside the card it stands on (the nearest parent
// drawn with a picture or a colour, short of a screen-sized background) or off the canvas: a
// count clipped by its tag, a caption running to the edge of its button.
std::vector<CutText> FindTextOffItsCard(FontCache& fonts, const Engine& engine);

// Visible, pressable buttons that a touch on their centre would not reach because something
// that takes touches lies over them. Buttons under a screen-sized layer (a popup's backdrop,
// a menu over the game) are out of reach on purpose and not listed.
std::vector<std::string> FindCoveredButtons(const Engine& engine);

// Panels a screen opens on demand: hidden objects under a visible parent, at least 300 x 150
// canvas units, holding something to read or press (popups, dialogs, result boxes).
std::vector<GameObject*> FindHiddenPanels(const Engine& engine);

}  // namespace platform::sdl
