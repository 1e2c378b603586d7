#pragma once

#include <array>
#include <vector>

#include "core/PlayStats.h"
#include "platform/Component.h"

namespace platform {
class Button;
class GameObject;
class Label;
}  // namespace platform

// The title's "Statistik" popup: riddles solved by kind, stars per LEVEL, the share solved at
// the first try, hints spent, days played, the current and best streak, and a bar chart of the
// solves of the last 14 days that the game draws itself. Filled each time it opens.
class StatsPopup : public platform::Component {
 public:
  static constexpr float kChartHeight = 150.0f;  // the tallest bar

  // One value per row, in the order of kRows (StatsPopup.cpp).
  std::vector<platform::Label*> _values;
  // One label per chapter ("LEVEL 1 ★ 12"); made when the popup is filled.
  platform::GameObject* _starsRow{nullptr};
  // The chart: a bar, the count over it and the day of the month under it, per day.
  std::array<platform::GameObject*, kRecentDays> _bars{};
  std::array<platform::Label*, kRecentDays> _barCounts{};
  std::array<platform::Label*, kRecentDays> _barDays{};
  float _chartBaseY{0.0f};
  platform::Button* _closeButton{nullptr};
  platform::Button* _returnButton{nullptr};

  void Open();
  void Close();
  bool IsOpen() const;
  // Reads the store and the tables into the popup's texts and bars.
  void Fill();

 protected:
  // Whatever shows the popup, it shows today's figures.
  void OnEnable() override;
};
