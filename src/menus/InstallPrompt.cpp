/*
 * Keeps the install button in step with the browser's offer by running Follow on enable, on each
 * update and after a press. Follow first records a final answer in the store, then shows either
 * the button or the subtitle. A recorded answer outweighs any later offer.
 */
#include "menus/InstallPrompt.h"

#include <nlohmann/json.hpp>
#include <string>

#include "platform/GameObject.h"
#include "platform/InstallOffer.h"
#include "platform/Inspector.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"

InstallPrompt::InstallPrompt() {
  // The callback captures this, so the destructor has to unregister it.
  platform::Inspector::Register(this, [this](nlohmann::json& state) {
    state["install"] = {{"offer", std::string(platform::ToString(platform::Installation().Current()))},
                        {"shown", _shown},
                        {"done", platform::Settings().GetInt(kDoneKey, 0)}};
  });
}

InstallPrompt::~InstallPrompt() { platform::Inspector::Unregister(this); }

void InstallPrompt::OnEnable() { Follow(); }

void InstallPrompt::Update() { Follow(); }

void InstallPrompt::Follow() {
  using State = platform::InstallOffer::State;
  const State state = platform::Installation().Current();
  // The answer is kept whether it came from our button or from the browser's own menu.
  const int32_t answer = state == State::Accepted ? kInstalled : state == State::Dismissed ? kDeclined : 0;
  // Only the first answer is kept: once the key holds 1 or 2, later states change nothing and the
  // store is not flushed again on each update.
  if (answer != 0 && platform::Settings().GetInt(kDoneKey, 0) == 0) {
    platform::Settings().SetInt(kDoneKey, answer);
    platform::Settings().Flush();
    platform::Log::Debug(std::string("install prompt: ") +
                         (answer == kInstalled ? "installed" : "turned down") + ", not offered again");
  }
  const bool show = state == State::Available && platform::Settings().GetInt(kDoneKey, 0) == 0;
  // ActiveSelf is compared as well as _shown, so a button switched on or off elsewhere is put
  // right.
  if (show == _shown && _button != nullptr && _button->ActiveSelf() == show) return;
  _shown = show;
  if (_button != nullptr) _button->SetActive(show);
  if (_subtitle != nullptr) _subtitle->SetActive(!show);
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
