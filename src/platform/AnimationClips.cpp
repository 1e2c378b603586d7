/*
 * Keeps one table of animation clips by state name and answers what a state looks like at a given
 * time. Unknown names are no error: they give the identity pose and a duration of 0, so callers
 * need no check first.
 */
#include "platform/AnimationClips.h"

#include <algorithm>
#include <map>

namespace platform {
namespace {
// Built on first use, so Register works even while other static objects are being initialised.
std::map<std::string, Clip, std::less<>>& Clips() {
  static std::map<std::string, Clip, std::less<>> clips;
  return clips;
}

const Clip* Find(std::string_view state) {
  auto found = Clips().find(state);
  return found == Clips().end() ? nullptr : &found->second;
}
}  // namespace

bool Pose::IsIdentity() const { return *this == Pose{}; }

namespace AnimationClips {

void Register(std::string state, Clip clip) { Clips()[std::move(state)] = std::move(clip); }

Pose Sample(std::string_view state, float seconds) {
  const Clip* clip = Find(state);
  // Calling an empty std::function would throw, so a clip without one gives the identity pose.
  if (clip == nullptr || !clip->sample) return {};
  return clip->sample(std::max(seconds, 0.0f));
}

Pose Settled(std::string_view state) {
  const Clip* clip = Find(state);
  return clip == nullptr ? Pose{} : clip->settled;
}

Pose Still(std::string_view state, float seconds) {
  const Clip* clip = Find(state);
  // A clip of 0.5 seconds shows its settled pose at 0.4 and nothing from 0.5 on; with duration 0
  // the pose stays.
  if (clip == nullptr || (clip->duration > 0.0f && seconds >= clip->duration)) return {};
  return clip->settled;
}

float Duration(std::string_view state) {
  const Clip* clip = Find(state);
  return clip == nullptr ? 0.0f : clip->duration;
}

bool IsKnown(std::string_view state) { return Find(state) != nullptr; }

Pose Combine(const Pose& outer, const Pose& inner) {
  Pose pose;
  pose.scaleX = outer.scaleX * inner.scaleX;
  pose.scaleY = outer.scaleY * inner.scaleY;
  pose.rotation = outer.rotation + inner.rotation;
  pose.offsetX = outer.offsetX + inner.offsetX;
  pose.offsetY = outer.offsetY + inner.offsetY;
  pose.alpha = outer.alpha * inner.alpha;
  pose.tint = {outer.tint.r * inner.tint.r, outer.tint.g * inner.tint.g,
               outer.tint.b * inner.tint.b, outer.tint.a * inner.tint.a};
  return pose;
}

}  // namespace AnimationClips
}  // namespace platform
