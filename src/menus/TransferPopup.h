#pragma once

#include <optional>
#include <string>

#include "core/ProgressCode.h"
#include "platform/Component.h"

namespace platform {
class Button;
class Engine;
class GameObject;
class InputField;
class Label;
}  // namespace platform
class SettingsPopup;

// "Pindahkan progres", opened from the settings popup: shows the progress code to copy or write
// down and saves it as a file; takes a code or a file, shows what it holds beside what is here
// now, and replaces the progress only after "Ganti", keeping the old one for "Kembalikan".
class TransferPopup : public platform::Component {
 public:
  static inline TransferPopup* Instance = nullptr;

  platform::Label* _codeLabel{nullptr};
  platform::InputField* _input{nullptr};
  platform::Label* _noticeLabel{nullptr};
  platform::GameObject* _preview{nullptr};
  platform::Label* _currentLabel{nullptr};
  platform::Label* _incomingLabel{nullptr};
  platform::Button* _replaceButton{nullptr};
  platform::Button* _cancelButton{nullptr};
  platform::Button* _undoButton{nullptr};
  platform::Button* _pickButton{nullptr};
  platform::Button* _closeButton{nullptr};
  // The button the back key presses again once the popup is closed.
  platform::Button* _returnButton{nullptr};

  TransferPopup();
  ~TransferPopup() override;

  void Open();
  void Close();
  bool IsOpen() const;

  void CopyCode();
  void ExportFile();
  void PickFile();
  // Reads what the field holds: a code, or on the desktop the path of a file.
  void CheckInput(const std::string& text);
  void Replace();
  void CancelImport();
  void Undo();

  const std::string& Code() const { return _code; }
  bool HasPendingImport() const { return _pending.has_value(); }
  const std::string& Notice() const;

 protected:
  // Files dropped on the window or picked in the page arrive here.
  void Update() override;

 private:
  void Refresh();
  void Show(std::string notice);
  void Offer(const ProgressCode::Decoded& decoded, const std::string& from);
  void AfterChange();

  std::string _code;
  std::optional<ProgressCode::Progress> _pending;
};

// "Pindahkan progres" under the settings popup's rows (at `y` on its panel), the popup it opens
// over `title`, and the note that the browser may clear the progress.
TransferPopup* BuildTransferPopup(platform::Engine& engine, platform::GameObject* title,
                                  platform::GameObject* settingsPanel, SettingsPopup* settings,
                                  float y);
