#pragma once

#include <cstdint>

#include "platform/Component.h"

namespace platform {
class GameObject;
}  // namespace platform

// The title screen's "Pasang di layar utama" button: shown only while the browser says it can
// install the game, and never again once the player installed it or turned the browser's prompt
// down (kept in the settings store). It stands in the subtitle's place while it shows.
// Where the browser installs only from its own menu (Safari on iPhone and iPad), a short hint
// with the Share icon says how, in the same place, once: at the first title screen that shows it.
class InstallPrompt : public platform::Component {
 public:
  static constexpr const char* kCaption = "Pasang di layar utama";
  // 1: installed, 2: the browser's prompt was turned down. Either way it is not offered again.
  static constexpr const char* kDoneKey = "InstallPromptDone";
  static constexpr int32_t kInstalled = 1;
  static constexpr int32_t kDeclined = 2;
  static constexpr const char* kHintCaption = "Tambahkan ke Layar Utama";
  static constexpr const char* kHintHow = "Ketuk Bagikan, lalu pilih:";
  // 1 once the hint was shown.
  static constexpr const char* kHintShownKey = "InstallHintShown";

  platform::GameObject* _button{nullptr};
  platform::GameObject* _subtitle{nullptr};
  platform::GameObject* _hint{nullptr};

  InstallPrompt();
  ~InstallPrompt() override;

  // The button's press: the browser's own prompt.
  void InstallApp();
  // The hint's press: it has been read.
  void CloseInstallHint();
  bool Shown() const { return _shown; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Follow();
  bool _shown{false};
  bool _hintShown{false};   // on screen now
  bool _hintClosed{false};  // read and closed in this run
};
