/*
 * Keeps the title's install button, its one-time hint and the subtitle in step with what the
 * browser reports and what the settings store remembers. Everything runs through one polling pass,
 * made on enabling, on each update and after a handled press. The presses change state or ask the
 * browser, then let that pass redraw.
 */
#include "menus/InstallPrompt.h"

#include <nlohmann/json.hpp>
#include <string>

#include "platform/GameObject.h"
#include "platform/Inspector.h"
#include "platform/InstallOffer.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"

InstallPrompt::InstallPrompt() {
  platform::Inspector::Register(this, [this](nlohmann::json& state) {
    state["install"] = {
        {"offer", std::string(platform::ToString(platform::Installation().Current()))},
        {"shown", _shown},
        {"hint", _hintShown},
        {"done", platform::Settings().GetInt(kDoneKey, 0)}};
  });
}

// The registered callback captures this object, so it must be gone before the object is.
InstallPrompt::~InstallPrompt() { platform::Inspector::Unregister(this); }

void InstallPrompt::OnEnable() { Follow(); }

void InstallPrompt::Update() { Follow(); }

void InstallPrompt::Follow() {
  using State = platform::InstallOffer::State;
  const State state = platform::Installation().Current();
  // The answer is kept whether it came from our button or from the browser's own menu.
  const int32_t answer = state == State::Accepted    ? kInstalled
                         : state == State::Dismissed ? kDeclined
                                                     : 0;
  // Only the first answer is stored: once the key is nonzero, a later state cannot overwrite it.
  if (answer != 0 && platform::Settings().GetInt(kDoneKey, 0) == 0) {
    platform::Settings().SetInt(kDoneKey, answer);
    platform::Settings().Flush();
    platform::Log::Debug(std::string("install prompt: ") +
                         (answer == kInstalled ? "installed" : "turned down") +
                         ", not offered again");
  }
  const bool show = state == State::Available && platform::Settings().GetInt(kDoneKey, 0) == 0;
  // Once: stored when it first shows, it stays for this visit of the title until it is read.
  bool hint = false;
  if (state == State::ManualOnly && !_hintClosed) {
    if (_hintShown) {
      hint = true;
    } else if (platform::Settings().GetInt(kHintShownKey, 0) == 0) {
      // From the next pass on this key blocks the branch, so `_hintShown` alone keeps the hint up.
      platform::Settings().SetInt(kHintShownKey, 1);
      platform::Settings().Flush();
      hint = true;
    }
  }
  // The button's real active state is compared too, so a change made elsewhere is corrected on the
  // next pass.
  if (show == _shown && hint == _hintShown && _button != nullptr && _button->ActiveSelf() == show)
    return;
  _shown = show;
  _hintShown = hint;
  if (_button != nullptr) _button->SetActive(show);
  if (_hint != nullptr) _hint->SetActive(hint);
  if (_subtitle != nullptr) _subtitle->SetActive(!show && !hint);
}

void InstallPrompt::OnDisable() {
  // Leaving the title ends the one showing of the hint.
  if (_hintShown) _hintClosed = true;
}

void InstallPrompt::CloseInstallHint() {
  if (!_hintShown) return;
  _hintClosed = true;
  platform::Audio::Play("sfxCancel");
  Follow();
}

void InstallPrompt::InstallApp() {
  if (!_shown) return;
  if (platform::Installation().Ask()) {
    platform::Audio::Play("sfxConfirm");
  } else {
    platform::Log::Debug("install prompt: the browser no longer offers to install");
  }
  Follow();
}
