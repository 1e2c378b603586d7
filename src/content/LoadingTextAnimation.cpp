/*
 * Steps the caption's dots each time the static event is raised, with the handler attached on
 * enable and taken off on disable and in the destructor.
 */
#include "content/LoadingTextAnimation.h"

#include "platform/Widgets.h"

namespace {
constexpr int32_t kMostDots = 3;
}  // namespace

LoadingTextAnimation::~LoadingTextAnimation() {
  // The event is static and outlives every caption; a handler left behind would call a freed one.
  OnLoadingProgress.Remove(
      UpdateProgress::Bind<&LoadingTextAnimation::LoadingTextAnimation_OnLoadingProgress>(this));
}

void LoadingTextAnimation::OnEnable() {
  OnLoadingProgress.Subscribe(
      UpdateProgress::Bind<&LoadingTextAnimation::LoadingTextAnimation_OnLoadingProgress>(this));
}

void LoadingTextAnimation::OnDisable() {
  OnLoadingProgress.Remove(
      UpdateProgress::Bind<&LoadingTextAnimation::LoadingTextAnimation_OnLoadingProgress>(this));
}

void LoadingTextAnimation::LoadingTextAnimation_OnLoadingProgress() {
  // Counts in unsigned, where a step past the largest value wraps instead of being undefined.
  loadingPoint = static_cast<int32_t>(static_cast<uint32_t>(loadingPoint) + 1u);
  if (loadingPoint >= kMostDots + 1) loadingPoint = 1;
  if (LoadingText != nullptr) LoadingText->SetText(CaptionWithDots(BaseText, loadingPoint));
}

std::string LoadingTextAnimation::CaptionWithDots(const std::string& baseText, int32_t dots) {
  // Zero or less gives the bare text; cast unchecked, -1 would ask for an enormous string.
  return baseText + std::string(dots > 0 ? static_cast<std::size_t>(dots) : 0u, '.');
}
