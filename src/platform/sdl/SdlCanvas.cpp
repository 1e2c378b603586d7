/*
 * Fits the canvas into an area of output pixels, and finds an object's box on that canvas by
 * walking its chain of parents. Drawing and hit testing can share both: a view turns pixels into
 * canvas units, a placement says what lies there.
 */
#include "platform/sdl/SdlCanvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/GameObject.h"

namespace platform::sdl {

CanvasView CanvasView::Fit(float outputWidth, float outputHeight) {
  return FitInto({0.0f, 0.0f, outputWidth, outputHeight});
}

CanvasView CanvasView::FitInto(Rect area) {
  CanvasView view;
  // An empty area keeps the default scale of 1, since CanvasX and CanvasY divide by it.
  if (area.width <= 0.0f || area.height <= 0.0f) return view;
  view.canvasHeight = canvas::Height();
  view.pixelsPerUnit = std::min(area.width / kCanvasWidth, area.height / view.canvasHeight);
  view.width = kCanvasWidth * view.pixelsPerUnit;
  view.height = view.canvasHeight * view.pixelsPerUnit;
  view.left = area.x + std::floor((area.width - view.width) * 0.5f);
  view.top = area.y + std::floor((area.height - view.height) * 0.5f);
  return view;
}

bool Placement::Contains(float pointX, float pointY) const {
  const float halfWidth = std::abs(width) * 0.5f;
  const float halfHeight = std::abs(height) * 0.5f;
  return pointX >= x - halfWidth && pointX <= x + halfWidth && pointY >= y - halfHeight &&
         pointY <= y + halfHeight;
}

Placement PlacementOf(const GameObject& object) {
  std::vector<const GameObject*> chain;
  for (const GameObject* node = &object; node != nullptr; node = node->Parent())
    chain.push_back(node);
  Placement placement;
  // Root first, because a parent's scale stretches its children's offsets: a parent at 100 with
  // scale 2 puts a child at 10 on 100 + 10 * 2 = 120.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const GameObject& node = **it;
    placement.x += node.localPosition.x * placement.scaleX;
    placement.y += node.localPosition.y * placement.scaleY;
    placement.scaleX *= node.localScale.x;
    placement.scaleY *= node.localScale.y;
  }
  placement.width = object.width * placement.scaleX;
  placement.height = object.height * placement.scaleY;
  return placement;
}

}  // namespace platform::sdl
