#pragma once

#include <string_view>

#include "platform/AnimationClips.h"

// The game's animator states and what they look like. Screens play them by these names only,
// so a misspelt state cannot silently leave an object still.
//
//  kDorimbaIdle        slow breathing bob (loops)
//  kDorimbaBenar       a jump with a squash on landing, then a happy sway (loops)
//  kDorimbaSalah       a shake, then a droop that stays while the state lasts
//  kWrongAnswer        a sideways shake with a red flash (0.6 s)
//  kVideoAvailable     a gentle pulse with a wiggle now and then (loops)
//  kVideoIdle          greyed and still: no video to offer
//  kTambahBantuan      a pop with a golden flash: hints were added (0.8 s)
//  kIdleActionTrigger  the mascot's idle actions, by kIdleActionParameter: 0 = wave, 1 = spin (1.6 s)
namespace GameClips {
inline constexpr std::string_view kDorimbaIdle = "dorimbaIdle";
inline constexpr std::string_view kDorimbaBenar = "DorimbaBenar";
inline constexpr std::string_view kDorimbaSalah = "DorimbaSalah";
inline constexpr std::string_view kWrongAnswer = "WrongAnswer";
inline constexpr std::string_view kVideoAvailable = "videoButtonAvailable";
inline constexpr std::string_view kVideoIdle = "videoButtonIdle";
inline constexpr std::string_view kTambahBantuan = "AnimasiTambahBantuan";
inline constexpr std::string_view kIdleActionTrigger = "triggerAksi";
inline constexpr std::string_view kIdleActionParameter = "aksiLucu";

// Seconds an idle action lasts after kIdleActionTrigger.
inline constexpr float kIdleActionSeconds = 1.6f;

// Registers every clip above with the platform's clip registry (again is harmless).
void Register();
// The idle action started by kIdleActionTrigger, `seconds` after it fired (identity once over).
platform::Pose SampleIdleAction(int aksiLucu, float seconds);
}  // namespace GameClips
