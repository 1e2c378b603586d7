/*
 * Answers from two independent sources: an installable query for the system's preference, and the
 * current engine's presentation for the player's choice.
 */
#include "platform/Presentation.h"

#include <utility>

#include "platform/Engine.h"

namespace platform {
namespace {
// Created on first use, so a query can be installed during static initialisation.
std::function<SystemMotionPreference()>& SystemQuery() {
  static std::function<SystemMotionPreference()> query;
  return query;
}
}  // namespace

void InstallSystemMotionQuery(std::function<SystemMotionPreference()> query) {
  SystemQuery() = std::move(query);
}

SystemMotionPreference SystemMotion() {
  const auto& query = SystemQuery();
  return query ? query() : SystemMotionPreference::Unknown;
}

bool Motion::Reduced() {
  const Engine* engine = Engine::Current();
  return engine != nullptr && engine->GetPresentation().reducedMotion;
}

}  // namespace platform
