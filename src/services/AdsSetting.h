#pragma once

#include <string>

namespace com::tamuri::ads {

// The ad identifiers of one platform. The values are settings of the configuration file; the
// scene builder fills the records from there.
class AdsSetting {
 public:
  std::string _appID;
  std::string _bannerID;
  std::string _interstitialID;
  std::string _rewardedID;

  const std::string& APP_ID() const { return _appID; }
  const std::string& BANNER_ADS_ID() const { return _bannerID; }
  const std::string& INTERSTITIAL_ADS_ID() const { return _interstitialID; }
  const std::string& REWARDED_ADS_ID() const { return _rewardedID; }
};

}  // namespace com::tamuri::ads
