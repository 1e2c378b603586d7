#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The mascot's costumes; a member's name is the skin name the skeleton is dressed in.
enum class KOSTUM_TIPE : int32_t {
  dorimba_SD = 0,
  dorimba_batik = 1,
  dorimba_blazer = 2,
  dorimba_casual = 3,
  dorimba_dildo = 4,
};

constexpr int32_t kCostumeCount = 5;

constexpr std::string_view SkinName(KOSTUM_TIPE costume) {
  constexpr std::array<std::string_view, kCostumeCount> kNames{
      "dorimba_SD", "dorimba_batik", "dorimba_blazer", "dorimba_casual", "dorimba_dildo"};
  const auto index = static_cast<int32_t>(costume);
  return index >= 0 && index < kCostumeCount ? kNames[static_cast<std::size_t>(index)] : kNames[0];
}
