/*
 * Turns the mascot's animation state and a clock into a flat, back-to-front list of placed
 * pictures, and supplies names or built-in SVG for those pictures. Pose picks joint angles for the
 * state, chains them as affine maps from root to body to head, and Place reduces each joint's map
 * to a centre, angle and size. Nothing is carried between frames: equal input gives an equal pose.
 * Rig registers the clips Pose samples, then shares one adapter that fills RigInput from the
 * animator. An unknown skin falls back to the first costume and an unknown state to idle.
 */
#include "play/MascotRig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/AnimationClips.h"
#include "platform/Animator.h"
#include "play/GameClips.h"

namespace mascot {
namespace AnimationClips = platform::AnimationClips;
namespace {
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
// Degrees in one radian: divide by it to go from degrees to radians, multiply to go back.
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

// Where the parts hang, rig units. Legs and body hang from the hips; arms and head from the
// body's pivot; ears, eyes, mouth and headwear from the head's pivot (the neck).
constexpr float kHipY = -82.0f;
constexpr float kLegX = 20.0f;
constexpr float kBodyPivotY = -88.0f;
constexpr float kShoulderX = 46.0f;
constexpr float kShoulderY = 72.0f;  // above the body pivot
constexpr float kNeckY = 70.0f;      // above the body pivot
constexpr float kEarX = 62.0f;
constexpr float kEarY = 92.0f;
constexpr float kEyeX = 28.0f;
constexpr float kEyeY = 58.0f;
constexpr float kMouthY = 30.0f;
// At rest the headwear's box tops out at -88 + 70 + 100 + 0.88 * 52 = 127.8, just under the rig's
// upper edge at 130.
constexpr float kAccessoryY = 100.0f;
// Centre of the shadow. A resting leg reaches 0.92 * 48 = 44.2 below the hip, to about -126, so
// the shoes end within the shadow's 18-unit height.
constexpr float kGroundY = -124.0f;
// The whole body turns about this point (a spin) and squashes about the feet.
constexpr float kTurnY = -20.0f;
constexpr float kFeetY = -kRigHeight * 0.5f;

constexpr float kBlinkPeriod = 3.7f;
constexpr float kBlinkSeconds = 0.14f;

// A 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
  float a{1.0f};
  float b{0.0f};
  float c{0.0f};
  float d{1.0f};
  float tx{0.0f};
  float ty{0.0f};

  static Affine Translate(float x, float y) { return {1.0f, 0.0f, 0.0f, 1.0f, x, y}; }
  static Affine Rotate(float degrees) {
    const float radians = degrees / kDegrees;
    return {
        std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), 0.0f, 0.0f};
  }
  static Affine Scale(float x, float y) { return {x, 0.0f, 0.0f, y, 0.0f, 0.0f}; }
  // This map applied after `inner`.
  Affine operator*(const Affine& inner) const {
    // The rightmost map in a chain acts on a point first. The last two values carry the inner
    // offset through this map before adding this map's own offset.
    return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
            a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
            a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
  }
  void Apply(float x, float y, float& outX, float& outY) const {
    outX = a * x + c * y + tx;
    outY = b * x + d * y + ty;
  }
};

// A joint: placed at (x, y) in its parent, turned, and squashed in its own frame.
Affine Joint(float x, float y, float rotation, float scaleX = 1.0f, float scaleY = 1.0f) {
  // Squash acts first, then the turn, then the move, so a part is squashed along its own axes
  // whatever its angle; the other order would skew a leaning part. A joint multiplied on the right
  // inherits all three.
  return Affine::Translate(x, y) * Affine::Rotate(rotation) * Affine::Scale(scaleX, scaleY);
}

// Reduces a joint's map to what the renderer needs for one picture. `name` must be one of kParts,
// because the lookup result is used without a null check.
PlacedPart Place(std::string_view name, const Affine& frame, bool mirrored) {
  const PartBox* box = FindPart(name);
  PlacedPart placed;
  placed.part = box->name;
  placed.mirrored = mirrored;
  // The box centre relative to the pivot, in the part's own frame.
  float localX = (0.5f - box->pivotX) * box->width;
  // Mirroring flips the picture about its middle, so an off-centre pivot changes sides: the ear's
  // pivot of 0.55 on a width of 42 gives -2.1 for the left ear and +2.1 for the right.
  if (mirrored) localX = -localX;
  // Pivots are measured from the bottom with y up, so a high pivot gives a centre below the joint:
  // for the arm, (0.5 - 0.90) * 66 = -26.4.
  const float localY = (0.5f - box->pivotY) * box->height;
  frame.Apply(localX, localY, placed.centerX, placed.centerY);
  // (a, b) is where the part's x axis ends up: its direction is the angle and its length the width
  // scale, while (c, d) gives the height scale. Any skew inherited from a turned or squashed
  // parent is not kept.
  placed.rotation = std::atan2(frame.b, frame.a) * kDegrees;
  placed.width = box->width * std::hypot(frame.a, frame.b);
  placed.height = box->height * std::hypot(frame.c, frame.d);
  return placed;
}

// Eases from 0 to 1 with no speed at either end: 0.25 gives 0.156 and 0.5 gives 0.5. Clamping lets
// callers pass elapsed time over duration and stay at 1 once the move is done.
float Smooth(float amount) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  return amount * amount * (3.0f - 2.0f * amount);
}

// Joint angles of one frame, degrees counter-clockwise; right-hand parts mirror the left.
struct JointAngles {
  float armLeft{0.0f};
  float armRight{0.0f};
  float legLeft{0.0f};
  float legRight{0.0f};
  float head{0.0f};
  float headDrop{0.0f};
  float earLeft{0.0f};
  float earRight{0.0f};
  float eyeOpen{1.0f};
  float mouthScale{1.0f};
  float breath{1.0f};
};

// Idle is whatever is not one of the two answer states, so an empty or unknown name also counts.
bool IdleState(std::string_view state) {
  return state != GameClips::kDorimbaBenar && state != GameClips::kDorimbaSalah;
}
}  // namespace

// The pointer refers to the constant table, so it stays valid for the whole run; an unknown name
// gives nullptr.
const PartBox* FindPart(std::string_view name) {
  for (const auto& part : kParts) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

bool IsSkin(std::string_view skin) {
  return std::find(kSkinNames.begin(), kSkinNames.end(), skin) != kSkinNames.end();
}

bool IsHappy(std::string_view state) { return state != GameClips::kDorimbaSalah; }

// Works in layers: the idle sway fills the angles first, then an answer state or a running idle
// action overwrites the ones it needs, and the blink comes last. Angles a branch leaves alone keep
// the idle sway. input.skin is not read, since the costume changes pictures and not the pose.
std::vector<PlacedPart> Pose(const RigInput& input) {
  const float time = std::max(input.stateTime, 0.0f);
  const float breath = kTau * time / 2.4f;
  // Still: every swing stays at zero and every raise or droop is complete.
  const float swing = input.still ? 0.0f : 1.0f;

  // Clips are looked up by name, so an unknown state is replaced by idle before sampling.
  const std::string_view rootState = IdleState(input.state) ? GameClips::kDorimbaIdle : input.state;
  platform::Pose root =
      input.still ? AnimationClips::Settled(rootState) : AnimationClips::Sample(rootState, time);
  JointAngles angles;
  // A negative angle swings a hanging left arm outward, a positive one inward; right-hand parts
  // take the opposite sign. The left arm therefore sways between -7 and -1 degrees, and rests at
  // -4 when still.
  angles.armLeft = -4.0f - 3.0f * swing * std::sin(breath);
  angles.armRight = -angles.armLeft;
  angles.head = 2.0f * swing * std::sin(breath * 0.5f);
  angles.earLeft = 3.0f * swing * std::sin(breath + 0.6f);
  angles.earRight = -angles.earLeft;
  angles.breath = 1.0f + 0.02f * swing * std::sin(breath + 1.2f);

  if (input.state == GameClips::kDorimbaBenar) {
    // Both arms go up and wave; the ears fly; the legs kick in the air; a wider smile.
    const float raise = input.still ? 1.0f : Smooth(time / 0.2f);
    // The wave is added with the same sign to both arms, so they sway to the same side together:
    // the left one between -164 and -136 degrees, the right one between 136 and 164.
    const float wave = 14.0f * swing * std::sin(kTau * time * 2.2f);
    angles.armLeft = -(150.0f + wave) * raise;
    angles.armRight = (150.0f - wave) * raise;
    angles.earLeft = -22.0f * raise + 6.0f * swing * std::sin(kTau * time * 3.0f);
    angles.earRight = -angles.earLeft;
    // Half a sine wave fits the half second from 0.12 to 0.62: the kick is 0 at both ends and 1 at
    // 0.37, so the legs spread to 14 degrees and return without a jump.
    const float kick =
        !input.still && time > 0.12f && time < 0.62f ? std::sin(kTau * (time - 0.12f)) : 0.0f;
    angles.legLeft = -14.0f * kick;
    angles.legRight = 14.0f * kick;
    angles.mouthScale = 1.2f;
  } else if (input.state == GameClips::kDorimbaSalah) {
    // The head shakes "no", then hangs; arms and ears droop.
    const float shake =
        !input.still && time < 0.9f ? std::sin(kTau * time * 3.5f) * (1.0f - time / 0.9f) : 0.0f;
    const float droop = input.still ? 1.0f : Smooth(time / 0.9f);
    // The shake fades to nothing at 0.9 seconds, just as the droop completes, so the head settles
    // tilted at -6 degrees. When still, it takes that final tilt at once.
    angles.head = 14.0f * shake - 6.0f * droop;
    angles.headDrop = -6.0f * droop;
    angles.armLeft = 6.0f * droop;
    angles.armRight = -angles.armLeft;
    angles.earLeft = 16.0f * droop;
    angles.earRight = -angles.earLeft;
    angles.mouthScale = 0.9f;
  } else if (!input.still && input.trigger == GameClips::kIdleActionTrigger &&
             input.triggerTime >= 0.0f && input.triggerTime < kIdleActionSeconds) {
    const float action = input.triggerTime;
    // The action's own body motion is added to the idle clip rather than replacing it. An answer
    // state takes an earlier branch, so it cuts a running action short.
    root = AnimationClips::Combine(root, GameClips::SampleIdleAction(input.aksiLucu, action));
    // Fades the arm pose in over the first 0.25 seconds and out over the last 0.3. The product is
    // 0 at both ends, and at 0.125 seconds the first factor is 0.5.
    const float ramp = Smooth(action / 0.25f) * Smooth((kIdleActionSeconds - action) / 0.3f);
    if (input.aksiLucu == 1) {  // spin, arms out
      angles.armLeft = -50.0f * ramp;
      angles.armRight = 50.0f * ramp;
    } else {  // wave hello with the arm on the viewer's right
      // Outside the fades the arm swings between 123 and 167 degrees, 2.5 times a second.
      angles.armRight = (145.0f + 22.0f * std::sin(kTau * action * 2.5f)) * ramp;
      angles.head = 6.0f * ramp;
    }
  }

  // Blinks come every few seconds of game time, never during a jump, and not when less motion
  // is asked for: a still screen then stays still and is not drawn again.
  const float blinkPhase = std::fmod(std::max(input.clock, 0.0f), kBlinkPeriod);
  if (!input.still && blinkPhase < kBlinkSeconds && input.state != GameClips::kDorimbaBenar) {
    // Falls from 1 to 0.12 at the middle of the blink (0.07 seconds) and rises back to 1 at its
    // end. It stops short of 0, so the eye picture keeps some height.
    angles.eyeOpen = 0.12f + 0.88f * std::abs(blinkPhase / kBlinkSeconds * 2.0f - 1.0f);
  }

  // Read from right to left: the feet are moved to the origin and squashed there, then the body is
  // turned about kTurnY and shifted by the clip's offset. With scaleY 0.8 and no turn or offset,
  // the feet at -130 go to 0, stay there and return to -130, while the rig's centre drops to -26.
  const Affine rootFrame =
      Affine::Translate(root.offsetX, root.offsetY) * Affine::Translate(0.0f, kTurnY) *
      Affine::Rotate(root.rotation) * Affine::Translate(0.0f, kFeetY - kTurnY) *
      Affine::Scale(root.scaleX, root.scaleY) * Affine::Translate(0.0f, -kFeetY);
  // Width and height scale inversely, so the body narrows as it rises, by about 2 percent. The
  // head's joint applies the inverse scale, but its neck offset is still stretched, so the head
  // bobs slightly with each breath.
  const Affine bodyFrame =
      rootFrame * Joint(0.0f, kBodyPivotY, 0.0f, 1.0f / angles.breath, angles.breath);
  // The head rides on the body but does not breathe with it.
  const Affine headFrame = bodyFrame * Joint(0.0f, kNeckY + angles.headDrop, angles.head,
                                             angles.breath, 1.0f / angles.breath);
  // The shadow stays on the ground and shrinks as Dorimba leaves it.
  const float lift = std::max(root.offsetY, 0.0f);
  // At a lift of 40 the shadow has 0.75 of its size, and from 88 upward it stays at 0.45. The
  // root's width scale comes after the clamp, so a squash can take it past those limits.
  const float shadow = std::clamp(1.0f - lift / 160.0f, 0.45f, 1.0f) * root.scaleX;

  std::vector<PlacedPart> parts;
  // Thirteen parts are placed: four of the ten boxes are used twice and just one of the two mouths
  // is used. Room for fourteen avoids growing the vector.
  parts.reserve(kParts.size() + 4);
  // Built from the sideways offset alone and not from rootFrame, so the shadow neither rises nor
  // turns with the body.
  parts.push_back(Place("shadow", Joint(root.offsetX, kGroundY, 0.0f, shadow, shadow), false));
  // The order of these calls is the drawing order. Ears come first so that the head covers their
  // roots, and the body covers the tops of the legs.
  parts.push_back(Place("ear", headFrame * Joint(-kEarX, kEarY, angles.earLeft), false));
  parts.push_back(Place("ear", headFrame * Joint(kEarX, kEarY, angles.earRight), true));
  parts.push_back(Place("leg", rootFrame * Joint(-kLegX, kHipY, angles.legLeft), false));
  parts.push_back(Place("leg", rootFrame * Joint(kLegX, kHipY, angles.legRight), true));
  // The body goes before the arms, and the head after both, hiding the neck joint. Face parts and
  // headwear must follow the head or it would cover them.
  parts.push_back(Place("body", bodyFrame, false));
  parts.push_back(Place("arm", bodyFrame * Joint(-kShoulderX, kShoulderY, angles.armLeft), false));
  parts.push_back(Place("arm", bodyFrame * Joint(kShoulderX, kShoulderY, angles.armRight), true));
  parts.push_back(Place("head", headFrame, false));
  parts.push_back(
      Place("eye", headFrame * Joint(-kEyeX, kEyeY, 0.0f, 1.0f, angles.eyeOpen), false));
  parts.push_back(Place("eye", headFrame * Joint(kEyeX, kEyeY, 0.0f, 1.0f, angles.eyeOpen), true));
  parts.push_back(
      Place(IsHappy(input.state) ? "mouth_happy" : "mouth_sad",
            headFrame * Joint(0.0f, kMouthY, 0.0f, angles.mouthScale, angles.mouthScale), false));
  parts.push_back(Place("accessory", headFrame * Joint(0.0f, kAccessoryY, 0.0f), false));
  return parts;
}

std::vector<std::string> PictureCandidates(std::string_view skin, std::string_view part) {
  std::vector<std::string> names;
  const PartBox* box = FindPart(part);
  if (box == nullptr) return names;
  // For the arm in dorimba_batik this gives "Art/Dorimba/dorimba_batik/arm", then
  // "Art/Dorimba/arm". A part shared by all costumes, such as the head, yields just the second
  // form.
  if (box->perSkin) {
    names.push_back("Art/Dorimba/" + std::string(IsSkin(skin) ? skin : kSkinNames[0]) + "/" +
                    std::string(part));
  }
  // Headwear belongs to a costume: a costume without it goes bare-headed.
  if (part != "accessory") names.push_back("Art/Dorimba/" + std::string(part));
  return names;
}

namespace {
constexpr const char* kSkinColour = "#86CDF5";
constexpr const char* kSkinShade = "#5AA9DE";
constexpr const char* kOutline = "#5B3A29";
constexpr const char* kBelly = "#FFF4DC";

struct Outfit {
  const char* shirt;
  const char* lower;  // shorts or trousers
  const char* shoe;
  bool longSleeves;
  bool longTrousers;
};

// The last return serves dorimba_SD and also any name not matched above.
Outfit OutfitOf(std::string_view skin) {
  if (skin == "dorimba_batik") return {"#9A5B2C", "#3B2A22", "#5B3A26", true, true};
  if (skin == "dorimba_blazer") return {"#26355E", "#474C57", "#1E1E22", true, true};
  if (skin == "dorimba_casual") return {"#25A69A", "#3F6FB5", "#F5F5F5", false, true};
  if (skin == "dorimba_dildo") return {"#F4511E", "#222428", "#39D353", false, false};
  return {"#FBFBFB", "#D32F2F", "#222222", false, false};  // school uniform
}

// The view box equals the pixel size, so shapes are written in rig units. SVG's y runs downward,
// unlike the rig's: the arm's pivot, 0.90 up from the bottom, lies 6.6 below the top here. Each
// size passed in has to match the part's box in kParts.
std::string Svg(int width, int height, const std::string& shapes) {
  const std::string w = std::to_string(width);
  const std::string h = std::to_string(height);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + " " + h + "\">" + shapes + "</svg>";
}

// Starts with a space so that it can follow another attribute directly.
std::string Stroke() {
  return std::string(" stroke='") + kOutline + "' stroke-width='3.5' stroke-linejoin='round'";
}

std::string BodySvg(std::string_view skin, const Outfit& outfit) {
  std::string shapes =
      std::string(
          "<path d='M48 3 C74 3 84 18 88 36 C92 52 94 62 92 70 Q88 86 48 86 Q8 86 4 70 C2 62 4 52 8 36 C12 18 22 3 48 3 Z' fill='") +
      kSkinColour + "'" + Stroke() + "/>";
  // Trousers or shorts, then the shirt over them.
  shapes += std::string("<path d='M4 60 L92 60 Q92 86 48 86 Q4 86 4 60 Z' fill='") + outfit.lower +
            "'" + Stroke() + "/>";
  // The shirt's hem is at 62 and the trousers begin at 60, so the overlap leaves no gap at the
  // waist.
  shapes +=
      std::string(
          "<path d='M48 3 C74 3 84 18 88 36 C90 46 92 54 92 62 L4 62 C4 54 6 46 8 36 C12 18 22 3 48 3 Z' fill='") +
      outfit.shirt + "'" + Stroke() + "/>";
  if (skin == "dorimba_SD") {
    shapes +=
        "<path d='M44 14 L52 14 L55 40 L48 48 L41 40 Z' fill='#D32F2F'/><rect x='62' y='26' width='12' height='8' rx='2' fill='#F9C846'/>";
  } else if (skin == "dorimba_batik") {
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 4; ++column) {
        // The middle row is shifted by 8 for a staggered pattern: the outer rows start at x 22 and
        // the middle one at 30, ending at 81, still inside the 96-wide box.
        const int x = 22 + column * 17 + (row % 2) * 8;
        const int y = 18 + row * 14;
        shapes += "<circle cx='" + std::to_string(x) + "' cy='" + std::to_string(y) +
                  "' r='4' fill='none' stroke='#E8B64C' stroke-width='2'/>";
      }
    }
  } else if (skin == "dorimba_blazer") {
    shapes +=
        "<path d='M38 6 L48 46 L58 6 Z' fill='#FFFFFF'/><path d='M45 12 L51 12 L53 36 L48 42 L43 36 Z' fill='#C62828'/>";
  } else if (skin == "dorimba_casual") {
    shapes +=
        "<path d='M48 20 L52 30 L63 30 L54 37 L57 48 L48 41 L39 48 L42 37 L33 30 L44 30 Z' fill='#FFE082'/>";
  } else if (skin == "dorimba_dildo") {
    shapes +=
        "<path d='M20 14 L24 60 L30 60 L27 12 Z M76 14 L72 60 L66 60 L69 12 Z' fill='#FFFFFF'/>"
        "<path d='M40 22 L56 22 L47 48 L41 48 L49 28 L40 28 Z' fill='#FFFFFF'/>";
  }
  return Svg(96, 88, shapes);
}

// The limb is one line drawn twice, a wide one in the outline colour under a narrower one in the
// skin colour, which leaves an edge of (22 - 14) / 2 = 4 units. The sleeve then covers its upper
// part.
std::string ArmSvg(const Outfit& outfit) {
  std::string shapes =
      std::string("<path d='M14 8 L14 52' fill='none' stroke='") + kOutline +
      "' stroke-width='22' stroke-linecap='round'/><path d='M14 8 L14 52' fill='none' stroke='" +
      kSkinColour + "' stroke-width='14' stroke-linecap='round'/>";
  const int sleeve = outfit.longSleeves ? 44 : 24;
  shapes += "<rect x='2' y='0' width='24' height='" + std::to_string(sleeve) + "' rx='11' fill='" +
            outfit.shirt + "'" + Stroke() + "/>";
  return Svg(28, 66, shapes);
}

std::string LegSvg(const Outfit& outfit) {
  std::string shapes =
      std::string("<path d='M16 2 L16 30' fill='none' stroke='") + kOutline +
      "' stroke-width='25' stroke-linecap='round'/><path d='M16 2 L16 30' fill='none' stroke='" +
      kSkinColour + "' stroke-width='18' stroke-linecap='round'/>";
  const int lower = outfit.longTrousers ? 30 : 14;
  shapes += "<rect x='3' y='0' width='26' height='" + std::to_string(lower) + "' rx='7' fill='" +
            outfit.lower + "'" + Stroke() + "/>";
  // Drawn last, over the foot. The shoe spans y 30 to 46, so long trousers, which end at 30, just
  // meet it, while shorts end at 14 and leave the shin bare.
  shapes += std::string("<ellipse cx='15' cy='38' rx='14.5' ry='8' fill='") + outfit.shoe + "'" +
            Stroke() + "/>";
  return Svg(32, 48, shapes);
}

std::string AccessorySvg(std::string_view skin) {
  auto cap = [](const char* colour, const char* band) {
    return Svg(124, 52,
               std::string("<path d='M22 42 Q24 6 62 6 Q100 6 102 42 Z' fill='") + colour + "'" +
                   Stroke() + "/><rect x='16' y='38' width='92' height='11' rx='5' fill='" + band +
                   "'" + Stroke() + "/>");
  };
  if (skin == "dorimba_SD") return cap("#E8453C", "#FFFFFF");
  if (skin == "dorimba_batik") return cap("#1E1E1E", "#3A3A3A");
  if (skin == "dorimba_casual") return cap("#2EC09F", "#1A8A71");
  if (skin == "dorimba_dildo") {
    return Svg(
        124, 52,
        std::string("<path d='M8 38 Q62 24 116 38 L116 50 Q62 36 8 50 Z' fill='#FFFFFF'") +
            Stroke() +
            "/><path d='M8 43 Q62 29 116 43' fill='none' stroke='#F0533F' stroke-width='4'/>");
  }
  // Of the five costumes, this is reached by dorimba_blazer, which goes bare-headed.
  return {};
}
}  // namespace

std::string FallbackSvg(std::string_view skin, std::string_view part) {
  // Done before any drawing, so that the colours and the costume details come from the same skin.
  if (!IsSkin(skin)) skin = kSkinNames[0];
  const Outfit outfit = OutfitOf(skin);
  if (part == "body") return BodySvg(skin, outfit);
  if (part == "arm") return ArmSvg(outfit);
  if (part == "leg") return LegSvg(outfit);
  if (part == "accessory") return AccessorySvg(skin);
  if (part == "shadow")
    return Svg(150, 18,
               "<ellipse cx='75' cy='9' rx='72' ry='8' fill='#1B2A3A' fill-opacity='0.22'/>");
  if (part == "head") {
    return Svg(152, 130,
               std::string("<ellipse cx='76' cy='70' rx='70' ry='54' fill='") + kSkinColour + "'" +
                   Stroke() +
                   "/><ellipse cx='76' cy='93' rx='31' ry='21' fill='#D3EEFC'/>"
                   "<path d='M67 76 Q76 71 85 76 Q83 84 76 85 Q69 84 67 76 Z' fill='#3A2418'/>"
                   "<ellipse cx='28' cy='88' rx='11' ry='7' fill='#FF9EB5' fill-opacity='0.65'/>"
                   "<ellipse cx='124' cy='88' rx='11' ry='7' fill='#FF9EB5' fill-opacity='0.65'/>");
  }
  if (part == "ear") {
    return Svg(
        42, 64,
        std::string("<path d='M24 4 Q39 6 38 32 Q37 59 21 61 Q5 60 5 37 Q5 8 24 4 Z' fill='") +
            kSkinShade + "'" + Stroke() + "/><ellipse cx='21' cy='35' rx='8' ry='17' fill='" +
            kBelly + "' fill-opacity='0.5'/>");
  }
  if (part == "eye") {
    return Svg(
        20, 26,
        "<ellipse cx='10' cy='13' rx='8.5' ry='11.5' fill='#3A2418'/><circle cx='7' cy='8' r='3.4' fill='#FFFFFF'/>");
  }
  if (part == "mouth_happy") {
    return Svg(44, 24,
               std::string("<path d='M5 3 Q22 8 39 3 Q38 22 22 22 Q6 22 5 3 Z' fill='#8C3B3B'") +
                   Stroke() +
                   "/><path d='M13 17 Q22 11 31 17 Q28 21 22 21 Q16 21 13 17 Z' fill='#FF8A9A'/>");
  }
  if (part == "mouth_sad") {
    return Svg(40, 18,
               std::string("<path d='M6 14 Q20 3 34 14' fill='none' stroke='") + kOutline +
                   "' stroke-width='4' stroke-linecap='round'/>");
  }
  // An unknown part name gives an empty string, the same result as headwear a costume lacks.
  return {};
}

namespace {
// The rig the renderer reads: the animator's state, trigger and idle action become RigInput.
class DorimbaRig : public platform::PartRig {
 public:
  float Width() const override { return kRigWidth; }
  float Height() const override { return kRigHeight; }
  std::string ResolveSkin(std::string_view skin) const override {
    return std::string(IsSkin(skin) ? skin : kSkinNames[0]);
  }
  // Copies the animator's readings into a RigInput and lets Pose do the work. Each placed part
  // takes its name from kParts, so the result does not depend on the views held in `input`.
  std::vector<PlacedPart> Place(std::string_view skin, const platform::Animator* animator,
                                float clock, bool still) const override {
    RigInput input;
    input.skin = skin;
    input.clock = clock;
    input.still = still;
    if (animator != nullptr) {
      input.state = animator->CurrentState();
      input.stateTime = animator->StateTime();
      input.trigger = animator->LastTrigger();
      // Before a first trigger the time is set far beyond any idle action, so Pose cannot take it
      // for one that has just begun.
      input.triggerTime =
          animator->TriggerCount(animator->LastTrigger()) > 0 ? animator->TriggerTime() : 1e9f;
      input.aksiLucu = animator->GetInteger(GameClips::kIdleActionParameter);
    } else {
      // Without an animator the state stays empty, which Pose treats as idle, and the game clock
      // keeps the breathing going.
      input.stateTime = clock;
    }
    return Pose(input);
  }
  // The qualification is required: inside the class a plain FindPart would name this method and
  // call itself. The same holds for the two forwarding methods below.
  const PartBox* FindPart(std::string_view part) const override { return mascot::FindPart(part); }
  std::vector<std::string> PictureCandidates(std::string_view skin,
                                             std::string_view part) const override {
    return mascot::PictureCandidates(skin, part);
  }
  std::string FallbackSvg(std::string_view skin, std::string_view part) const override {
    return mascot::FallbackSvg(skin, part);
  }
};
}  // namespace

// The local static is initialised once, on the first call, so the clips are registered before a
// caller can hold the rig. Later calls share the same object, which is possible because it keeps
// no data of its own.
std::shared_ptr<const platform::PartRig> Rig() {
  static const std::shared_ptr<const platform::PartRig> rig = [] {
    GameClips::Register();  // the rig's root motion is the mascot's clips
    return std::make_shared<DorimbaRig>();
  }();
  return rig;
}

}  // namespace mascot
