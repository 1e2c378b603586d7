#include <string>

#include "core/GameController.h"
#include "platform/Animator.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SceneKit.h"
#include "platform/Widgets.h"
#include "play/PuzzleNotice.h"
#include "play/RewardFlight.h"
#include "play/UI_GAME.h"

namespace {
constexpr float kRewardNoticeSeconds = 3.0f;
constexpr platform::Color kGainColor{1.0f, 0.76f, 0.05f, 1.0f};
constexpr platform::Color kCostColor{0.93f, 0.30f, 0.24f, 1.0f};

// An object's centre in the screen's own units (the screen covers the canvas, centred, y up).
platform::Vec3 CentreOf(const platform::GameObject& object) {
  const platform::Rect rect = platform::CanvasRect(object);
  return {rect.x + rect.width * 0.5f - platform::kit::kCanvasWidth * 0.5f,
          platform::canvas::Height() * 0.5f - (rect.y + rect.height * 0.5f), 0.0f};
}
}  // namespace

void UI_GAME::UpdateCoinText() {
  if (_tCoin == nullptr) return;
  const int32_t coins = GameController::_point;
  _tCoin->SetText(coins <= 0 ? std::string("0") : std::to_string(coins));
}

void UI_GAME::ShowRewardNotice(const std::string& text) {
  if (_rewardNotice != nullptr) _rewardNotice->Show(text, kRewardNoticeSeconds);
}

platform::GameObject* UI_GAME::MakeFlight(const std::string& name, const std::string& text,
                                          platform::Color color) {
  auto* engine = platform::Engine::Current();
  if (engine == nullptr || _flights == nullptr) return nullptr;
  auto* label = platform::kit::MakeLabel(*engine, name, _flights, text, 0.0f, 0.0f, 140.0f, 64.0f,
                                         {44.0f, color, true});
  return label->gameObject();
}

void UI_GAME::FlyGain(const std::string& text, platform::Label* counter, platform::Animator* pop) {
  if (counter == nullptr || _answerRows == nullptr) return;
  auto* flight = MakeFlight("_flight/gain", text, kGainColor);
  if (flight == nullptr) return;
  auto* motion = flight->AddComponent<RewardFlight>();
  motion->_to = CentreOf(*counter->gameObject());
  // Each gain rises from the rows straight below its own counter: leaving from one point, the
  // hints' "+3" and the coins' "+1" lay over each other.
  motion->_from = CentreOf(*_answerRows);
  motion->_from.x = motion->_to.x;
  motion->_onArrival = [pop] {
    if (pop != nullptr) pop->Play("AnimasiTambahBantuan", 0, 0.0f);
  };
}

void UI_GAME::FlyCost(const std::string& text, platform::Label* counter) {
  if (counter == nullptr) return;
  auto* flight = MakeFlight("_flight/cost", text, kCostColor);
  if (flight == nullptr) return;
  auto* motion = flight->AddComponent<RewardFlight>();
  motion->_from = CentreOf(*counter->gameObject());
  // It drops away from the counter, below the header.
  motion->_to = {motion->_from.x, motion->_from.y - 150.0f, 0.0f};
}
