#pragma once

#include <array>

#include "platform/Component.h"
#include "platform/Deferred.h"
#include "platform/Widgets.h"

// The send-a-riddle dialog: watches its four fields, lets the send button be pressed as soon as
// all four hold text, sends the riddle and handles the outcome: a sent riddle empties and
// closes the form, so the thank-you is seen; a press while a send is under way says so. Lives
// on the popup object, so opening the popup enables it and closing disables it.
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
  // The line saying the last send failed, or that one is under way.
  platform::GameObject* _failureLine{nullptr};
  // The send button's caption: it reads kSendingCaption while a send is under way.
  platform::Label* _sendCaption{nullptr};

  static constexpr const char* kFailureText =
      "Tebakan gagal dikirim. Periksa koneksi, lalu coba lagi.";
  static constexpr const char* kSendingText = "Sabar, ya. Tebakanmu sedang dikirim...";
  static constexpr const char* kSendCaption = "Kirim Tebakan";
  static constexpr const char* kSendingCaption = "Mengirim...";

  // Each flag: whether its field's text is empty, as typed (followed every frame and at every
  // end of editing) or as cleared.
  bool isNamaEmpty{true};
  bool isSoalEmpty{true};
  bool isJawabanEmpty{true};
  bool isAlasanEmpty{true};
  bool isSendingTebakan{false};

  // Raised after a successful send, also when the dialog has been closed meanwhile.
  platform::Listeners<> onTebakanSuksesDikirim;

  // The send button's listener: a send, or, while one is under way, the line that says so.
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
  void ShowLine(const char* text);
  // The empty flags from the fields' texts as they stand.
  void FollowFields();
  bool HasSceneReferences() const;

  // Dropped only when the dialog itself goes away: closing it leaves the send running, but a
  // destroyed dialog cannot take the outcome.
  platform::Subscription _sending;
};
