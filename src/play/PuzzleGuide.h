#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/Component.h"

namespace platform {
class Button;
class GameObject;
class Label;
}  // namespace platform

// The first minute's guide over the first riddle: three short cards (typing with the keys,
// what a hint does and costs, what coins buy and the way to the chapters), each pointing at
// what it speaks of with a ring. It opens once, at the first start of a player who has played
// nothing yet, and never again once finished or skipped ("PuzzleTutorialPlayed" = 1). It
// never covers the riddle's keys or takes a touch meant for them: the player may type at once.
class PuzzleGuide : public platform::Component {
 public:
  static constexpr int32_t kSteps = 3;
  struct StepText {
    std::string title;
    std::string text;
  };
  // The texts of step `step` (0-based), with the figures of the game's economy table.
  static StepText TextOf(int32_t step);

  // Scene references.
  platform::GameObject* _card{nullptr};
  platform::Label* _title{nullptr};
  platform::Label* _text{nullptr};
  platform::Label* _count{nullptr};
  platform::Button* _next{nullptr};
  platform::Label* _nextCaption{nullptr};
  platform::Button* _skip{nullptr};
  // The ring around what a step points at: four thin bars just outside it, so that the ring
  // never takes a touch meant for what it rings (the keys).
  std::array<platform::GameObject*, 4> _ringBars{};
  // What each step points at, and where its card stands (canvas y of the card's centre).
  std::array<platform::GameObject*, kSteps> _targets{};
  std::array<float, kSteps> _cardY{};

  // Whether a guide is due at this start: never finished nor skipped, and nothing played yet
  // (a player who solved or skipped a riddle before the guide existed is a returning one).
  static bool IsDue();
  // Opens the first step.
  void Begin();
  // The next step, or the end after the last one.
  void Next();
  // Ends the guide now; it does not come back.
  void Skip();
  // The riddle under the guide was solved: the coins have just arrived, so the guide goes on
  // with what they buy.
  void OnSolved();

  bool Showing() const { return _step >= 0; }
  // The step on screen, 0-based; -1 while none shows.
  int32_t Step() const { return _step; }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowStep(int32_t step);
  void Finish();
  void PlaceRing();
  void Describe(nlohmann::json& state) const;

  int32_t _step{-1};
  float _time{0.0f};
};
