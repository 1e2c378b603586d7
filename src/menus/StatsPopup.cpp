/*
 * Turns the stored play statistics into the popup's texts, a grid of star counts and a bar chart.
 * Activating the object runs Fill through OnEnable, which is why Open contains no refresh of its
 * own. Fill reads the store, the daily record and the puzzle table afresh on each run and keeps no
 * copy of them. Open makes _closeButton the back key's target, and Close passes the key on to
 * _returnButton.
 */
#include "menus/StatsPopup.h"

#include <algorithm>
#include <string>

#include "content/GameContentManager.h"
#include "core/AndroidBackButtonHandler.h"
#include "core/CalendarDate.h"
#include "core/DailyStatsStore.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SceneKit.h"
#include "platform/SettingsStore.h"
#include "platform/Widgets.h"
#include "play/DailyPlay.h"

void StatsPopup::OnEnable() { Fill(); }

void StatsPopup::Open() {
  gameObject()->SetActive(true);
  AndroidBackButtonHandler::RegisterActionButton(_closeButton);
}

void StatsPopup::Close() {
  // Closing a popup that is already inactive must not take the back key from whatever registered
  // since.
  if (!gameObject()->ActiveSelf()) return;
  gameObject()->SetActive(false);
  AndroidBackButtonHandler::RegisterActionButton(_returnButton);
}

bool StatsPopup::IsOpen() const { return gameObject()->ActiveInHierarchy(); }

void StatsPopup::Fill() {
  const int32_t today = DailyPlay::TodayNumber();
  const PlayStats stats = DailyStatsStore::LoadStats(platform::Settings());
  const DailyRecord daily = DailyPlay::StoredRecord();
  const std::string values[] = {
      std::to_string(SolvedTotal(stats)),
      std::to_string(stats.solvedRandom) + " / " + std::to_string(stats.solvedStage) + " / " +
          std::to_string(stats.solvedDaily),
      std::to_string(FirstTryPercent(stats)) + "%",
      std::to_string(stats.hintsSpent),
      std::to_string(stats.daysPlayed),
      std::to_string(CurrentStreak(daily, today)) + " (terbaik " + std::to_string(daily.best) + ")",
  };
  // Stops at the shorter of the two lists, and a null label just skips its row.
  for (std::size_t row = 0; row < _values.size() && row < std::size(values); ++row) {
    if (_values[row] != nullptr) _values[row]->SetText(values[row]);
  }

  if (_starsRow != nullptr) {
    // One cell per chapter of the table; the table may have grown since the last time.
    const auto* content = GameContentManager::Instance;
    std::vector<int32_t> stars;
    if (content != nullptr) {
      std::vector<StageRecord> stages;
      for (const auto& puzzle : content->_items)
        stages.push_back({puzzle._chapterId, puzzle._complete == 1});
      stars = StarsPerChapter(stages, static_cast<int32_t>(content->_chapterItems.size()));
    }
    // The cells of the previous fill go first, since the new ones are made under the same names.
    for (const auto& child : _starsRow->Children()) {
      child->SetActive(false);
      platform::Destroy(child.get());
    }
    auto* engine = platform::Engine::Current();
    // Three chapters a row: "LEVEL 1", a star, the count.
    constexpr std::size_t kPerRow = 3;
    const float cell = _starsRow->width / static_cast<float>(kPerRow);
    // Rounded up: 7 chapters give (7 + 2) / 3 = 3 rows.
    const std::size_t rows = (stars.size() + kPerRow - 1) / kPerRow;
    for (std::size_t chapter = 0; engine != nullptr && chapter < stars.size(); ++chapter) {
      const std::size_t row = chapter / kPerRow;
      const float x = (static_cast<float>(chapter % kPerRow) - 1.0f) * cell;
      // Rows lie 44 apart and are centred on the parent: three rows get y = 44, 0 and -44, and the
      // columns above get x = -cell, 0 and cell.
      const float y = (static_cast<float>(rows) - 1.0f) * 22.0f - static_cast<float>(row) * 44.0f;
      const std::string name = "stats/stars/" + std::to_string(chapter);
      platform::kit::MakeLabel(*engine, name + "/level", _starsRow,
                               "LEVEL " + std::to_string(chapter + 1), x - 30.0f, y, 112.0f, 40.0f,
                               {24.0f, platform::kit::kInk, true, platform::TextAlign::Right});
      platform::kit::MakeImage(*engine, name + "/star", _starsRow, "Art/icon_star", x + 44.0f, y,
                               30.0f, 30.0f);
      platform::kit::MakeLabel(*engine, name + "/count", _starsRow, std::to_string(stars[chapter]),
                               x + 90.0f, y, 56.0f, 40.0f,
                               {24.0f, platform::kit::kInk, true, platform::TextAlign::Left});
    }
  }

  const auto bars = RecentBars(stats.recent, today);
  // The floor of 1 keeps the divisor below above zero.
  const int32_t tallest = std::max(1, *std::max_element(bars.begin(), bars.end()));
  for (std::size_t day = 0; day < bars.size(); ++day) {
    // If the tallest day has 30 solves, a day with 15 gets 150 * 15 / 30 = 75, while a day with 1
    // would get 5 and is raised to 8.
    const int32_t count = bars[day];
    // A day without a solve keeps a thin line, so the chart shows its fourteen places.
    const float height =
        count > 0
            ? std::max(8.0f, kChartHeight * static_cast<float>(count) / static_cast<float>(tallest))
            : 3.0f;
    if (auto* bar = _bars[day]) {
      bar->height = height;
      // Half the height is added because the position is the bar's middle; the feet of all bars
      // then rest on _chartBaseY.
      bar->localPosition.y = _chartBaseY + height / 2.0f;
    }
    if (auto* label = _barCounts[day]) {
      label->SetText(count > 0 ? std::to_string(count) : "");
      label->gameObject()->localPosition.y = _chartBaseY + height + 18.0f;
    }
    if (auto* label = _barDays[day]) {
      // The last place is today: of fourteen bars, place 13 stands for today and place 0 for today
      // - 13.
      const int32_t number = today - static_cast<int32_t>(bars.size() - 1 - day);
      label->SetText(std::to_string(DailyDate(number).day));
    }
  }
}
