#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

// The title's "Tebakan Harian" button: the day's number, whether today's riddle is done, and
// once it is, the time left until the next one. A press plays today's riddle.
class DailyButton : public platform::Component {
 public:
  static constexpr const char* kCaption = "Tebakan Harian";

  platform::Button* _button{nullptr};
  platform::Label* _caption{nullptr};  // the day's number, and whether it is done
  platform::Label* _status{nullptr};   // the streak, or the time left until the next one

  // Plays today's riddle on the puzzle screen; nothing when it is done or there is none.
  void PlayToday();
  // The texts and whether the button can be pressed, for today as the clock reads now.
  void Refresh();

 protected:
  void Update() override;

 private:
  int32_t _checkedDay{INT32_MIN};
  bool _available{false};
};
