/*
 * Records solved riddles, pays the daily one, and offers riddles and results for sharing.
 * RefreshShareButtons decides which share button is wanted and which text belongs to it, and keeps
 * both in members; ArmShareButton checks them against what is on screen and hands the text and
 * rectangle to the page. A change to the riddle, its hints or its solved state therefore reaches
 * the page only after another RefreshShareButtons. AskFriend and ShareResult build their text anew
 * instead and report through AnnounceShare.
 */
#include "play/UI_GAME.h"

#include <utility>

#include "content/GameContentManager.h"
#include "core/DailyStatsStore.h"
#include "core/Economy.h"
#include "core/GameController.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "platform/Share.h"
#include "platform/Sound.h"
#include "play/DailyPlay.h"
#include "play/PuzzleGuide.h"
#include "play/PuzzleNotice.h"
#include "play/ShareText.h"

#include <nlohmann/json.hpp>

namespace {
const platform::ConfigSetting kSharePageUrl{
    "share.pageUrl", platform::SettingType::Text, "",
    "the game's web page; a shared riddle or result links to it with ?tebakan=LEVEL-STAGE or ?harian=NUMBER"};

constexpr const char* kCopiedText = "Disalin";
constexpr const char* kNotSharedText = "Belum bisa dibagikan";
constexpr float kShareNoticeSeconds = 2.0f;

// Only a _complete of exactly 1 counts as solved. The chapter count is passed separately because a
// chapter without puzzles leaves no trace in the stage list. Empty while there is no content
// manager.
std::vector<int32_t> StarsPerLevel() {
  const auto* content = GameContentManager::Instance;
  if (content == nullptr) return {};
  std::vector<StageRecord> stages;
  stages.reserve(content->_items.size());
  for (const auto& puzzle : content->_items)
    stages.push_back({puzzle._chapterId, puzzle._complete == 1});
  return StarsPerChapter(stages, static_cast<int32_t>(content->_chapterItems.size()));
}

bool Visible(const platform::GameObject* object) {
  return object != nullptr && object->ActiveInHierarchy();
}
}  // namespace

// Statistics are saved in every mode; only DAILY goes on to the daily record. The statistics take
// today's number but the record takes _dailyNumber, the riddle being played, and the two need not
// be equal.
void UI_GAME::RecordSolve(GAME_MODE mode) {
  auto& store = platform::Settings();
  const int32_t today = DailyPlay::TodayNumber();
  PlayStats stats = DailyStatsStore::LoadStats(store);
  const SolveKind kind = mode == GAME_MODE::CASUAL  ? SolveKind::Stage
                         : mode == GAME_MODE::DAILY ? SolveKind::Daily
                                                    : SolveKind::Random;
  // The given letter is a reveal too; anything beyond it was bought or watched for.
  const bool firstTry = !_wrongEntered && _useHint <= 1;
  CountSolve(stats, kind, firstTry, today);
  DailyStatsStore::SaveStats(store, stats);
  if (mode != GAME_MODE::DAILY) return;
  DailyRecord record = DailyStatsStore::LoadDaily(store);
  // A riddle number that was paid before adds no coins and leaves the stored record as it was,
  // though the solve has already been counted in the statistics above.
  if (RecordDailySolve(record, _dailyNumber) == DailySolve::Paid) {
    GameController::AddPoint(kEconomy.dailySolveCoins);
    DailyStatsStore::SaveDaily(store, record);
  } else {
    platform::Log::Debug("daily riddle " + std::to_string(_dailyNumber) + " was paid before");
  }
}

std::string UI_GAME::AskFriendText() const {
  const PuzzleTebakanClass* shown = ShownPuzzle();
  if (shown == nullptr) return {};
  // A positive _dailyNumber selects the daily link. Otherwise the link names level and stage, and
  // the level is one above the chapter id: _chapterId 0 with _id 5 gives level 1, stage 5.
  const std::string link =
      _dailyNumber > 0
          ? DailyLink(kSharePageUrl.Text(), _dailyNumber)
          : StageLink(kSharePageUrl.Text(), WrappingAdd(shown->_chapterId, 1), shown->_id);
  // The leading :: is needed: inside the class the member of the same name hides the free
  // function, and the call would not compile.
  return ::AskFriendText(shown->_question, BoxPattern(shown->_answer, _givenLetter), link);
}

// Empty until _benar is set, so an unsolved riddle yields no result text.
std::string UI_GAME::ResultText() const {
  const PuzzleTebakanClass* shown = ShownPuzzle();
  if (shown == nullptr || !_benar) return {};
  // The given letter is included in _useHint, so 1 still counts as unhinted and 2 is the first
  // hinted value.
  const bool hinted = _useHint > 1;
  if (_dailyNumber > 0) {
    // Counted at the shared riddle's own number, whereas DescribeDaily counts the streak at
    // today's.
    const int32_t streak = CurrentStreak(DailyPlay::StoredRecord(), _dailyNumber);
    return DailyResultText(_dailyNumber, hinted, streak,
                           DailyLink(kSharePageUrl.Text(), _dailyNumber));
  }
  const int32_t level = WrappingAdd(shown->_chapterId, 1);
  return StageResultText(level, shown->_id, hinted,
                         StageLink(kSharePageUrl.Text(), level, shown->_id));
}

void UI_GAME::AskFriend() {
  const std::string text = AskFriendText();
  AnnounceShare(static_cast<int>(platform::Share::Offer(text)));
}

void UI_GAME::ShareResult() {
  const std::string text = ResultText();
  AnnounceShare(static_cast<int>(platform::Share::Offer(text)));
}

// Takes the outcome as an int and casts it back to the enum; a value outside the listed cases
// plays no sound and shows no notice.
void UI_GAME::AnnounceShare(int outcome) {
  using platform::Share::Outcome;
  switch (static_cast<Outcome>(outcome)) {
    case Outcome::Sheet:
      platform::Audio::Play("sfxConfirm");
      break;
    case Outcome::Copied:
    case Outcome::Recorded:
      platform::Audio::Play("sfxConfirm");
      if (_shareNotice != nullptr) _shareNotice->Show(kCopiedText, kShareNoticeSeconds);
      break;
    case Outcome::Failed:
      platform::Audio::Play("sfxCancel");
      if (_shareNotice != nullptr) _shareNotice->Show(kNotSharedText, kShareNoticeSeconds);
      break;
  }
}

void UI_GAME::RefreshShareButtons() {
  const bool riddle = ShownPuzzle() != nullptr && LetterCount() > 0;
  _askFriendWanted = riddle && !_entryClosed;
  _shareResultWanted = riddle && _benar;
  ShowShareButtons();
  // A solved riddle shares its result, an open one its question, and a closed unsolved one
  // nothing; the empty text makes the next ArmShareButton disarm the page.
  _armedText = _benar ? ResultText() : riddle && !_entryClosed ? AskFriendText() : std::string();
  // Forces a new Arm call even if the button has not moved, since the rectangle alone would not
  // reveal a changed text.
  _armDirty = true;
}

// Called from ArmShareButton as well as after a refresh, so the buttons come back once the guide
// is gone without the wanted flags being worked out again.
void UI_GAME::ShowShareButtons() {
  // The first start's guide stands where the share buttons are; it has the player's attention.
  const bool guide = _guide != nullptr && _guide->Showing();
  for (auto [button, wanted] : {std::pair{_askFriendButton, _askFriendWanted},
                                std::pair{_shareResultButton, _shareResultWanted}}) {
    if (button != nullptr && button->ActiveSelf() != (wanted && !guide))
      button->SetActive(wanted && !guide);
  }
}

void UI_GAME::ArmShareButton() {
  ShowShareButtons();
  // Only the page listens; the desktop and headless runs skip the tree walk below.
  if (!platform::Share::HasArmHandler()) {
    // Forgetting the armed state means that a handler which appears later gets a full Arm call,
    // even with the same text and rectangle.
    _shareArmed = false;
    return;
  }
  // The page opens its share sheet inside the tap's own event, before the game's frame sees
  // the tap: it is told beforehand which text the share button on screen would share, and where.
  const platform::GameObject* button = _benar ? _shareResultButton : _askFriendButton;
  const auto* engine = platform::Engine::Current();
  // Requires a text, a visible button and nothing covering it; otherwise a tap meant for an
  // overlay could open the share sheet.
  const bool armed = !_armedText.empty() && Visible(button) && engine != nullptr &&
                     engine->CoveringBlocker(*button) == nullptr;
  if (!armed) {
    // Disarm goes out only on the change from armed to not armed, so repeated calls with a hidden
    // button stay quiet.
    if (_shareArmed) platform::Share::Disarm();
    _shareArmed = false;
    return;
  }
  const platform::Rect rect = platform::CanvasRect(*button);
  // Skips the page call only when text and rectangle both stand; a button that moves, as after a
  // resize, is armed again at its new place.
  if (_shareArmed && !_armDirty && rect == _armedRect) return;
  _armedRect = rect;
  _shareArmed = true;
  _armDirty = false;
  platform::Share::Arm(_armedText, rect.x, rect.y, rect.width, rect.height);
}

void UI_GAME::DescribeDaily(nlohmann::json& state) {
  const int32_t today = DailyPlay::TodayNumber();
  const DailyRecord record = DailyPlay::StoredRecord();
  // Each inner pair starts with a string, so the JSON library builds an object; one entry of
  // another shape would turn the whole list into an array.
  state["daily"] = {{"number", today},
                    {"done", DailyDone(record, today)},
                    {"streak", CurrentStreak(record, today)},
                    {"best", record.best},
                    {"puzzle", DailyPlay::PuzzleIndexFor(today)},
                    {"secondsLeft", DailyPlay::SecondsToNextDay()}};
  const PlayStats stats = DailyStatsStore::LoadStats(platform::Settings());
  const auto bars = RecentBars(stats.recent, today);
  state["stats"] = {{"solvedRandom", stats.solvedRandom},
                    {"solvedStage", stats.solvedStage},
                    {"solvedDaily", stats.solvedDaily},
                    {"solved", SolvedTotal(stats)},
                    {"firstTry", stats.firstTry},
                    {"firstTryPercent", FirstTryPercent(stats)},
                    {"hintsSpent", stats.hintsSpent},
                    {"daysPlayed", stats.daysPlayed},
                    {"last14", bars},
                    {"stars", StarsPerLevel()}};
  state["lastShared"] = platform::Share::LastShared();
}
