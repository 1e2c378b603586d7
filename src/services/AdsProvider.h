#pragma once

#include <cstdint>

// The ad networks the ad layer knows by name. Only Google Mobile Ads is in service.
enum class AdsProvider : int32_t {
  // A further network that nothing in the game uses.
  Unused = 0,
  GoogleMobileAds = 1,
  ZaprAds = 2,
  YouAppiAds = 3,
};
