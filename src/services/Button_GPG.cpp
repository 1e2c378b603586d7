#include "services/Button_GPG.h"

#include <memory>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ObjectRef.h"
#include "services/GooglePlayServiceController.h"

void Button_GPG::Start() { StartRoutine(LoginGPGS(), kWatchTag); }

platform::Routine Button_GPG::LoginGPGS() {
  // Never ends on its own: a later sign-in (the one a second after start) hides the button too.
  while (true) {
    co_await platform::NextFrame();
    if (GooglePlayServiceController::IsAuthenticated()) gameObject()->SetActive(false);
  }
}

void Button_GPG::TryLogin() {
  if (platform::IsDevelopmentBuild()) platform::Log::Debug("Try Login GPGS");
  StopRoutines(kWatchTag);
  auto* controller = GooglePlayServiceController::Instance;
  if (controller == nullptr) {
    platform::Log::Debug("games service: no controller; the sign-in button does nothing");
    return;
  }
  // The sign-in may answer after the button is gone.
  controller->LoginGPGS([button = platform::ObjectRef(gameObject())](bool success) {
    if (platform::GameObject* live = button.Get(); success && live != nullptr)
      live->SetActive(false);
  });
}
