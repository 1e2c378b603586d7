#if DORIMBA_HAVE_SDL
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "platform/AnimationClips.h"
#include "play/GameClips.h"
#include "play/MascotRig.h"

namespace {
using platform::Pose;
namespace AnimationClips = platform::AnimationClips;
// The game's clips, as the puzzle screen registers them.
const bool kClipsRegistered = (GameClips::Register(), true);

TEST(AnimationClips, OneShotClipsMoveWhilePlayingAndEndWhereTheyBegan) {
  for (const char* state : {"WrongAnswer", "AnimasiTambahBantuan"}) {
    const float duration = AnimationClips::Duration(state);
    ASSERT_GT(duration, 0.0f) << state;
    EXPECT_FALSE(AnimationClips::Sample(state, duration * 0.3f).IsIdentity()) << state;
    // The end itself already counts as finished: at exactly the duration the pose must be the
    // identity, not one step later.
    EXPECT_TRUE(AnimationClips::Sample(state, duration).IsIdentity()) << state;
    EXPECT_TRUE(AnimationClips::Sample(state, duration + 10.0f).IsIdentity()) << state;
  }
  EXPECT_FALSE(GameClips::SampleIdleAction(1, 0.5f).IsIdentity());
  EXPECT_TRUE(GameClips::SampleIdleAction(1, mascot::kIdleActionSeconds).IsIdentity());
}

TEST(AnimationClips, UnknownStatesAndNothingPlayedLookNormal) {
  EXPECT_TRUE(AnimationClips::Sample("", 1.0f).IsIdentity());
  EXPECT_TRUE(AnimationClips::Sample("NoSuchState", 1.0f).IsIdentity());
  EXPECT_FALSE(AnimationClips::IsKnown("NoSuchState"));
  for (const char* state :
       {"dorimbaIdle", "DorimbaBenar", "DorimbaSalah", "WrongAnswer", "videoButtonAvailable",
        "videoButtonIdle", "AnimasiTambahBantuan", "triggerAksi"}) {
    EXPECT_TRUE(AnimationClips::IsKnown(state)) << state;
  }
}

TEST(AnimationClips, EachStateShowsItsMeaning) {
  // The success jump leaves the ground, then lands.
  EXPECT_GT(AnimationClips::Sample("DorimbaBenar", 0.37f).offsetY, 40.0f);
  EXPECT_NEAR(AnimationClips::Sample("DorimbaBenar", 0.7f).offsetY, 0.0f, 0.01f);
  // The failure ends in a droop that stays.
  EXPECT_LT(AnimationClips::Sample("DorimbaSalah", 5.0f).offsetY, -4.0f);
  EXPECT_EQ(AnimationClips::Sample("DorimbaSalah", 5.0f),
            AnimationClips::Sample("DorimbaSalah", 50.0f));
  // A wrong answer shakes sideways in red.
  const Pose wrong = AnimationClips::Sample("WrongAnswer", 0.04f);
  EXPECT_GT(std::abs(wrong.offsetX), 3.0f);
  EXPECT_LT(wrong.tint.g, 0.8f);
  // No video: greyed; a video: larger at some point of its pulse.
  EXPECT_LT(AnimationClips::Sample("videoButtonIdle", 0.0f).tint.r, 0.8f);
  float largest = 0.0f;
  for (int i = 0; i < 60; ++i)
    largest = std::max(largest, AnimationClips::Sample("videoButtonAvailable", i * 0.02f).scaleX);
  EXPECT_GT(largest, 1.04f);
  // Idle breathing repeats.
  EXPECT_NEAR(AnimationClips::Sample("dorimbaIdle", 0.5f).offsetY,
              AnimationClips::Sample("dorimbaIdle", 2.9f).offsetY, 1e-4f);
  EXPECT_GT(std::abs(AnimationClips::Sample("dorimbaIdle", 0.5f).offsetY -
                     AnimationClips::Sample("dorimbaIdle", 1.7f).offsetY),
            1.0f);
}

TEST(AnimationClips, CombineAddsOffsetsAndMultipliesTheRest) {
  Pose outer;
  outer.offsetX = 2.0f;
  outer.scaleY = 2.0f;
  outer.alpha = 0.5f;
  Pose inner;
  inner.offsetX = 3.0f;
  inner.scaleY = 1.5f;
  inner.tint = {0.5f, 1.0f, 1.0f, 1.0f};
  const Pose both = AnimationClips::Combine(outer, inner);
  EXPECT_FLOAT_EQ(both.offsetX, 5.0f);
  EXPECT_FLOAT_EQ(both.scaleY, 3.0f);
  // Only one side sets alpha, and only the other sets the tint: 0.5 * 1 stays 0.5. This holds only
  // while an untouched Pose has 1 in its factors.
  EXPECT_FLOAT_EQ(both.alpha, 0.5f);
  EXPECT_FLOAT_EQ(both.tint.r, 0.5f);
}

std::vector<mascot::PlacedPart> Rig(std::string_view skin, std::string_view state, float stateTime,
                                    std::string_view trigger = {}, float triggerTime = 1e9f,
                                    int aksiLucu = 0, float clock = 0.0f) {
  mascot::RigInput input;
  input.skin = skin;
  input.state = state;
  input.stateTime = stateTime;
  input.trigger = trigger;
  input.triggerTime = triggerTime;
  input.aksiLucu = aksiLucu;
  input.clock = clock;
  return mascot::Pose(input);
}

const mascot::PlacedPart* Find(const std::vector<mascot::PlacedPart>& parts, std::string_view name,
                               int index = 0) {
  for (const auto& part : parts) {
    if (part.part == name && index-- == 0) return &part;
  }
  return nullptr;
}

// The rig point where a hanging part ends (its hand or foot): the box edge opposite the pivot.
float LowestY(const mascot::PlacedPart& part) {
  // rotation is in degrees and y grows upwards. With centerY 10 and height 40, a part hanging at 0
  // degrees ends at -10, and one turned by 180 degrees ends at 30.
  const float radians = part.rotation * 3.14159265f / 180.0f;
  return part.centerY - std::cos(radians) * part.height * 0.5f;
}

TEST(MascotRig, IdleShowsEveryPartOnceOrAsAPairInsideTheFrame) {
  const auto parts = Rig("dorimba_SD", "dorimbaIdle", 0.3f);
  // A multiset keeps duplicates, so a part placed twice by mistake is counted.
  std::multiset<std::string_view> names;
  for (const auto& part : parts) {
    names.insert(part.part);
    EXPECT_LE(std::abs(part.centerX), mascot::kRigWidth * 0.5f) << part.part;
    EXPECT_LE(std::abs(part.centerY), mascot::kRigHeight * 0.5f) << part.part;
  }
  for (const char* pair : {"ear", "eye", "arm", "leg"}) EXPECT_EQ(names.count(pair), 2u) << pair;
  for (const char* single : {"body", "head", "mouth_happy", "accessory", "shadow"}) {
    EXPECT_EQ(names.count(single), 1u) << single;
  }
  // The right-hand part of each pair is the mirror image of the left one.
  EXPECT_FALSE(Find(parts, "arm", 0)->mirrored);
  // In the list the left part of a pair comes before the right one; the tests below rely on this
  // when they use 0 and 1 as sides.
  EXPECT_TRUE(Find(parts, "arm", 1)->mirrored);
  EXPECT_LT(Find(parts, "arm", 0)->centerX, 0.0f);
  EXPECT_GT(Find(parts, "arm", 1)->centerX, 0.0f);
}

TEST(MascotRig, StatesMoveThePartsTheyAreAbout) {
  const auto idle = Rig("dorimba_SD", "dorimbaIdle", 0.3f);
  // Success: both hands above the shoulders, the whole body in the air.
  const auto cheer = Rig("dorimba_SD", "DorimbaBenar", 0.37f);
  for (int side : {0, 1}) {
    EXPECT_GT(Find(cheer, "arm", side)->centerY, Find(idle, "arm", side)->centerY + 30.0f) << side;
  }
  EXPECT_GT(Find(cheer, "body", 0)->centerY, Find(idle, "body", 0)->centerY + 40.0f);
  // Failure: the sad mouth and a head turned while it shakes.
  const auto sad = Rig("dorimba_SD", "DorimbaSalah", 0.07f);
  // The expression changes by swapping parts, so the happy mouth has to be gone as well, or both
  // would be drawn.
  EXPECT_NE(Find(sad, "mouth_sad"), nullptr);
  EXPECT_EQ(Find(sad, "mouth_happy"), nullptr);
  EXPECT_GT(std::abs(Find(sad, "head")->rotation), 5.0f);
  // Idle action 0: the right arm waves above its shoulder; 1: the whole body turns.
  const auto wave = Rig("dorimba_SD", "dorimbaIdle", 5.0f, "triggerAksi", 0.8f, 0);
  EXPECT_GT(LowestY(*Find(wave, "arm", 1)), Find(idle, "arm", 1)->centerY + 20.0f);
  // The other arm must not join in. The 8 degrees leave room for idle movement, since the two rigs
  // are taken at different state times.
  EXPECT_NEAR(Find(wave, "arm", 0)->rotation, Find(idle, "arm", 0)->rotation, 8.0f);
  const auto spin = Rig("dorimba_SD", "dorimbaIdle", 5.0f, "triggerAksi", 0.8f, 1);
  EXPECT_GT(std::abs(Find(spin, "body")->rotation), 90.0f);
  // Once the action is over, idle again.
  const auto after = Rig("dorimba_SD", "dorimbaIdle", 0.3f, "triggerAksi", 5.0f, 1);
  // The trigger name is still set here; the 5 s since it fired are what end the action. Both rigs
  // use state time 0.3, so the rotations can be compared directly.
  EXPECT_FLOAT_EQ(Find(after, "body")->rotation, Find(idle, "body")->rotation);
}

// Less motion: every state rests in one pose whatever the time, and the pose still says what
// the state means.
TEST(AnimationClips, SettledPosesKeepTheMeaningWithoutTheMotion) {
  for (const char* state :
       {"dorimbaIdle", "DorimbaBenar", "videoButtonAvailable", "AnimasiTambahBantuan"}) {
    EXPECT_TRUE(AnimationClips::Settled(state).IsIdentity()) << state;
  }
  EXPECT_EQ(AnimationClips::Settled("DorimbaSalah"), AnimationClips::Sample("DorimbaSalah", 50.0f));
  EXPECT_EQ(AnimationClips::Settled("videoButtonIdle"),
            AnimationClips::Sample("videoButtonIdle", 0.0f));
}

// Regression: with less motion a wrong entry lost its red, which is a colour cue, not motion.
// The rows stand still and red for as long as the clip lasts, then look as before.
TEST(AnimationClips, WithLessMotionAWrongEntryStaysRedWithoutTheShake) {
  const float length = AnimationClips::Duration("WrongAnswer");
  ASSERT_GT(length, 0.0f);
  const platform::Pose moving = AnimationClips::Sample("WrongAnswer", 0.0f);
  for (const float seconds : {0.0f, length * 0.5f, length * 0.95f}) {
    const platform::Pose still = AnimationClips::Still("WrongAnswer", seconds);
    EXPECT_EQ(still.offsetX, 0.0f) << seconds;
    EXPECT_NEAR(still.tint.r, moving.tint.r, 1e-4f) << seconds;
    EXPECT_NEAR(still.tint.g, moving.tint.g, 1e-4f) << seconds;
    EXPECT_NEAR(still.tint.b, moving.tint.b, 1e-4f) << seconds;
    EXPECT_LT(still.tint.g, 0.6f) << seconds;
  }
  EXPECT_TRUE(AnimationClips::Still("WrongAnswer", length).IsIdentity());
  // Looping and holding states stay in their settled pose.
  EXPECT_EQ(AnimationClips::Still("videoButtonIdle", 100.0f),
            AnimationClips::Settled("videoButtonIdle"));
}

std::vector<mascot::PlacedPart> StillRig(std::string_view state, float stateTime,
                                         std::string_view trigger = {}, float triggerTime = 1e9f,
                                         int aksiLucu = 0) {
  mascot::RigInput input;
  input.skin = "dorimba_SD";
  input.state = state;
  input.stateTime = stateTime;
  input.trigger = trigger;
  input.triggerTime = triggerTime;
  input.aksiLucu = aksiLucu;
  input.still = true;
  return mascot::Pose(input);
}

bool SamePlaces(const std::vector<mascot::PlacedPart>& a,
                const std::vector<mascot::PlacedPart>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].part != b[i].part || std::abs(a[i].centerX - b[i].centerX) > 1e-4f ||
        std::abs(a[i].centerY - b[i].centerY) > 1e-4f ||
        std::abs(a[i].rotation - b[i].rotation) > 1e-3f) {
      return false;
    }
  }
  return true;
}

TEST(MascotRig, StillTheMascotStopsMovingButKeepsItsExpression) {
  for (const char* state : {"dorimbaIdle", "DorimbaBenar", "DorimbaSalah"}) {
    EXPECT_TRUE(SamePlaces(StillRig(state, 0.05f), StillRig(state, 0.37f))) << state;
    EXPECT_TRUE(SamePlaces(StillRig(state, 0.37f), StillRig(state, 4.2f))) << state;
    // Moving, the same two moments differ: the comparison can tell.
    EXPECT_FALSE(SamePlaces(Rig("dorimba_SD", state, 0.05f), Rig("dorimba_SD", state, 0.37f)))
        << state;
  }
  const auto idle = StillRig("dorimbaIdle", 1.0f);
  const auto cheer = StillRig("DorimbaBenar", 0.01f);
  EXPECT_NE(Find(cheer, "mouth_happy"), nullptr);
  // Arms up at once, feet on the ground.
  for (int side : {0, 1})
    EXPECT_GT(Find(cheer, "arm", side)->centerY, Find(idle, "arm", side)->centerY + 30.0f);
  EXPECT_NEAR(Find(cheer, "body")->centerY, Find(idle, "body")->centerY, 0.5f);
  const auto sad = StillRig("DorimbaSalah", 0.01f);
  EXPECT_NE(Find(sad, "mouth_sad"), nullptr);
  EXPECT_EQ(Find(sad, "mouth_happy"), nullptr);
  EXPECT_LT(Find(sad, "head")->centerY, Find(idle, "head")->centerY);
  // No idle action: no spin.
  EXPECT_TRUE(SamePlaces(StillRig("dorimbaIdle", 5.0f, "triggerAksi", 0.8f, 1), idle));
}

TEST(MascotRig, EyesBlinkNowAndThen) {
  const float open = Find(Rig("dorimba_SD", "dorimbaIdle", 1.0f, {}, 1e9f, 0, 1.0f), "eye")->height;
  const float shut =
      Find(Rig("dorimba_SD", "dorimbaIdle", 1.0f, {}, 1e9f, 0, 3.7f * 2 + 0.07f), "eye")->height;
  EXPECT_LT(shut, open * 0.5f);
  // With less motion the eyes stay open: a still screen has nothing to draw again.
  mascot::RigInput still;
  still.skin = "dorimba_SD";
  still.state = "dorimbaIdle";
  still.stateTime = 1.0f;
  still.still = true;
  still.clock = 1.0f;
  const float stillOpen = Find(mascot::Pose(still), "eye")->height;
  still.clock = 3.7f * 2 + 0.07f;
  EXPECT_EQ(Find(mascot::Pose(still), "eye")->height, stillOpen);
}

TEST(MascotRig, CostumesLookDifferentAndKeepTheirHeadwear) {
  std::set<std::string> bodies;
  for (std::string_view skin : mascot::kSkinNames) bodies.insert(mascot::FallbackSvg(skin, "body"));
  EXPECT_EQ(bodies.size(), mascot::kSkinNames.size());
  EXPECT_TRUE(mascot::FallbackSvg("dorimba_blazer", "accessory").empty());
  EXPECT_FALSE(mascot::FallbackSvg("dorimba_SD", "accessory").empty());
  // Unknown skins fall back to the school uniform.
  EXPECT_EQ(mascot::FallbackSvg("nonsense", "body"), mascot::FallbackSvg("dorimba_SD", "body"));
  EXPECT_EQ(mascot::PictureCandidates("dorimba_batik", "body"),
            (std::vector<std::string>{"Art/Dorimba/dorimba_batik/body", "Art/Dorimba/body"}));
  EXPECT_EQ(mascot::PictureCandidates("dorimba_batik", "head"),
            (std::vector<std::string>{"Art/Dorimba/head"}));
  EXPECT_EQ(mascot::PictureCandidates("dorimba_blazer", "accessory"),
            (std::vector<std::string>{"Art/Dorimba/dorimba_blazer/accessory"}));
}

}  // namespace
#endif
