/*
 * Keeps the share handler, the arm handler and the last accepted text, each in a function-local
 * static built on first use. Offer stores the text before it calls the handler, so LastShared
 * holds it even when the outcome is Failed. Arm and Disarm reach the arm handler alone and leave
 * that text as it was.
 */
#include "platform/Share.h"

#include "platform/Log.h"

namespace platform::Share {
namespace {
Handler& CurrentHandler() {
  static Handler handler;
  return handler;
}
ArmHandler& CurrentArmHandler() {
  static ArmHandler handler;
  return handler;
}
std::string& Last() {
  static std::string last;
  return last;
}
}  // namespace

void SetHandler(Handler handler) { CurrentHandler() = std::move(handler); }

Outcome Offer(std::string_view text) {
  if (text.empty()) {
    Log::Error("share: nothing to share");
    return Outcome::Failed;
  }
  // The copy is made before the assignment, so a view of LastShared() itself can be offered again.
  Last() = std::string(text);
  if (!CurrentHandler()) return Outcome::Recorded;
  const Outcome outcome = CurrentHandler()(Last());
  if (outcome == Outcome::Failed) Log::Error("share: the text could be neither shared nor copied");
  return outcome;
}

void SetArmHandler(ArmHandler handler) { CurrentArmHandler() = std::move(handler); }

bool HasArmHandler() { return static_cast<bool>(CurrentArmHandler()); }

void Arm(const std::string& text, float x, float y, float width, float height) {
  if (CurrentArmHandler()) CurrentArmHandler()(true, text, x, y, width, height);
}

void Disarm() {
  if (CurrentArmHandler()) CurrentArmHandler()(false, std::string(), 0.0f, 0.0f, 0.0f, 0.0f);
}

const std::string& LastShared() { return Last(); }
void ClearLastShared() { Last().clear(); }

}  // namespace platform::Share
