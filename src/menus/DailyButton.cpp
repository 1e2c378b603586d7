#include "menus/DailyButton.h"

#include "core/GameController.h"
#include "platform/Log.h"
#include "platform/Sound.h"
#include "platform/Widgets.h"
#include "play/DailyPlay.h"
#include "play/UI_GAME.h"

namespace {
void SetIfChanged(platform::Label* label, const std::string& text) {
  if (label != nullptr && label->Text() != text) label->SetText(text);
}
}  // namespace

void DailyButton::Update() { Refresh(); }

void DailyButton::Refresh() {
  const int32_t today = DailyPlay::TodayNumber();
  // Which riddle a day picks changes only with the day (or a new table, which comes with a new
  // game scene and so a new button): worked out once per day, not per frame.
  if (today != _checkedDay) {
    _checkedDay = today;
    _available = today >= 1 && DailyPlay::PuzzleIndexFor(today) >= 0;
  }
  const bool available = _available;
  const DailyRecord record = DailyPlay::StoredRecord();
  const bool done = DailyDone(record, today);
  SetIfChanged(_caption, !available
                             ? std::string()
                             : "#" + std::to_string(today) + (done ? " \u2713 selesai" : ""));
  std::string status;
  if (!available) {
    status = "Belum tersedia";
  } else if (done) {
    status = "Lagi " + FormatCountdown(DailyPlay::SecondsToNextDay());
  } else {
    const int32_t streak = CurrentStreak(record, today);
    status = streak > 0 ? "Beruntun " + std::to_string(streak) + " hari" : "Ayo jawab!";
  }
  SetIfChanged(_status, status);
  if (_button != nullptr) {
    _button->interactable = available && !done;
    // Done or not yet there, it reads as resting rather than pressable.
    if (auto* image = _button->gameObject()->GetComponent<platform::Image>()) {
      image->color = _button->interactable ? platform::Color{1.0f, 1.0f, 1.0f, 1.0f}
                                           : platform::Color{0.72f, 0.72f, 0.72f, 1.0f};
    }
  }
}

void DailyButton::PlayToday() {
  Refresh();
  if (_button != nullptr && !_button->interactable) return;
  auto* screen = UI_GAME::Instance;
  if (screen == nullptr || GameController::Instance == nullptr) {
    platform::Log::Error("daily riddle: no puzzle screen to play it on");
    return;
  }
  if (!screen->StartDaily(DailyPlay::TodayNumber())) return;
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
  platform::Audio::Play("sfxConfirm");
}
