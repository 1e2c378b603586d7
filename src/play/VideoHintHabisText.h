#pragma once

#include "platform/Component.h"

// The notice that no rewarded video is available: it hides its own object three seconds
// after it was shown. Showing it again while it is visible does not restart the time.
class VideoHintHabisText : public platform::Component {
 public:
  static constexpr float kLifeSeconds = 3.0f;
  float _life{kLifeSeconds};

 protected:
  void OnEnable() override;
  void Update() override;
};
