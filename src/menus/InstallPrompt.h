#pragma once

#include <cstdint>

#include "platform/Component.h"

namespace platform {
class GameObject;
}  // namespace platform

// The title screen's "Pasang di layar utama" button: shown only while the browser says it can
// install the game, and never again once the player installed it or turned the browser's prompt
// down (kept in the settings store). It stands in the subtitle's place while it shows.
class InstallPrompt : public platform::Component {
 public:
  static constexpr const char* kCaption = "Pasang di layar utama";
  // 1: installed, 2: the browser's prompt was turned down. Either way it is not offered again.
  static constexpr const char* kDoneKey = "InstallPromptDone";
  static constexpr int32_t kInstalled = 1;
  static constexpr int32_t kDeclined = 2;

  platform::GameObject* _button{nullptr};
  platform::GameObject* _subtitle{nullptr};

  InstallPrompt();
  ~InstallPrompt() override;

  // The button's press: the browser's own prompt.
  void InstallApp();
  bool Shown() const { return _shown; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Follow();
  bool _shown{false};
};
