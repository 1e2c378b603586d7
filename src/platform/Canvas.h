#pragma once

#include <functional>

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {
class GameObject;
}

// The canvas every screen is laid out on: 720 units wide, origin at its centre, y up, and as
// tall as the screen's aspect asks: 1280 at 9 : 16 and on anything wider (a tablet, a desktop
// window: the canvas then stands in the middle with the background's colour at its sides), up
// to 1680 at 9 : 21; a still taller screen gets bars above and below. This is the one place
// its size is declared; the backends only report the drawable size and its safe area.
namespace platform::canvas {

inline constexpr float kWidth = 720.0f;
inline constexpr float kBaseHeight = 1280.0f;
inline constexpr float kTallestHeight = 1680.0f;

// The height the canvas takes on an area of `pixelWidth` x `pixelHeight` (any unit).
float HeightFor(float pixelWidth, float pixelHeight);

float Height();
// Height beyond 9 : 16 that the layouts hand out (0 at 9 : 16 and wider).
inline float Extra() { return Height() - kBaseHeight; }
// Sets the height (kept within the base and the tallest) and tells every follower when it
// changed. Screen::SetSafeArea calls it with the height for the safe area.
void SetHeight(float height);

// `relayout` runs with the new height whenever it changes, until `owner` unfollows. The
// scene builders follow with the components that own the laid-out objects.
void Follow(const void* owner, std::function<void(float height)> relayout);
void Unfollow(const void* owner);

}  // namespace platform::canvas

namespace platform {

// Keeps its object where the canvas's edges put it: a header stays at the top, a keyboard or a
// banner at the bottom, a full-screen cover as tall as the canvas. The object is built as on
// the 9 : 16 canvas; the anchor moves it by the extra height (half of it for an edge, since
// the origin is the centre) or stretches it.
class CanvasAnchor : public Component {
 public:
  enum class Edge { Top, Bottom, Fill };
  Edge edge{Edge::Top};
  // The object's y and height as built for the 9 : 16 canvas.
  float baseY{0.0f};
  float baseHeight{0.0f};
  // Extra units, out of the canvas's extra height, that the object moves down (Top) or up
  // (Bottom) further, so anchored blocks can hand room out between them.
  float shareOfExtra{0.0f};

  CanvasAnchor();
  ~CanvasAnchor() override;
  void Apply(float canvasHeight);
};

// Runs `relayout` with the canvas's height now and whenever it changes, for as long as its
// object lives: for a screen that hands its extra room out in its own way.
class CanvasRelayout : public Component {
 public:
  CanvasRelayout();
  ~CanvasRelayout() override;
  void Set(std::function<void(float height)> relayout);

 private:
  std::function<void(float height)> _relayout;
};

// Anchors `object` (a direct child of a full-screen object) as built: returns the anchor.
CanvasAnchor* AnchorTop(GameObject* object, float shareOfExtra = 0.0f);
CanvasAnchor* AnchorBottom(GameObject* object, float shareOfExtra = 0.0f);
CanvasAnchor* FillHeight(GameObject* object);

}  // namespace platform
