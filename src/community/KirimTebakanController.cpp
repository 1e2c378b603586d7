/*
 * Sends a player's riddle as a URL-encoded form post and turns the outcome into one boolean for
 * the subscriber. TrySendTebakan cuts the texts and wraps them in a Deferred; subscribing to it
 * starts SendTebakanWWW on the current engine, which polls the pending request frame by frame. The
 * address and the time limit come from settings read when a send starts, not when the Deferred is
 * made.
 */
#include "community/KirimTebakanController.h"

#include <memory>
#include <utility>

#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Widgets.h"

namespace {
const platform::ConfigSetting kFormUri{
    "community.formUri", platform::SettingType::Text, "",
    "address of the riddle form's response endpoint (ends in "
    "formResponse); the in-game send-a-riddle dialog posts to it"};
// Without a limit a server that accepts and never answers (or trickles) would keep the send
// under way for ever, and the dialog would never hear its outcome.
const platform::ConfigSetting kSendTimeout{
    "community.sendTimeout", "30",
    "seconds a riddle post may take before it counts as failed (1 to 600)", 1.0, 600.0};
}  // namespace

std::string KirimTebakanController::formUri() { return kFormUri.Text(); }

std::string KirimTebakanController::FormBody(const StructTebakanKiriman& structTebakan) {
  return platform::http::FormUrlEncode({
      {std::string(namaPengirimEntry), structTebakan.NamaPengirim},
      {std::string(tebakanEntry), structTebakan.SoalTebakan},
      {std::string(jawabanEntry), structTebakan.JawabanTebakan},
      {std::string(alasanEntry), structTebakan.AlasanJawaban},
  });
}

// Works on its own copy, so the caller's record keeps its full texts. A name of 60 characters
// passes unchanged; one of 61 comes back with 60.
StructTebakanKiriman KirimTebakanController::WithinFieldLimits(StructTebakanKiriman structTebakan) {
  bool cut = false;
  for (auto [text, limit] : {std::pair{&structTebakan.NamaPengirim, kMaxNamaLength},
                             std::pair{&structTebakan.SoalTebakan, kMaxSoalLength},
                             std::pair{&structTebakan.JawabanTebakan, kMaxJawabanLength},
                             std::pair{&structTebakan.AlasanJawaban, kMaxAlasanLength}}) {
    // The size must be taken before the text is moved from. Limits count characters and this
    // counts bytes, but it only has to show that something was removed.
    const std::size_t bytes = text->size();
    *text = platform::LimitCharacters(std::move(*text), limit);
    cut = cut || text->size() != bytes;
  }
  if (cut)
    platform::Log::Debug("riddle: a text longer than its field takes was cut before sending");
  return structTebakan;
}

platform::Deferred<bool> KirimTebakanController::TrySendTebakan(
    StructTebakanKiriman structTebakan) {
  // Cutting happens before the capture, so each subscription posts the same shortened record.
  structTebakan = WithinFieldLimits(std::move(structTebakan));
  return platform::Deferred<bool>(
      [structTebakan = std::move(structTebakan)](platform::DeferredObserver<bool> observer,
                                                 platform::CancellationToken token) {
        // Looked up on subscription, so the engine current at that moment runs the send. Without
        // one the subscriber still gets false and completion rather than waiting.
        platform::Engine* engine = platform::Engine::Current();
        if (engine == nullptr) {
          platform::Log::Debug("riddle not sent: no engine runs the send routine");
          observer.OnNext(false);
          observer.OnCompleted();
          return;
        }
        engine->StartRoutine(nullptr, SendTebakanWWW(formUri(), structTebakan, observer, token),
                             "SendTebakanWWW");
      });
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle after the first suspension.
platform::Routine KirimTebakanController::SendTebakanWWW(
    std::string url, StructTebakanKiriman structTebakan, platform::DeferredObserver<bool> observer,
    platform::CancellationToken cancellationToken) {
  if (url.empty()) {
    platform::Log::Debug("riddle not sent: the form address (community.formUri) is not configured");
    observer.OnNext(false);
    observer.OnCompleted();
    co_return;
  }

  platform::http::Request request;
  request.method = "POST";
  request.url = std::move(url);
  request.body = FormBody(structTebakan);
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  // The send is judged by its status alone: a form that accepts the riddle with a long reply
  // page has still accepted it.
  request.discardBody = true;
  // Kept within 1 to 600 s by the setting itself.
  request.totalTimeoutMs = static_cast<long>(kSendTimeout.Number() * 1000.0);
  std::shared_ptr<platform::http::PendingRequest> pending =
      platform::http::Client::Instance().Send(std::move(request));

  while (!pending->IsDone() && !cancellationToken.IsCancellationRequested()) {
    co_await platform::NextFrame();
  }
  // Checked before the result, so a cancellation wins even when the request finished in the same
  // frame.
  if (cancellationToken.IsCancellationRequested()) {
    pending->Cancel();
    co_return;
  }

  const platform::http::Response& response = pending->Result();
  // Any status below 400 counts as sent once the transport succeeded without an error: 200 and 302
  // give true, 404 and 500 give false.
  if (!response.error.empty() || !response.transportOk || response.status >= 400) {
    platform::Log::Debug(response.error.empty()
                             ? "riddle not sent: status " + std::to_string(response.status)
                             : response.error);
    observer.OnNext(false);
  } else {
    observer.OnNext(true);
  }
  observer.OnCompleted();
}
