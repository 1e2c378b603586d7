#pragma once

// What the game state needs of the ad layer: every third screen change, the held interstitial
// is discarded and a new one starts loading. The ads facade implements it.
class InterstitialRefresher {
 public:
  virtual ~InterstitialRefresher() = default;
  virtual void RefreshInterstitial() = 0;
};
