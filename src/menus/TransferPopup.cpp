/*
 * Runs the export and import of the player's progress from one popup and builds its widgets. A
 * typed code, a typed path and a received file all pass through Offer once their content is read,
 * and Offer parks the decoded progress in _pending. The store keeps its values until Replace
 * writes _pending to it, and Undo brings the backup back. Refresh derives the code and the visible
 * parts from the store and _pending, so the methods that change either one call it afterwards,
 * apart from Close, which hides the popup.
 */
#include "menus/TransferPopup.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/AndroidBackButtonHandler.h"
#include "core/ProgressTransfer.h"
#include "menus/SettingsPopup.h"
#include "menus/UIGameManager.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Inspector.h"
#include "platform/Log.h"
#include "platform/SceneKit.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"
#include "platform/Sound.h"
#include "platform/TransferChannel.h"
#include "platform/Widgets.h"
#include "play/UI_GAME.h"

static_assert(ProgressCode::kMaxFileBytes == platform::kTransferFileLimit,
              "the file reader and the codec refuse files at the same size");

namespace {
using platform::Button;
using platform::Engine;
using platform::GameObject;
using platform::kit::kInk;
using platform::kit::MakeLabel;
using platform::kit::MakeObject;

constexpr platform::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr platform::Color kDim{0.0f, 0.0f, 0.0f, 0.6f};
constexpr platform::Color kWarning{0.80f, 0.16f, 0.10f, 1.0f};
constexpr platform::Color kCodeBox{0.96f, 0.93f, 0.86f, 1.0f};

// Stands in the code's place, and serves as the notice for copying and saving, while there is no
// puzzle table.
constexpr const char* kNoTable = "Daftar tebakan belum siap, jadi progres belum bisa dipindahkan.";
constexpr const char* kMayBeCleared =
    "Browser ini bisa menghapus progresmu. Simpan kodenya lewat Pindahkan progres.";

// Today's date as "YYYY-MM-DD" (local time), for the file's name and its "made" field.
std::string Today() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
#if defined(_WIN32)
  // localtime_s takes the target first and localtime_r the source first; both fill the caller's
  // own tm.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // The date needs 10 characters and the terminating null.
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// The code in groups of four, so the label can wrap it and a player can read it out.
std::string Grouped(const std::string& code) {
  std::string text;
  for (std::size_t i = 0; i < code.size(); ++i) {
    // "ABCDEFGHI" becomes "ABCD EFGH I", with no space at either end. The grouping is for display;
    // _code itself stays ungrouped.
    if (i > 0 && i % 4 == 0) text.push_back(' ');
    text.push_back(code[i]);
  }
  return text;
}

// A path rather than a code: a code has no slash, backslash or dot.
bool LooksLikePath(const std::string& text) {
  // A bare file name such as "progress" has none of these and is therefore treated as a code.
  return text.find_first_of("/\\.") != std::string::npos;
}

// Cuts spaces, tabs and line breaks from both ends, then removes one pair of matching quotes. What
// stood inside the quotes is not trimmed again. Text of nothing but white space gives an empty
// string, which CheckInput takes as a cleared field.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  std::string trimmed = text.substr(first, last - first + 1);
  // A path dragged from a file manager may come quoted.
  if (trimmed.size() >= 2 && (trimmed.front() == '"' || trimmed.front() == '\'') &&
      trimmed.back() == trimmed.front()) {
    trimmed = trimmed.substr(1, trimmed.size() - 2);
  }
  return trimmed;
}

const char* DurabilityName(platform::TransferChannel::Durability durability) {
  switch (durability) {
    case platform::TransferChannel::Durability::Lasting:
      return "lasting";
    case platform::TransferChannel::Durability::Unknown:
      return "unknown";
    case platform::TransferChannel::Durability::MayBeCleared:
      return "mayBeCleared";
  }
  // Gives a result for a value outside the listed cases, which an enum's type does not rule out.
  return "unknown";
}

// Shows the note that the browser may clear the progress while it says so.
class StorageWarning : public platform::Component {
 protected:
  void OnEnable() override { Follow(); }
  void Update() override { Follow(); }

 private:
  // Asks anew on each call, so the note can come and go while the label is up. Just the text is
  // emptied; the object stays active, so this component keeps running and can show the note again.
  void Follow() {
    const bool refused = platform::Transfer().StorageDurability() ==
                         platform::TransferChannel::Durability::MayBeCleared;
    if (auto* label = gameObject()->GetComponent<platform::Label>())
      label->SetText(refused ? kMayBeCleared : "");
  }
};

}  // namespace

// Registers a state report whose callback captures `this`, so the registration must not outlive
// the popup; the destructor ends it.
TransferPopup::TransferPopup() {
  platform::ClaimInstance(Instance, this, "TransferPopup");
  platform::Inspector::Register(this, [this](nlohmann::json& state) {
    const bool open = IsOpen();
    const auto bounds = ProgressTransfer::CurrentBounds();
    state["progress"] = {
        {"open", open},
        // The code is what the export shows, so it is there while the popup is.
        {"code", open ? _code : std::string()},
        {"preview", _pending ? ProgressCode::Summary(*_pending, bounds) : std::string()},
        {"current",
         ProgressCode::Summary(ProgressTransfer::Current(platform::Settings(), bounds), bounds)},
        {"notice", Notice()},
        {"backup", ProgressTransfer::HasBackup(platform::Settings())},
        {"pickFile", platform::Transfer().CanPickFile()},
        {"storage", DurabilityName(platform::Transfer().StorageDurability())},
    };
  });
}

TransferPopup::~TransferPopup() {
  platform::Inspector::Unregister(this);
  // Cleared only while it still points here, so that destroying this popup does not drop another
  // one that has taken the place.
  if (Instance == this) Instance = nullptr;
}

const std::string& TransferPopup::Notice() const {
  // Static, so that the returned reference stays valid after the call when there is no label.
  static const std::string none;
  return _noticeLabel != nullptr ? _noticeLabel->Text() : none;
}

void TransferPopup::Open() {
  // A file dropped while the popup was closed was not meant for it.
  while (platform::Transfer().TakeReceivedFile()) {}
  // Nothing left from an earlier visit may be waiting for Replace when the popup appears.
  _pending.reset();
  if (_input != nullptr) _input->SetText("");
  Show("");
  gameObject()->SetActive(true);
  Refresh();
  AndroidBackButtonHandler::RegisterActionButton(_closeButton);
}

// Closing drops an import that was not confirmed. If the popup is already inactive it returns
// early, so that _returnButton is not registered over a button that took the back key in the
// meantime.
void TransferPopup::Close() {
  if (!gameObject()->ActiveSelf()) return;
  _pending.reset();
  gameObject()->SetActive(false);
  AndroidBackButtonHandler::RegisterActionButton(_returnButton);
}

bool TransferPopup::IsOpen() const { return gameObject()->ActiveInHierarchy(); }

// Recomputes the code, the current summary and which of the preview, undo and pick widgets show.
// It leaves the notice and the incoming summary alone, so callers may use Show before it, as
// CheckInput does, or after it, as Undo does.
void TransferPopup::Refresh() {
  const auto bounds = ProgressTransfer::CurrentBounds();
  const auto current = ProgressTransfer::Current(platform::Settings(), bounds);
  // Without the quiz table every stage would drop out of the code: better no code than one that
  // loses the stars where it is imported.
  _code = bounds.puzzleCount > 0 ? ProgressCode::Encode(current) : std::string();
  if (_codeLabel != nullptr) _codeLabel->SetText(_code.empty() ? kNoTable : Grouped(_code));
  // Visibility follows _pending alone: resetting _pending and calling Refresh is enough to take
  // the preview away.
  if (_preview != nullptr) _preview->SetActive(_pending.has_value());
  if (_currentLabel != nullptr)
    _currentLabel->SetText("Sekarang: " + ProgressCode::Summary(current, bounds));
  if (_undoButton != nullptr)
    _undoButton->gameObject()->SetActive(ProgressTransfer::HasBackup(platform::Settings()));
  if (_pickButton != nullptr)
    _pickButton->gameObject()->SetActive(platform::Transfer().CanPickFile());
}

void TransferPopup::Show(std::string notice) {
  if (_noticeLabel != nullptr) _noticeLabel->SetText(std::move(notice));
}

void TransferPopup::CopyCode() {
  // Refreshing first makes the copied code match the store now, not as it was when the popup
  // opened.
  Refresh();
  if (_code.empty()) {
    Show(kNoTable);
    return;
  }
  // The code is copied without the label's spaces. A failed copy is no dead end, as the player can
  // still write the code down from the label.
  if (platform::Transfer().CopyText(_code)) {
    platform::Audio::Play("sfxConfirm");
    Show("Kode disalin. Tempel di perangkat lain.");
  } else {
    Show("Kode tidak bisa disalin. Tulis saja kodenya.");
  }
}

// Builds the file straight from the store instead of from _code, which is why it tests the puzzle
// table itself. The transfer channel then decides where the file ends up and returns that place,
// or nothing together with a problem text.
void TransferPopup::ExportFile() {
  const auto bounds = ProgressTransfer::CurrentBounds();
  if (bounds.puzzleCount <= 0) {
    Show(kNoTable);
    return;
  }
  // Taken once, so that the file's name and its contents carry the same day even around midnight.
  const std::string today = Today();
  const std::string file =
      ProgressCode::ToFile(ProgressTransfer::Current(platform::Settings(), bounds), today);
  // On the desktop a folder typed into the field is where the player wants the file.
  std::filesystem::path folder;
  const std::string entry = _input != nullptr ? Trimmed(_input->Text()) : std::string();
  // With an error_code, is_directory returns false on failure instead of throwing. The field may
  // just as well hold a code meant for import; `folder` then stays empty.
  std::error_code error;
  if (!platform::Transfer().CanPickFile() && !entry.empty() &&
      std::filesystem::is_directory(entry, error)) {
    folder = entry;
  }
  std::string problem;
  const auto where =
      platform::Transfer().OfferFile(ProgressCode::FileName(today), file, folder, problem);
  if (!where) {
    Show(problem);
    return;
  }
  platform::Audio::Play("sfxConfirm");
  platform::Log::Debug("progress: file handed out as " + *where);
  if (platform::Transfer().CanPickFile()) {
    Show("Berkas diunduh: " + *where);
  } else {
    // The hint about choosing another folder is added only when no typed folder was used.
    Show("Berkas disimpan: " + *where +
         (folder.empty() ? ". Untuk folder lain, ketik foldernya di kolom bawah." : ""));
  }
}

void TransferPopup::PickFile() {
  // Refresh hides the button where there is no picker; this covers a call that comes another way.
  if (!platform::Transfer().CanPickFile()) return;
  // The chosen file is not returned here. Update takes it from the channel when it arrives.
  platform::Transfer().PickFile();
}

// Runs both when editing ends and from the check button, so the same text may be checked twice in
// a row. That does no harm, because each run replaces or clears _pending.
void TransferPopup::CheckInput(const std::string& text) {
  const std::string entry = Trimmed(text);
  // Emptying the field withdraws a waiting import along with its notice.
  if (entry.empty()) {
    _pending.reset();
    Show("");
    Refresh();
    return;
  }
  const auto bounds = ProgressTransfer::CurrentBounds();
  // Where there is a file picker, paths are not read: text with a slash or a dot goes to Decode
  // like any other entry.
  if (LooksLikePath(entry) && !platform::Transfer().CanPickFile()) {
    const auto file = platform::ReadFileForTransfer(entry, ProgressCode::kMaxFileBytes);
    if (!file.contents) {
      // An unreadable file also drops an earlier import, so that Replace cannot apply something
      // other than what the player last entered.
      _pending.reset();
      Show(file.problem);
      Refresh();
      return;
    }
    Offer(ProgressCode::FromFile(*file.contents, bounds), "Dari berkas: ");
    return;
  }
  Offer(ProgressCode::Decode(entry, bounds), "Dari kode: ");
}

// Takes the decoder's result from any source. A refusal clears _pending and shows the decoder's
// message; a success keeps the progress in _pending and brings up the preview, where the player
// confirms or cancels. `from` is the prefix of the incoming line and tells a code from a file.
void TransferPopup::Offer(const ProgressCode::Decoded& decoded, const std::string& from) {
  if (!decoded.ok()) {
    _pending.reset();
    platform::Audio::Play("sfxWrong");
    Show(decoded.refusal->message);
    Refresh();
    return;
  }
  // Set before the label is written, since the summary is made from it, and before Refresh, which
  // shows the preview because of it.
  _pending = decoded.progress;
  platform::Audio::Play("sfxPopUp");
  if (_incomingLabel != nullptr) {
    _incomingLabel->SetText(from +
                            ProgressCode::Summary(*_pending, ProgressTransfer::CurrentBounds()));
  }
  // The message of an earlier refusal must not stay beside the new preview.
  Show("");
  Refresh();
}

// Writes the waiting import to the store and lets the running game take it over. When `committed`
// is false the new progress is in use but not yet saved, so the steps are the same in both cases
// and just the notice differs.
void TransferPopup::Replace() {
  // A second press ends here, because the first one reset _pending.
  if (!_pending) return;
  const bool committed = ProgressTransfer::Replace(platform::Settings(), *_pending);
  // Reset before AfterChange, whose Refresh then hides the preview and shows the undo button if
  // there is a backup.
  _pending.reset();
  if (_input != nullptr) _input->SetText("");
  AfterChange();
  platform::Audio::Play("sfxConfirm");
  Show(committed ? "Progres sudah diganti. Yang lama disimpan: tekan Kembalikan untuk membatalkan."
                 : "Progres sudah diganti, tetapi belum bisa disimpan. Game akan mencoba lagi.");
}

void TransferPopup::CancelImport() {
  // The store has not been touched at this point, so forgetting _pending is all that cancelling
  // takes.
  _pending.reset();
  if (_input != nullptr) _input->SetText("");
  platform::Audio::Play("sfxCancel");
  Show("");
  Refresh();
}

void TransferPopup::Undo() {
  if (!ProgressTransfer::HasBackup(platform::Settings())) return;
  const bool committed = ProgressTransfer::RestoreBackup(platform::Settings());
  // A waiting import goes too: its preview compared it with progress that is no longer the current
  // one.
  _pending.reset();
  AfterChange();
  platform::Audio::Play("sfxConfirm");
  Show(
      committed
          ? "Progres sebelum impor sudah kembali."
          : "Progres sebelum impor sudah kembali, tetapi belum bisa disimpan. Game akan mencoba lagi.");
}

// The running game takes the store's new values: counters, chapters, the riddle order.
void TransferPopup::AfterChange() {
  // Reloaded first, so that the chapters, the puzzle screen and this popup's own texts are
  // refreshed from the new progress. Either screen may be absent and is then passed over.
  ProgressTransfer::ReloadGame();
  if (UIGameManager::Instance != nullptr) UIGameManager::Instance->RefreshChapters();
  if (UI_GAME::Instance != nullptr) UI_GAME::Instance->StartGame();
  Refresh();
}

// Takes at most one received file per call; if another is waiting, a later call handles it and its
// result replaces this one. The typed text is cleared because the file takes its place as the
// import being looked at.
void TransferPopup::Update() {
  auto file = platform::Transfer().TakeReceivedFile();
  if (!file) return;
  if (_input != nullptr) _input->SetText("");
  // Without contents there is nothing to decode, so the reader's problem text becomes the notice.
  if (!file->contents) {
    _pending.reset();
    Show(file->problem);
    Refresh();
    return;
  }
  Offer(ProgressCode::FromFile(*file->contents, ProgressTransfer::CurrentBounds()),
        "Dari berkas: ");
}

namespace {

// Builds a picture button with its caption in the middle. `action` names the object, is stored as
// the button's action and prefixes the caption's name, so it should differ between buttons. The
// caption keeps 12 units free at each side and 8 above and below: a 280 by 80 button leaves it 256
// by 64.
Button* MakeButton(Engine& engine, const std::string& action, GameObject* parent,
                   const char* picture, float x, float y, float width, float height,
                   std::string caption, float fontSize) {
  auto* object = MakeObject(engine, action, parent, x, y, width, height);
  platform::kit::AddImage(object, picture, kWhite, height / 4.0f);
  auto* button = object->AddComponent<Button>();
  button->action = action;
  MakeLabel(engine, action + "/caption", object, std::move(caption), 0.0f, 0.0f, width - 24.0f,
            height - 16.0f, {fontSize, kWhite, true});
  return button;
}

}  // namespace

// Builds the popup under `title` and its opening button under `settingsPanel`, and returns the
// popup. `settings` must not be null and its close button must already be set, because that
// pointer is copied here as _returnButton.
TransferPopup* BuildTransferPopup(Engine& engine, GameObject* title, GameObject* settingsPanel,
                                  SettingsPopup* settings, float y) {
  auto* root = MakeObject(engine, "transferPopup", title, 0.0f, 0.0f, platform::kit::kCanvasWidth,
                          platform::kit::kCanvasHeight);
  root->blocksInputBelow = true;
  platform::FillHeight(root);  // as tall as the canvas on a taller screen
  platform::kit::AddImage(root, "", kDim);
  auto* popup = root->AddComponent<TransferPopup>();
  auto* panel = MakeObject(engine, "transfer/panel", root, 0.0f, -10.0f, 660.0f, 1140.0f);
  platform::kit::AddImage(panel, "Art/popup_panel", kWhite, 36.0f);
  MakeLabel(engine, "transfer/title", panel, "Pindahkan progres", 0.0f, 495.0f, 600.0f, 60.0f,
            {46.0f, kInk, true});

  MakeLabel(engine, "transfer/codeTitle", panel, "Kode progresmu", 0.0f, 440.0f, 600.0f, 40.0f,
            {30.0f, kInk, true});
  auto* codeBox = MakeObject(engine, "transfer/codeBox", panel, 0.0f, 338.0f, 610.0f, 150.0f);
  platform::kit::AddImage(codeBox, "", kCodeBox, 16.0f);
  popup->_codeLabel = MakeLabel(engine, "transfer/code", codeBox, "", 0.0f, 0.0f, 590.0f, 140.0f,
                                {26.0f, kInk, true});
  popup->_codeLabel->followsTextSize = false;  // the box holds a long code only at its own size
  auto* copy = MakeButton(engine, "CopyProgressCode", panel, "Art/button_primary", -150.0f, 218.0f,
                          280.0f, 80.0f, "Salin kode", 34.0f);
  copy->onClick.Add(popup, [popup] { popup->CopyCode(); });
  auto* save = MakeButton(engine, "ExportProgressFile", panel, "Art/button_primary", 150.0f, 218.0f,
                          280.0f, 80.0f, "Simpan berkas", 34.0f);
  save->onClick.Add(popup, [popup] { popup->ExportFile(); });

  MakeLabel(engine, "transfer/importTitle", panel, "Dari perangkat lain", 0.0f, 138.0f, 600.0f,
            44.0f, {30.0f, kInk, true});
  auto* fieldObject = MakeObject(engine, "transfer/input", panel, 0.0f, 48.0f, 610.0f, 120.0f);
  platform::kit::AddImage(fieldObject, "", kWhite, 12.0f);
  auto* field = fieldObject->AddComponent<platform::InputField>();
  // The wording matches CheckInput, which reads paths only where there is no file picker.
  field->placeholder = platform::Transfer().CanPickFile()
                           ? "Tempel atau ketik kode di sini"
                           : "Tempel kode, ketik jalur berkas, atau seret berkasnya ke sini";
  field->multiline = true;
  field->fontSize = 26.0f;
  // The limit holds for a typed path or folder as well, since they share this field with the code.
  field->maxLength = ProgressCode::kMaxCodeLength;
  field->onEndEdit.Add(popup, [popup](const std::string& text) { popup->CheckInput(text); });
  popup->_input = field;
  // Beside the file picker where there is one, else alone in the middle.
  const float checkX = platform::Transfer().CanPickFile() ? -150.0f : 0.0f;
  auto* check = MakeButton(engine, "CheckProgressImport", panel, "Art/button_primary", checkX,
                           -60.0f, 280.0f, 80.0f, "Periksa", 34.0f);
  check->onClick.Add(popup, [popup] { popup->CheckInput(popup->_input->Text()); });
  // Made on every platform; Refresh hides it where there is no picker, and the check button then
  // stands in the middle.
  popup->_pickButton = MakeButton(engine, "PickProgressFile", panel, "Art/button_primary", 150.0f,
                                  -60.0f, 280.0f, 80.0f, "Pilih berkas", 34.0f);
  popup->_pickButton->onClick.Add(popup, [popup] { popup->PickFile(); });

  popup->_noticeLabel = MakeLabel(engine, "transfer/notice", panel, "", 0.0f, -140.0f, 610.0f,
                                  72.0f, {24.0f, kWarning, true});

  // Over the notice's place: while an import waits, the preview says it all.
  popup->_preview = MakeObject(engine, "transfer/preview", panel, 0.0f, -200.0f, 610.0f, 200.0f);
  // This line, the incoming one and the two buttons below are children of the preview, so a single
  // SetActive in Refresh shows or hides them together.
  popup->_currentLabel = MakeLabel(engine, "transfer/current", popup->_preview, "", 0.0f, 62.0f,
                                   610.0f, 62.0f, {24.0f, kInk, false});
  popup->_incomingLabel = MakeLabel(engine, "transfer/incoming", popup->_preview, "", 0.0f, 0.0f,
                                    610.0f, 62.0f, {24.0f, kInk, true});
  popup->_replaceButton =
      MakeButton(engine, "ReplaceProgress", popup->_preview, "Art/button_primary", -150.0f, -78.0f,
                 280.0f, 80.0f, "Ganti", 36.0f);
  popup->_replaceButton->onClick.Add(popup, [popup] { popup->Replace(); });
  popup->_cancelButton =
      MakeButton(engine, "CancelProgressImport", popup->_preview, "Art/button_secondary", 150.0f,
                 -78.0f, 280.0f, 80.0f, "Batal", 36.0f);
  popup->_cancelButton->onClick.Add(popup, [popup] { popup->CancelImport(); });
  // Agrees with the still empty _pending until the first Refresh.
  popup->_preview->SetActive(false);

  popup->_undoButton = MakeButton(engine, "UndoProgressImport", panel, "Art/button_secondary", 0.0f,
                                  -385.0f, 420.0f, 80.0f, "Kembalikan", 36.0f);
  popup->_undoButton->onClick.Add(popup, [popup] { popup->Undo(); });
  popup->_closeButton = MakeButton(engine, "CloseTransfer", panel, "Art/button_secondary", 0.0f,
                                   -500.0f, 280.0f, 90.0f, "Tutup", 40.0f);
  // The sound belongs to the press and not to Close, so closing the popup from code is silent.
  popup->_closeButton->onClick.Add(popup, [popup] {
    platform::Audio::Play("sfxCancel");
    popup->Close();
  });
  // Hidden once it is complete; Open activates it.
  root->SetActive(false);

  // In the settings popup: the way in, and the browser's warning under it.
  auto* open = MakeButton(engine, "OpenTransfer", settingsPanel, "Art/button_primary", 0.0f, y,
                          420.0f, 84.0f, "Pindahkan progres", 36.0f);
  // After Close the back key thus works the settings popup's close button again.
  popup->_returnButton = settings->_closeButton;
  open->onClick.Add(popup, [popup] {
    platform::Audio::Play("sfxPopUp");
    popup->Open();
  });
  auto* warning = MakeLabel(engine, "settings/storageWarning", settingsPanel, "", 0.0f, y - 78.0f,
                            580.0f, 72.0f, {24.0f, kWarning, true});
  // Added to the label's own object, because StorageWarning looks for its label there.
  warning->gameObject()->AddComponent<StorageWarning>();
  return popup;
}
