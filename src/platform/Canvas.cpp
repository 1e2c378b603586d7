/*
 * Keeps the canvas height in one shared state and passes changes on to followers. SetHeight clamps
 * and stores the height, then runs the relayouts. CanvasAnchor and CanvasRelayout follow in their
 * constructors and unfollow in their destructors with their own address as key, so no callback
 * outlives its component. Following does not run a relayout by itself, which is why Anchor and
 * CanvasRelayout::Set apply the current height themselves.
 */
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/GameObject.h"

namespace platform::canvas {
namespace {
struct Follower {
  // Only compared as a key, never dereferenced.
  const void* owner;
  std::function<void(float)> relayout;
};
struct CanvasState {
  float height{kBaseHeight};
  std::vector<Follower> followers;
};
CanvasState& State() {
  static CanvasState state;
  return state;
}
}  // namespace

float HeightFor(float pixelWidth, float pixelHeight) {
  // Written as negations so that NaN is caught as well as zero and negative sizes.
  if (!(pixelWidth > 0.0f) || !(pixelHeight > 0.0f)) return kBaseHeight;
  // Whole units, so a resize by a pixel or two does not lay everything out again.
  const float height = std::floor(kWidth * pixelHeight / pixelWidth);
  // 1080 x 2340 gives 1560; 768 x 1024 gives 960, raised to 1280; 1080 x 2640 gives 1760, cut to
  // 1680.
  return std::clamp(height, kBaseHeight, kTallestHeight);
}

float Height() { return State().height; }

void SetHeight(float height) {
  // Must come before the clamp, which would let NaN through; NaN equals nothing, so the check for
  // an unchanged height would then never hold.
  if (!(height == height)) height = kBaseHeight;  // NaN
  height = std::clamp(height, kBaseHeight, kTallestHeight);
  CanvasState& state = State();
  if (height == state.height) return;
  // Stored before the relayouts run, so one that reads Height() gets the new value.
  state.height = height;
  // A copy: a relayout may follow or unfollow.
  const std::vector<Follower> followers = state.followers;
  for (const Follower& follower : followers) {
    // An earlier relayout may have destroyed this follower's owner, and the copied callback would
    // then use a dead object. Followers added during the loop are not called in this pass.
    const bool still = std::any_of(state.followers.begin(), state.followers.end(),
                                   [&](const Follower& f) { return f.owner == follower.owner; });
    if (still && follower.relayout) follower.relayout(height);
  }
}

void Follow(const void* owner, std::function<void(float height)> relayout) {
  State().followers.push_back({owner, std::move(relayout)});
}

void Unfollow(const void* owner) {
  auto& followers = State().followers;
  followers.erase(
      std::remove_if(followers.begin(), followers.end(),
                     [owner](const Follower& follower) { return follower.owner == owner; }),
      followers.end());
}

}  // namespace platform::canvas

namespace platform {

// Works from the base values, not the current ones, so repeated calls do not add up. At height
// 1480 the extra is 200: Top with a share of 0.25 moves up by 100 - 50 = 50, and Bottom moves down
// by 50. Fill ignores the share and leaves y alone.
void CanvasAnchor::Apply(float canvasHeight) {
  GameObject* object = gameObject();
  if (object == nullptr) return;
  const float extra = canvasHeight - canvas::kBaseHeight;
  switch (edge) {
    case Edge::Top:
      object->localPosition.y = baseY + extra * 0.5f - shareOfExtra * extra;
      break;
    case Edge::Bottom:
      object->localPosition.y = baseY - extra * 0.5f + shareOfExtra * extra;
      break;
    case Edge::Fill:
      object->height = baseHeight + extra;
      break;
  }
}

// Follows from its creation, also while its object is hidden: a popup opened after a resize
// stands where the new canvas puts it.
CanvasAnchor::CanvasAnchor() {
  canvas::Follow(this, [this](float height) { Apply(height); });
}

CanvasAnchor::~CanvasAnchor() { canvas::Unfollow(this); }

CanvasRelayout::CanvasRelayout() {
  canvas::Follow(this, [this](float height) {
    if (_relayout) _relayout(height);
  });
}

CanvasRelayout::~CanvasRelayout() { canvas::Unfollow(this); }

void CanvasRelayout::Set(std::function<void(float height)> relayout) {
  _relayout = std::move(relayout);
  if (_relayout) _relayout(canvas::Height());
}

namespace {
// The object's present y and height become the base, so it must still be laid out for the base
// canvas; anchoring it after a shift would count the shift twice. The fields are set before Apply
// because it reads them.
CanvasAnchor* Anchor(GameObject* object, CanvasAnchor::Edge edge, float share) {
  if (object == nullptr) return nullptr;
  auto* anchor = object->AddComponent<CanvasAnchor>();
  anchor->edge = edge;
  anchor->baseY = object->localPosition.y;
  anchor->baseHeight = object->height;
  anchor->shareOfExtra = share;
  anchor->Apply(canvas::Height());
  return anchor;
}
}  // namespace

CanvasAnchor* AnchorTop(GameObject* object, float shareOfExtra) {
  return Anchor(object, CanvasAnchor::Edge::Top, shareOfExtra);
}
CanvasAnchor* AnchorBottom(GameObject* object, float shareOfExtra) {
  return Anchor(object, CanvasAnchor::Edge::Bottom, shareOfExtra);
}
CanvasAnchor* FillHeight(GameObject* object) {
  return Anchor(object, CanvasAnchor::Edge::Fill, 0.0f);
}

}  // namespace platform
