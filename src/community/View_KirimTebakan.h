#pragma once

#include <array>

#include "platform/Component.h"
#include "platform/Deferred.h"
#include "platform/Widgets.h"

// The send-a-riddle dialog: watches its four fields, lets the send button be pressed only when
// all four are filled, sends the riddle and handles the outcome. Lives on the popup object, so
// opening the popup enables it and closing disables it.
class View_KirimTebakan : public platform::Component {
 public:
  View_KirimTebakan();
  ~View_KirimTebakan() override;

  // Scene references, handed over by the dialog's builder.
  platform::InputField* Nama{nullptr};
  platform::InputField* Soal{nullptr};
  platform::InputField* Jawaban{nullptr};
  platform::InputField* Alasan{nullptr};
  platform::Button* Button_KirimTebakan{nullptr};
  // The notes "60/60" … beside the four fields' captions, shown while a field is full.
  std::array<platform::GameObject*, 4> _limitNotes{};
  // The line saying the last send failed.
  platform::GameObject* _failureLine{nullptr};

  static constexpr const char* kFailureText = "Tebakan gagal dikirim. Periksa koneksi, lalu coba lagi.";

  // Each flag: whether its field's text was empty at its last end of editing or clearing.
  bool isNamaEmpty{true};
  bool isSoalEmpty{true};
  bool isJawabanEmpty{true};
  bool isAlasanEmpty{true};
  bool isSendingTebakan{false};

  // Raised after a successful send, also when the dialog has been closed meanwhile.
  platform::Listeners<> onTebakanSuksesDikirim;

  // The send button's listener: non-pressable at once, then SendTebakan().
  void OnButtonKirimClicked();
  // Starts one send of the fields' texts as they stand; refused while one is under way.
  void SendTebakan();
  // Pressable exactly when none of the four empty flags is set.
  void checkButtonAvailability();
  // Empties the four fields and sets the four empty flags.
  void ClearAllField();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // The limit notes and the send button's look follow the fields and the button.
  void Update() override;

 private:
  void OnTebakanTerkirim(bool terkirim);
  bool HasSceneReferences() const;

  // Dropped only when the dialog itself goes away: closing it leaves the send running, but a
  // destroyed dialog cannot take the outcome.
  platform::Subscription _sending;
};
