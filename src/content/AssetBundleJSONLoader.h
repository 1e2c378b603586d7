#pragma once

#include <optional>
#include <string>

#include "platform/Component.h"

// The loading screen's loader. Whatever happens at start-up it leaves a quiz text in its
// static slot, which outlives the loading screen and which the content manager parses.
class AssetBundleJSONLoader : public platform::Component {
 public:
  // The downloaded (or default) quiz text; empty when none was obtained.
  static inline std::optional<std::string> QuizData;
};
