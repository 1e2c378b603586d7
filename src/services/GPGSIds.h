#pragma once

#include <array>
#include <cstdint>

#include "platform/Config.h"

// The identifiers the games service issued for the game's five achievements. They are settings
// (data/config.json); the code only names them. The names rank the player's cleverness.
struct GPGSIds {
  static const platform::ConfigSetting achievement_boleh_juga;
  static const platform::ConfigSetting achievement_hmmm_ok;
  static const platform::ConfigSetting achievement_sepertinya_sudah_mulai_pintar;
  static const platform::ConfigSetting achievement_bisa_jadi;
  static const platform::ConfigSetting achievement_pinter_tapi_nggak_pinter_banget;

  // One achievement: its field name, its identifier setting and the solved-puzzle count that
  // must be exceeded to earn it.
  struct Rung {
    const char* field;
    const platform::ConfigSetting* id;
    int32_t threshold;
  };
  // Highest threshold first: the order in which the achievement check reports them.
  static const std::array<Rung, 5> kLadder;
};
