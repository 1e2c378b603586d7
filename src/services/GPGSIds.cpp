/*
 * Defines the settings that hold the achievement identifiers, each with an empty default, and the
 * ladder that pairs each setting with a solved count. The controller's achievement check walks the
 * ladder and reads the identifier text through these pointers only when it needs it.
 */
#include "services/GPGSIds.h"

using platform::ConfigSetting;
using platform::SettingType;

const ConfigSetting GPGSIds::achievement_boleh_juga{
    "games.achievement.boleh_juga", SettingType::Text, "",
    "games-service id of the achievement for more than 10 solved riddles"};
const ConfigSetting GPGSIds::achievement_hmmm_ok{
    "games.achievement.hmmm_ok", SettingType::Text, "",
    "games-service id of the achievement for more than 20 solved riddles"};
const ConfigSetting GPGSIds::achievement_sepertinya_sudah_mulai_pintar{
    "games.achievement.sepertinya_sudah_mulai_pintar", SettingType::Text, "",
    "games-service id of the achievement for more than 50 solved riddles"};
const ConfigSetting GPGSIds::achievement_bisa_jadi{
    "games.achievement.bisa_jadi", SettingType::Text, "",
    "games-service id of the achievement for more than 60 solved riddles"};
const ConfigSetting GPGSIds::achievement_pinter_tapi_nggak_pinter_banget{
    "games.achievement.pinter_tapi_nggak_pinter_banget", SettingType::Text, "",
    "games-service id of the achievement for more than 100 solved riddles"};

// Counts must be exceeded, not just reached: 60 solved earns the entries for 50, 20 and 10 but not
// the one for 60. Entries hold addresses of the settings, so building the table reads no
// identifier.
const std::array<GPGSIds::Rung, 5> GPGSIds::kLadder{{
    {"achievement_pinter_tapi_nggak_pinter_banget",
     &GPGSIds::achievement_pinter_tapi_nggak_pinter_banget, 100},
    {"achievement_bisa_jadi", &GPGSIds::achievement_bisa_jadi, 60},
    {"achievement_sepertinya_sudah_mulai_pintar",
     &GPGSIds::achievement_sepertinya_sudah_mulai_pintar, 50},
    {"achievement_hmmm_ok", &GPGSIds::achievement_hmmm_ok, 20},
    {"achievement_boleh_juga", &GPGSIds::achievement_boleh_juga, 10},
}};
