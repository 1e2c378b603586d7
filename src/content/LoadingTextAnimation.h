#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Event.h"

namespace platform {
class Label;
}

using UpdateProgress = platform::EventHandler<>;

// The loading caption: a fixed text followed by one to three dots, stepped once per check of
// a pending request, so a slow network shows that the game is still alive.
class LoadingTextAnimation : public platform::Component {
 public:
  static constexpr const char* kDefaultBaseText = "Tunggu yah, kita siap-siap dulu";

  // Raised by the loader at every check of a pending request.
  static inline platform::Event<> OnLoadingProgress;
  // Raises OnLoadingProgress; does nothing without a handler.
  static void UpdateLoadingText() { OnLoadingProgress.Raise(); }

  std::string BaseText{kDefaultBaseText};
  platform::Label* LoadingText{nullptr};
  int32_t loadingPoint{1};

  ~LoadingTextAnimation() override;

  // One step of the dots: 2, 3, 1, 2, ...
  void LoadingTextAnimation_OnLoadingProgress();
  // BaseText followed by `dots` full stops.
  static std::string CaptionWithDots(const std::string& baseText, int32_t dots);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
