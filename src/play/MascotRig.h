#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PartRig.h"
#include "play/GameClips.h"

namespace mascot {

// The mascot Dorimba is a small skeleton of parts posed anew every frame from the animator's
// state. Everything here is pure (no drawing), so poses can be checked headless; Rig() hands
// it to the renderer as a platform::PartRig, which turns the placed parts into pictures.
//
// Rig space: a box 200 units wide and 260 tall, origin at its centre, y up. The renderer fits
// this box into the mascot object's width x height, keeping its proportions.
inline constexpr float kRigWidth = 200.0f;
inline constexpr float kRigHeight = 260.0f;

// The five costumes, named exactly as the skins the puzzle screen sets (KOSTUM_TIPE order).
inline constexpr std::array<std::string_view, 5> kSkinNames{
    "dorimba_SD",      // primary-school uniform: white shirt, red shorts, red tie and cap
    "dorimba_batik",   // batik shirt and a black peci
    "dorimba_blazer",  // navy blazer over a white shirt, tie
    "dorimba_casual",  // teal T-shirt and jeans
    "dorimba_dildo",   // sporty outfit: striped jersey, shorts, sneakers and a headband
};

// The mascot's parts (platform::PartBox). A part's picture fills a box of `width` x `height` rig units; the part
// turns about its pivot, given as a fraction of the box from its left (x) and its BOTTOM (y).
// Pictures are looked up as "Art/Dorimba/<skin>/<name>" for costume parts, then
// "Art/Dorimba/<name>" (not for headwear, which belongs to a costume); when neither exists the
// built-in shapes (FallbackSvg) are drawn.
// Paired parts (ear, eye, arm, leg) are drawn as the one on the viewer's LEFT; the right one
// is its mirror image.
using platform::PartBox;

inline constexpr std::array<PartBox, 10> kParts{{
    {"leg", 32.0f, 48.0f, 0.5f, 0.92f, true},          // hip at the top, shoe at the bottom
    {"body", 96.0f, 88.0f, 0.5f, 0.06f, true},         // torso, pivot at the hips
    {"arm", 28.0f, 66.0f, 0.5f, 0.90f, true},          // shoulder at the top, hand at the bottom
    {"head", 152.0f, 130.0f, 0.5f, 0.04f, false},      // round face, pivot at the neck
    {"ear", 42.0f, 64.0f, 0.55f, 0.88f, false},        // floppy ear, hangs from its top
    {"eye", 20.0f, 26.0f, 0.5f, 0.5f, false},          // blinks by squashing vertically
    {"mouth_happy", 44.0f, 24.0f, 0.5f, 0.5f, false},  // open smile
    {"mouth_sad", 40.0f, 18.0f, 0.5f, 0.5f, false},    // small frown
    {"accessory", 124.0f, 52.0f, 0.5f, 0.12f, true},   // headwear; sits on the head's top
    {"shadow", 150.0f, 18.0f, 0.5f, 0.5f, false},      // on the ground; built in, no picture needed
}};

const PartBox* FindPart(std::string_view name);
bool IsSkin(std::string_view skin);

// What the rig reads from the mascot's animator.
struct RigInput {
  std::string_view skin;     // unknown or empty = the first costume
  std::string_view state;    // GameClips::kDorimbaIdle, kDorimbaBenar, kDorimbaSalah; other = idle
  float stateTime{0.0f};     // seconds since the state started
  std::string_view trigger;  // the last trigger fired (kIdleActionTrigger starts an idle action)
  float triggerTime{1e9f};   // seconds since it fired
  int aksiLucu{0};           // which idle action: 0 = wave, 1 = spin
  float clock{0.0f};         // game time, for blinking
  // Less motion: the state's resting pose, without breathing, jumps, swings, idle actions or
  // blinks; the expression (mouth, raised arms, droop) stays.
  bool still{false};
};

// A part placed in rig space for one frame.
using platform::PlacedPart;

// Seconds an idle action lasts after its trigger.
inline constexpr float kIdleActionSeconds = GameClips::kIdleActionSeconds;

// The parts in drawing order (back to front) for one frame.
std::vector<PlacedPart> Pose(const RigInput& input);
// Which mouth the pose shows.
bool IsHappy(std::string_view state);
// The picture names to try for `part` in `skin`, most specific first.
std::vector<std::string> PictureCandidates(std::string_view skin, std::string_view part);
// The built-in look of `part` in `skin`: an SVG document of simple shapes whose view box is
// the part's box. Empty for a part the costume does not have (headwear of some skins).
std::string FallbackSvg(std::string_view skin, std::string_view part);

// The mascot as the renderer draws it: a SkeletonAnimation's rig, read from its animator.
std::shared_ptr<const platform::PartRig> Rig();

}  // namespace mascot
