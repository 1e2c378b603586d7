#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/Math.h"

namespace platform {

// How an object looks while its animator plays a state: a change applied on top of the
// object's own position, scale and colour when it is drawn. The object itself is never
// changed, so game code and tests see the values they set.
struct Pose {
  float scaleX{1.0f};
  float scaleY{1.0f};
  float rotation{0.0f};  // degrees, counter-clockwise
  float offsetX{0.0f};   // canvas units, y up
  float offsetY{0.0f};
  float alpha{1.0f};                   // multiplies the object's opacity
  Color tint{1.0f, 1.0f, 1.0f, 1.0f};  // multiplies the object's colours

  bool IsIdentity() const;
  friend bool operator==(const Pose&, const Pose&) = default;
};

// What an animator state looks like, as a pure function of the seconds since it started. A
// clip should end where it began, so an object looks normal before a state first plays and
// after a one-shot state is over.
struct Clip {
  std::function<Pose(float seconds)> sample;  // null: the state changes nothing
  // The pose the state comes to rest in, shown instead of the motion when the player asks for
  // less motion: what the state means stays, the movement and flashes go.
  Pose settled;
  float duration{0.0f};  // length of a one-shot clip; 0 for looping or holding clips
};

// The clips of the animator states, registered by name by the game; the renderer reads them.
// States nobody registered look like no state at all.
namespace AnimationClips {
// Adds or replaces the clip of `state`.
void Register(std::string state, Clip clip);
Pose Sample(std::string_view state, float seconds);
Pose Settled(std::string_view state);
// What a player who asked for less motion sees of `state` after `seconds`: its settled pose,
// for as long as a one-shot clip lasts (a cue such as a colour stays that long, without the
// movement), then nothing.
Pose Still(std::string_view state, float seconds);
// Length of a one-shot clip, 0 for looping or holding clips and unknown states.
float Duration(std::string_view state);
bool IsKnown(std::string_view state);
// The pose of `inner` applied inside `outer` (offsets add, scales and colours multiply).
Pose Combine(const Pose& outer, const Pose& inner);
}  // namespace AnimationClips

}  // namespace platform
