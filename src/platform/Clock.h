#pragma once

#include <cstdint>

namespace platform {

// The wall clock as the player's device shows it: the instant and the local time zone's offset.
// Automation and tests fix it to walk a player through dates and zones; the game never reads
// the system's time itself.
namespace Clock {

struct Reading {
  int64_t utcSeconds{0};     // seconds since 1970-01-01 00:00 UTC
  int32_t offsetMinutes{0};  // the local zone's offset from UTC, east positive
};

// The fixed reading when one is set, else the device's clock and zone.
Reading Now();
// Fixes what Now() returns until UseDevice(); it does not advance by itself.
void SetFixed(Reading reading);
void UseDevice();
bool IsFixed();

}  // namespace Clock
}  // namespace platform
