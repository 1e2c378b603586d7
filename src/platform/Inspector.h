#pragma once

#include <functional>

#include <nlohmann/json.hpp>

namespace platform {

// Lets screens describe their state for automation and tests ("state" of the driver) without
// knowing who asks. A provider adds its fields to the object it is given.
namespace Inspector {
using Provider = std::function<void(nlohmann::json& state)>;
void Register(const void* owner, Provider provider);
void Unregister(const void* owner);
void Fill(nlohmann::json& state);
}  // namespace Inspector

}  // namespace platform
