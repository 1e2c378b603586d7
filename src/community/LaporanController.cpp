/*
 * Treats the settings store as a small queue of reports and drains it over HTTP. Enqueue puts a
 * report into an empty slot; SendPendingNow starts the SendPending routine, which walks the slots
 * in index order, posts what it finds and empties a slot once the inbox has given a final answer.
 * A failure that may pass ends the walk and sets a countdown, which Update runs down before it
 * starts the next walk. The _sending flag keeps two walks from overlapping, so each way out of the
 * routine has to clear it.
 */
#include "community/LaporanController.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "content/AssetBundleJSONLoader.h"
#include "content/GameContentManager.h"
#include "content/VersionText.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Inspector.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"

namespace {
const platform::ConfigSetting kReportUri{
    "community.reportUri", platform::SettingType::Text, "",
    "address of the inbox's report endpoint (ends in /lapor); the solved panel's \"Laporkan\" posts to it"};
const platform::ConfigSetting kReportTimeout{
    "community.reportTimeout", "20",
    "seconds a report post may take before it counts as failed (1 to 600)", 1.0, 600.0};

// The slot number follows the prefix directly: the chapter of slot 3 is stored under
// "LaporanBab3".
std::string Key(std::string_view prefix, int32_t slot) {
  return std::string(prefix) + std::to_string(slot);
}

// A missing key reads as 0, the mark of an empty slot.
int32_t ReasonOf(int32_t slot) {
  return platform::Settings().GetInt(Key(LaporanController::kReasonPrefix, slot), 0);
}
}  // namespace

LaporanController::LaporanController() {
  platform::ClaimInstance(Instance, this, "LaporanController");
  platform::Inspector::Register(this, [this](nlohmann::json& state) {
    state["laporan"] = {{"pending", PendingCount()}, {"sending", _sending}};
  });
}

LaporanController::~LaporanController() {
  platform::Inspector::Unregister(this);
  // A component that is not the current Instance leaves the pointer to the other one alone.
  if (Instance == this) Instance = nullptr;
}

std::string LaporanController::reportUri() { return kReportUri.Text(); }

// `reason` indexes the table unchecked, so the caller must keep it below kLaporanReasonCount;
// SendPending tests the stored number before it calls.
std::string LaporanController::ReportBody(int32_t chapter, int32_t stage, int32_t version,
                                          std::size_t reason) {
  return platform::http::FormUrlEncode({{"chapter", std::to_string(chapter)},
                                        {"stage", std::to_string(stage)},
                                        {"version", std::to_string(version)},
                                        {"reason", std::string(kLaporanReasons[reason].code)}});
}

// The version is worked out from the asset name, a line break and the table's text together. A
// loaded table that is not empty goes before the built-in one; 0 means that neither could be read.
int32_t LaporanController::TableVersion() {
  const std::string assetName = ConfiguredLoadingScreenSettings().assetName;
  if (AssetBundleJSONLoader::QuizData && !AssetBundleJSONLoader::QuizData->View().empty()) {
    return ContentVersionOf(assetName + '\n' +
                            std::string(AssetBundleJSONLoader::QuizData->View()));
  }
  const std::optional<std::string> builtIn =
      platform::Resources::LoadText(GameContentManager::kQuizResource);
  return builtIn ? ContentVersionOf(assetName + '\n' + *builtIn) : 0;
}

// One pass looks for the same report and remembers the first empty slot. It cannot stop at that
// slot, because a match may lie behind it: with slot 0 empty and the same report in slot 5, it
// notes 0, goes on and returns true at 5 without writing.
bool LaporanController::Enqueue(int32_t chapter, int32_t stage, int32_t version,
                                std::size_t reason) {
  if (reason >= kLaporanReasonCount) return false;
  auto& store = platform::Settings();
  // Stored one above the index, so that reason 0 is not taken for an empty slot: index 2 is kept
  // as 3.
  const auto reasonNumber = static_cast<int32_t>(reason + 1);
  int32_t free = -1;
  for (int32_t slot = 0; slot < kMaxPending; ++slot) {
    const int32_t held = ReasonOf(slot);
    if (held == 0) {
      if (free < 0) free = slot;
      continue;
    }
    if (held == reasonNumber && store.GetInt(Key(kChapterPrefix, slot), -1) == chapter &&
        store.GetInt(Key(kStagePrefix, slot), -1) == stage &&
        store.GetInt(Key(kVersionPrefix, slot), -1) == version) {
      return true;
    }
  }
  if (free < 0) {
    platform::Log::Debug("report not kept: " + std::to_string(kMaxPending) +
                         " reports already wait to be sent");
    return false;
  }
  // The reason last: a slot whose other keys are written but not its reason is still empty.
  store.SetInt(Key(kChapterPrefix, free), chapter);
  store.SetInt(Key(kStagePrefix, free), stage);
  store.SetInt(Key(kVersionPrefix, free), version);
  store.SetInt(Key(kReasonPrefix, free), reasonNumber);
  store.Flush();
  return true;
}

// Counts a slot with an unknown reason number too, so SendPendingNow still starts the walk that
// clears it.
int32_t LaporanController::PendingCount() {
  int32_t count = 0;
  for (int32_t slot = 0; slot < kMaxPending; ++slot) count += ReasonOf(slot) != 0 ? 1 : 0;
  return count;
}

// The reason goes first: a slot cleared only part way already reads as empty, and the next report
// to take it overwrites the leftover keys.
void LaporanController::ClearSlot(int32_t slot) {
  auto& store = platform::Settings();
  store.DeleteKey(Key(kReasonPrefix, slot));
  store.DeleteKey(Key(kChapterPrefix, slot));
  store.DeleteKey(Key(kStagePrefix, slot));
  store.DeleteKey(Key(kVersionPrefix, slot));
  store.Flush();
}

void LaporanController::Start() { SendPendingNow(); }

void LaporanController::Update() {
  // The countdown rests while a send is under way; the send itself decides whether another try is
  // planned.
  if (_retryIn < 0.0f || _sending) return;
  _retryIn -= platform::Time::deltaTime();
  if (_retryIn <= 0.0f) SendPendingNow();
}

void LaporanController::SendPendingNow() {
  if (_sending || PendingCount() == 0) return;
  // This send takes the place of a planned retry; SendPending sets a new countdown if it fails.
  _retryIn = -1.0f;
  // Set before the routine starts, because SendPending clears the flag itself: if it ended within
  // the call, setting the flag afterwards would block later sends.
  _sending = true;
  StartRoutine(SendPending(), "send");
}

platform::Routine LaporanController::SendPending() {
  const std::string url = reportUri();
  // No countdown is set here, so the reports stay in their slots until SendPendingNow is called
  // again.
  if (url.empty()) {
    platform::Log::Debug("reports wait: the inbox address (community.reportUri) is not configured");
    _sending = false;
    co_return;
  }
  // A slot is read when the walk reaches it, so a report put into a later slot during a post still
  // goes out in this walk.
  for (int32_t slot = 0; slot < kMaxPending; ++slot) {
    const int32_t reason = ReasonOf(slot);
    // A number outside 1 to 4 would index past the reason table. Clearing it also frees the slot,
    // which Enqueue would otherwise count as taken.
    if (reason < 1 || reason > static_cast<int32_t>(kLaporanReasonCount)) {
      if (reason != 0) ClearSlot(slot);  // not a report this game made
      continue;
    }
    auto& store = platform::Settings();
    platform::http::Request request;
    request.method = "POST";
    request.url = url;
    request.body = ReportBody(
        store.GetInt(Key(kChapterPrefix, slot), 0), store.GetInt(Key(kStagePrefix, slot), 0),
        store.GetInt(Key(kVersionPrefix, slot), 0), static_cast<std::size_t>(reason - 1));
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.discardBody = true;
    request.totalTimeoutMs = static_cast<long>(kReportTimeout.Number() * 1000.0);
    // The routine gives the frame back until the request is done, so the game keeps running; the
    // result is read only after that.
    std::shared_ptr<platform::http::PendingRequest> pending =
        platform::http::Client::Instance().Send(std::move(request));
    while (!pending->IsDone()) co_await platform::NextFrame();
    const platform::http::Response& response = pending->Result();
    // Status 200 or 302 counts as delivered and 409 as refused for good, and both empty the slot;
    // 408, 429, 503 or a failed transport keep the report for a retry.
    const bool delivered = response.transportOk && response.status < 400;
    // The inbox read it and refused it for good (already reported, malformed): sending it
    // again would be refused again. A busy or unreachable inbox is tried later.
    const bool refusedForGood = response.transportOk && response.status >= 400 &&
                                response.status < 500 && response.status != 408 &&
                                response.status != 429;
    if (delivered || refusedForGood) {
      if (refusedForGood)
        platform::Log::Debug("report refused by the inbox: status " +
                             std::to_string(response.status));
      ClearSlot(slot);
      continue;
    }
    platform::Log::Debug(
        "report not sent yet: " +
        (response.error.empty() ? "status " + std::to_string(response.status) : response.error));
    // The walk stops here, leaving this slot and the later ones for the retry. Failures in a row
    // wait 30, 60, 120, 240, 480 and then 600 seconds each.
    _retryIn = _retryDelay;
    _retryDelay = std::min(_retryDelay * 2.0f, kLongestRetrySeconds);
    _sending = false;
    co_return;
  }
  // Reached only when no post in this walk has to be repeated, so the next failure starts again at
  // the shortest pause.
  _retryDelay = kFirstRetrySeconds;
  _sending = false;
}
