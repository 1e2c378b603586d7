/*
 * Puts a short text on a panel and starts a routine that takes it down again; the panel's own
 * active flag is the only record of whether the notice is up.
 */
#include "community/View_TerimaKasih.h"
#include "platform/SingleInstance.h"

View_TerimaKasih::View_TerimaKasih() {
  platform::ClaimInstance(Instance, this, "View_TerimaKasih");
}

View_TerimaKasih::~View_TerimaKasih() {
  if (Instance == this) Instance = nullptr;
}

void View_TerimaKasih::Show() { ShowText(kText); }

void View_TerimaKasih::ShowText(const char* text) {
  if (_panel == nullptr) return;
  if (_label != nullptr) _label->SetText(text);
  _panel->SetActive(true);
  // Without this, an earlier countdown still running would hide the new text too soon.
  StopRoutines("hide");
  StartRoutine(HideLater(), "hide");
}

bool View_TerimaKasih::IsShowing() const { return _panel != nullptr && _panel->ActiveSelf(); }

platform::Routine View_TerimaKasih::HideLater() {
  co_await platform::WaitForSeconds(kShowSeconds);
  if (_panel != nullptr) _panel->SetActive(false);
}
