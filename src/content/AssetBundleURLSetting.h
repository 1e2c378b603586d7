#pragma once

#include <string>

// The two addresses the content update uses on one platform.
struct AssetBundleURLSetting {
  std::string ManifestURL;  // version endpoint: plain text holding the content version after "CRC"
  std::string AssetURL;     // the content bundle that holds the quiz text
};
