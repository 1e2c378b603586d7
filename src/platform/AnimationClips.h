#pragma once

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
  float alpha{1.0f};     // multiplies the object's opacity
  Color tint{1.0f, 1.0f, 1.0f, 1.0f};  // multiplies the object's colours

  bool IsIdentity() const;
  friend bool operator==(const Pose&, const Pose&) = default;
};

// The animation content of the game's animator states, as pure functions of the state and
// the seconds since it started. Every clip ends where it began, so an object looks normal
// before a state first plays and after a one-shot state is over.
//
//  "dorimbaIdle"          slow breathing bob (loops)
//  "DorimbaBenar"         a jump with a squash on landing, then a happy sway (loops)
//  "DorimbaSalah"         a shake, then a droop that stays while the state lasts
//  "WrongAnswer"          a sideways shake with a red flash (0.6 s)
//  "videoButtonAvailable" a gentle pulse with a wiggle now and then (loops)
//  "videoButtonIdle"      greyed and still: no video to offer
//  "AnimasiTambahBantuan" a pop with a golden flash: hints were added (0.8 s)
//  "triggerAksi"          the mascot's idle actions, by "aksiLucu": 0 = wave, 1 = spin (1.6 s)
namespace AnimationClips {
Pose Sample(std::string_view state, float seconds);
// The pose a state comes to rest in, shown instead of the motion when the player asks for less
// motion: what a state means stays (the droop of "DorimbaSalah", the grey of "videoButtonIdle"),
// the movement and flashes go.
Pose Settled(std::string_view state);
// The idle action started by "triggerAksi", `seconds` after it fired (identity once over).
Pose SampleIdleAction(int aksiLucu, float seconds);
// Length of a one-shot clip, 0 for looping or holding clips and unknown states.
float Duration(std::string_view state);
bool IsKnown(std::string_view state);
// The pose of `inner` applied inside `outer` (offsets add, scales and colours multiply).
Pose Combine(const Pose& outer, const Pose& inner);
}  // namespace AnimationClips

}  // namespace platform
