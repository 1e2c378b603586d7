#pragma once

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"

// The short thank-you the player sees after a riddle has reached the makers. It stands over
// every screen, because the send may finish after the dialog has been closed.
class View_TerimaKasih : public platform::Component {
 public:
  // Singleton: the dialog's success listener reaches it without knowing the scene's layout.
  static inline View_TerimaKasih* Instance = nullptr;

  static constexpr const char* kText = "Terima kasih! Tebakanmu sudah terkirim.";
  static constexpr float kShowSeconds = 3.0f;

  View_TerimaKasih();
  ~View_TerimaKasih() override;

  // Scene references.
  platform::GameObject* _panel{nullptr};
  platform::Label* _label{nullptr};

  // Shows the thank-you for kShowSeconds; a second success restarts the time.
  void Show();
  // The same notice with another text (a report's thanks).
  void ShowText(const char* text);
  bool IsShowing() const;

 private:
  platform::Routine HideLater();
};
