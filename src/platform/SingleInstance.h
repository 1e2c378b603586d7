#pragma once

#include <string>
#include <string_view>

#include "platform/Log.h"

namespace platform {

// The one live instance of a controller that others reach through a static slot. A second one
// made while the first lives is refused: it logs one error line and stays out of the slot, so
// the first keeps serving and nothing is left pointing at a half-built scene. Returns whether
// `self` took the slot.
template <class T>
bool ClaimInstance(T*& slot, T* self, std::string_view what) {
  if (slot != nullptr && slot != self) {
    Log::Error(std::string(what) +
               ": a second one was made while the first lives; the first stays in use");
    return false;
  }
  slot = self;
  return true;
}

// Empties the slot when `self` holds it.
template <class T>
void ReleaseInstance(T*& slot, const T* self) {
  if (slot == self) slot = nullptr;
}

}  // namespace platform
