/*
 * Lets automation commands drive the platform HTTP client without blocking: one command starts a
 * request and answers an id, and later commands poll that id until the outcome is ready. The two
 * handlers share one process-wide table of pending requests, where an entry stays until its
 * finished result has been handed over once. Bad arguments come back as an answer with "ok" false,
 * while a name that is neither command yields nullopt.
 */
#include "app/AutomationHttp.h"

#include <cstdint>
#include <map>
#include <memory>

#include "platform/Http.h"

using nlohmann::json;

namespace {

json Failure(std::string message) { return {{"ok", false}, {"error", std::move(message)}}; }

// Requests the driver started, by id, until their result is asked for once they are done.
std::map<int64_t, std::shared_ptr<platform::http::PendingRequest>>& Requests() {
  // Built on first use and kept for the rest of the process, so an id from one command is still
  // known to the next.
  static std::map<int64_t, std::shared_ptr<platform::http::PendingRequest>> requests;
  return requests;
}

// At most this much of a body is answered; its size is always given.
constexpr std::size_t kBodyShown{256};
// Finished requests count too until httpResult collects them: with 64 held, the next httpSend is
// refused.
constexpr std::size_t kMaxRequestsHeld{64};

json Send(const json& arguments) {
  auto url = arguments.find("url");
  if (url == arguments.end() || !url->is_string())
    return Failure("httpSend needs a string \"url\"");
  if (Requests().size() >= kMaxRequestsHeld)
    return Failure("too many requests whose result was not asked for");
  platform::http::Request request;
  request.url = url->get<std::string>();
  request.method = arguments.value("method", std::string("GET"));
  request.body = arguments.value("body", std::string());
  if (auto type = arguments.find("contentType"); type != arguments.end() && type->is_string()) {
    request.headers.emplace_back("Content-Type", type->get<std::string>());
  }
  if (auto cap = arguments.find("maxBodyBytes"); cap != arguments.end()) {
    if (!cap->is_number_unsigned())
      return Failure("httpSend needs \"maxBodyBytes\": a whole number of bytes");
    request.maxBodyBytes = cap->get<std::size_t>();
  }
  request.discardBody = arguments.value("discardBody", false);
  // Read as 64 bits and range-checked before the cast to long below, so the cast cannot change the
  // value.
  const int64_t timeout = arguments.value("timeoutMs", int64_t{10000});
  if (timeout < 0 || timeout > 600000)
    return Failure("httpSend needs \"timeoutMs\" from 0 to 600000");
  request.totalTimeoutMs = static_cast<long>(timeout);
  // Taken only after the checks above, so a refused command uses up no id.
  static int64_t next = 1;
  const int64_t id = next++;
  Requests()[id] = platform::http::Client::Instance().Send(std::move(request));
  return {{"ok", true}, {"id", id}};
}

json Result(const json& arguments) {
  auto id = arguments.find("id");
  if (id == arguments.end() || !id->is_number_integer())
    return Failure("httpResult needs a whole number \"id\"");
  auto found = Requests().find(id->get<int64_t>());
  if (found == Requests().end()) return Failure("no request with id " + id->dump());
  const platform::http::PendingRequest& pending = *found->second;
  if (!pending.IsDone()) return {{"ok", true}, {"done", false}};
  const platform::http::Response& response = pending.Result();
  json answer = {{"ok", true},
                 {"done", true},
                 {"transportOk", response.transportOk},
                 {"status", response.status},
                 {"reason", response.reason},
                 {"bodyBytes", response.body.size()},
                 {"body", response.body.substr(0, kBodyShown)},
                 {"error", response.error}};
  // The answer already holds its own copies, so the entry that response refers to can go; asking
  // again for this id fails.
  Requests().erase(found);
  return answer;
}

}  // namespace

std::optional<json> ExecuteHttpCommand(const std::string& name, const json& arguments) {
  if (name == "httpSend") return Send(arguments);
  if (name == "httpResult") return Result(arguments);
  return std::nullopt;
}
