#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

// The driver's way into the HTTP client, so the same fault cases run against the desktop's
// transport and the page's: "httpSend" starts a request and answers its id, "httpResult"
// answers how it ended (or "done":false while it runs). Anything else is not an HTTP command.
std::optional<nlohmann::json> ExecuteHttpCommand(const std::string& name,
                                                 const nlohmann::json& arguments);
