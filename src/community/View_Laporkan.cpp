/*
 * Runs the panel of report reasons that opens over the puzzle screen. OpenReasons notes which
 * riddle is meant and takes over the back key; Report queues the chosen reason through
 * LaporanController, closes the panel, hides the flag and asks for a send. Closing goes through
 * CloseReasons, which hands the back key back.
 */
#include "community/View_Laporkan.h"

#include <nlohmann/json.hpp>

#include "community/View_TerimaKasih.h"
#include "content/GameContentManager.h"
#include "core/AndroidBackButtonHandler.h"
#include "platform/GameObject.h"
#include "platform/Inspector.h"
#include "platform/Log.h"
#include "platform/Sound.h"

// The riddle on the puzzle screen, as a list index of the quiz table; -1 when none.
int32_t View_Laporkan::ShownPuzzle() const {
  if (!_shownPuzzle || GameContentManager::Instance == nullptr) return -1;
  const int32_t shown = _shownPuzzle();
  const auto count = static_cast<int32_t>(GameContentManager::Instance->_items.size());
  // The range check lets OpenReasons index the table without a test of its own beyond the sign.
  return shown >= 0 && shown < count ? shown : -1;
}

View_Laporkan::View_Laporkan() {
  platform::Inspector::Register(this, [this](nlohmann::json& state) {
    const platform::GameObject* flag = _flag.Get();
    state["laporkan"] = {{"open", IsOpen()}, {"flagShown", flag != nullptr && flag->ActiveSelf()}};
  });
}

View_Laporkan::~View_Laporkan() { platform::Inspector::Unregister(this); }

bool View_Laporkan::IsOpen() const { return _popup != nullptr && _popup->ActiveSelf(); }

void View_Laporkan::Update() {
  // The flag comes back with the next riddle.
  platform::GameObject* flag = _flag.Get();
  // _reportedPuzzle is -1 unless a report has hidden the flag. Leaving the riddle for none at all
  // counts as a change too.
  if (flag != nullptr && _reportedPuzzle >= 0 && ShownPuzzle() != _reportedPuzzle) {
    _reportedPuzzle = -1;
    flag->SetActive(true);
  }
}

void View_Laporkan::OpenReasons() {
  const int32_t shown = ShownPuzzle();
  if (_popup == nullptr || shown < 0) return;
  const PuzzleTebakanClass& riddle =
      GameContentManager::Instance->_items[static_cast<std::size_t>(shown)];
  // Copied at opening, so the report names this riddle even if the screen moves on before a reason
  // is picked.
  _chapter = riddle._chapterId;
  _stage = riddle._id;
  _popup->SetActive(true);
  platform::Audio::Play("sfxPopUp");
  // While the reasons show, the back key closes them instead of acting on the screen below.
  platform::Button* previous = AndroidBackButtonHandler::ActionButton();
  _previousBackKey.Reset();
  // The cancel button is not saved as its own predecessor; restoring it would leave the back key
  // on a closed panel.
  if (previous != nullptr && previous != _cancel)
    _previousBackKey = platform::ObjectRef(previous->gameObject());
  AndroidBackButtonHandler::RegisterActionButton(_cancel);
}

void View_Laporkan::CloseReasons() {
  if (!IsOpen()) return;
  _popup->SetActive(false);
  // If another button has taken the back key meanwhile, it keeps it.
  if (AndroidBackButtonHandler::ActionButton() == _cancel) {
    AndroidBackButtonHandler::RegisterActionButton(_previousBackKey.Get<platform::Button>());
  }
  _previousBackKey.Reset();
}

void View_Laporkan::Report(std::size_t reason) {
  // A second press after the panel has closed queues nothing.
  if (!IsOpen()) return;
  const bool kept =
      LaporanController::Enqueue(_chapter, _stage, LaporanController::TableVersion(), reason);
  CloseReasons();
  platform::Audio::Play("sfxConfirm");
  if (!kept)
    platform::Log::Debug("report of chapter " + std::to_string(_chapter) + " stage " +
                         std::to_string(_stage) + " not kept");
  _reportedPuzzle = ShownPuzzle();
  if (platform::GameObject* flag = _flag.Get()) flag->SetActive(false);
  if (View_TerimaKasih::Instance != nullptr) View_TerimaKasih::Instance->ShowText(kThanksText);
  // The report is already stored, so without a controller it simply waits for a later send.
  if (LaporanController::Instance != nullptr) LaporanController::Instance->SendPendingNow();
}
