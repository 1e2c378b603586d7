#include "community/View_KirimTebakan.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "community/KirimTebakanController.h"
#include "community/StructTebakanKiriman.h"
#include "platform/GameObject.h"
#include "platform/Inspector.h"
#include "platform/Log.h"

View_KirimTebakan::View_KirimTebakan() {
  // Registered at creation rather than at Awake: the popup starts hidden, and automation reads
  // the button's state before it is first opened.
  platform::Inspector::Register(this, [this](nlohmann::json& state) {
    // Read afresh at each call; a button not yet handed over reports as non-pressable.
    state["kirimTebakan"] = {
        {"sending", isSendingTebakan},
        {"buttonInteractable", Button_KirimTebakan != nullptr && Button_KirimTebakan->interactable},
    };
  });
}

View_KirimTebakan::~View_KirimTebakan() {
  // The outcome callback captures `this`, so it must be cut off before the members go.
  _sending.Dispose();
  platform::Inspector::Unregister(this);
}

// The notes and the failure line are left out because their uses check them for null; without the
// five listed here the lifecycle methods and SendTebakan() return early.
bool View_KirimTebakan::HasSceneReferences() const {
  return Nama != nullptr && Soal != nullptr && Jawaban != nullptr && Alasan != nullptr &&
         Button_KirimTebakan != nullptr;
}

void View_KirimTebakan::Awake() {
  if (!HasSceneReferences()) {
    platform::Log::Error("send-a-riddle dialog: its fields or send button are missing");
    return;
  }
  Button_KirimTebakan->interactable = false;
}

void View_KirimTebakan::OnEnable() {
  if (!HasSceneReferences()) return;
  checkButtonAvailability();
  const std::array<std::pair<platform::InputField*, bool*>, 4> fields{{
      {Nama, &isNamaEmpty},
      {Soal, &isSoalEmpty},
      {Jawaban, &isJawabanEmpty},
      {Alasan, &isAlasanEmpty},
  }};
  for (const auto& entry : fields) {
    // A plain copy, not the structured binding: clang 14 cannot capture bindings.
    bool* isEmpty = entry.second;
    entry.first->onEndEdit.Add(this, [this, isEmpty](const std::string& text) {
      *isEmpty = text.empty();
      checkButtonAvailability();
    });
  }
  Button_KirimTebakan->onClick.Add(this, [this] { OnButtonKirimClicked(); });
  ClearAllField();
  checkButtonAvailability();
  if (_failureLine != nullptr) _failureLine->SetActive(false);
  Update();
}

void View_KirimTebakan::FollowFields() {
  // A form whose last field is filled is complete as it stands: the player need not leave
  // the field first to be allowed to send.
  isNamaEmpty = Nama->Text().empty();
  isSoalEmpty = Soal->Text().empty();
  isJawabanEmpty = Jawaban->Text().empty();
  isAlasanEmpty = Alasan->Text().empty();
  checkButtonAvailability();
}

void View_KirimTebakan::Update() {
  if (!HasSceneReferences()) return;
  FollowFields();
  if (_sendCaption != nullptr)
    _sendCaption->SetText(isSendingTebakan ? kSendingCaption : kSendCaption);
  const std::array<platform::InputField*, 4> fields{Nama, Soal, Jawaban, Alasan};
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (_limitNotes[k] != nullptr && _limitNotes[k]->ActiveSelf() != fields[k]->AtLimit()) {
      _limitNotes[k]->SetActive(fields[k]->AtLimit());
    }
  }
  // A button that cannot be pressed looks it: greyed, its caption faded.
  const bool pressable = Button_KirimTebakan->interactable;
  platform::GameObject* button = Button_KirimTebakan->gameObject();
  if (auto* image = button->GetComponent<platform::Image>()) {
    image->color = pressable ? platform::Color{1.0f, 1.0f, 1.0f, 1.0f}
                             : platform::Color{0.6f, 0.6f, 0.6f, 0.8f};
  }
  for (const auto& child : button->Children()) {
    if (auto* label = child->GetComponent<platform::Label>())
      label->color.a = pressable ? 1.0f : 0.6f;
    if (auto* icon = child->GetComponent<platform::Image>())
      icon->color.a = pressable ? 1.0f : 0.6f;
  }
}

void View_KirimTebakan::OnDisable() {
  if (!HasSceneReferences()) return;
  for (platform::InputField* field : {Nama, Soal, Jawaban, Alasan}) field->onEndEdit.Remove(this);
  Button_KirimTebakan->onClick.Remove(this);
  // Clearing sets the flags but leaves the button alone, so the check has to follow it.
  ClearAllField();
  checkButtonAvailability();
}

void View_KirimTebakan::OnButtonKirimClicked() {
  // A second press while the first is on its way sends nothing more, and says why.
  if (isSendingTebakan) {
    ShowLine(kSendingText);
    return;
  }
  SendTebakan();
}

void View_KirimTebakan::ShowLine(const char* text) {
  if (_failureLine == nullptr) return;
  if (auto* label = _failureLine->GetComponent<platform::Label>()) label->SetText(text);
  _failureLine->SetActive(true);
}

void View_KirimTebakan::SendTebakan() {
  if (isSendingTebakan || !HasSceneReferences()) return;
  isSendingTebakan = true;
  if (_failureLine != nullptr) _failureLine->SetActive(false);
  if (_sendCaption != nullptr) _sendCaption->SetText(kSendingCaption);
  StructTebakanKiriman tebakan(Nama->Text(), Soal->Text(), Jawaban->Text(), Alasan->Text());
  _sending = KirimTebakanController::TrySendTebakan(std::move(tebakan))
                 .Subscribe([this](const bool& terkirim) { OnTebakanTerkirim(terkirim); });
}

void View_KirimTebakan::OnTebakanTerkirim(bool terkirim) {
  isSendingTebakan = false;
  if (_sendCaption != nullptr) _sendCaption->SetText(kSendCaption);
  if (!terkirim) {
    platform::Log::Debug("Tebakan Gagal Dikirim");
    // The fields stay filled; the player sees why nothing happened and can send again.
    ShowLine(kFailureText);
    return;
  }
  platform::Log::Debug("Tebakan Berhasil Dikirim");
  // Done with: the form empties and closes, so that the thank-you is seen, over no field.
  if (_failureLine != nullptr) _failureLine->SetActive(false);
  if (gameObject()->ActiveSelf()) {
    gameObject()->SetActive(false);
  } else {
    ClearAllField();
    checkButtonAvailability();
  }
  onTebakanSuksesDikirim.Invoke();
}

// A single blank counts as filled, since the edit listener tests just for an empty text.
void View_KirimTebakan::checkButtonAvailability() {
  if (Button_KirimTebakan == nullptr) return;
  Button_KirimTebakan->interactable =
      !isNamaEmpty && !isSoalEmpty && !isJawabanEmpty && !isAlasanEmpty;
}

void View_KirimTebakan::ClearAllField() {
  for (platform::InputField* field : {Nama, Soal, Jawaban, Alasan}) {
    if (field != nullptr) field->SetText("");
  }
  isNamaEmpty = true;
  isSoalEmpty = true;
  isJawabanEmpty = true;
  isAlasanEmpty = true;
}
