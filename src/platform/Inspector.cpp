/*
 * Keeps a list of state providers, each tied to an owner's address, and lets them write into one
 * JSON object in registration order.
 */
#include "platform/Inspector.h"

#include <algorithm>
#include <vector>

namespace platform::Inspector {
namespace {
struct Entry {
  const void* owner;
  Provider provider;
};
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}
}  // namespace

void Register(const void* owner, Provider provider) {
  // Leaves one provider per owner; registering again moves it to the end.
  Unregister(owner);
  Entries().push_back({owner, std::move(provider)});
}

void Unregister(const void* owner) {
  std::erase_if(Entries(), [owner](const Entry& entry) { return entry.owner == owner; });
}

void Fill(nlohmann::json& state) {
  for (const auto& entry : Entries()) entry.provider(state);
}

}  // namespace platform::Inspector
