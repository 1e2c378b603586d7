#pragma once

#include "platform/Canvas.h"
#include "platform/Math.h"

namespace platform {
class GameObject;
}

namespace platform::sdl {

inline constexpr float kCanvasWidth = canvas::kWidth;

// Where the portrait canvas (of the height it has now) lands in an output of some pixel size:
// as large as fits, centred, with bars on the sides or above and below where the output's
// proportions are beyond the canvas's range.
struct CanvasView {
  float pixelsPerUnit{1.0f};
  float left{0.0f};  // output pixels of the canvas's top-left corner
  float top{0.0f};
  float width{kCanvasWidth};  // output pixels covered by the canvas
  float height{canvas::kBaseHeight};
  float canvasHeight{canvas::kBaseHeight};  // canvas units

  static CanvasView Fit(float outputWidth, float outputHeight);
  // The view drawing the canvas into `area` (pixels, y down), letterboxed inside it.
  static CanvasView FitInto(Rect area);
  // Canvas units (origin at the centre, y up) to output pixels (origin top-left, y down).
  float PixelX(float x) const { return left + (x + kCanvasWidth * 0.5f) * pixelsPerUnit; }
  float PixelY(float y) const { return top + (canvasHeight * 0.5f - y) * pixelsPerUnit; }
  float CanvasX(float pixelX) const {
    return (pixelX - left) / pixelsPerUnit - kCanvasWidth * 0.5f;
  }
  float CanvasY(float pixelY) const { return canvasHeight * 0.5f - (pixelY - top) / pixelsPerUnit; }
};

// An object's box on the canvas from its own and its parents' positions and scales (no
// animation poses): centre and size in canvas units.
struct Placement {
  float x{0.0f};
  float y{0.0f};
  float width{0.0f};
  float height{0.0f};
  float scaleX{1.0f};
  float scaleY{1.0f};
  bool Contains(float pointX, float pointY) const;
};
Placement PlacementOf(const GameObject& object);

}  // namespace platform::sdl
