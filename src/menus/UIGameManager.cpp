/*
 * Drives the chapter menu: it builds and lays out the chapter buttons, shows the hint and coin
 * counters and carries out purchases. The records in GameContentManager hold the unlock state, and
 * RefreshChapters copies them into the buttons, whose position in _levelList is the chapter index.
 * A purchase takes two steps that share state: OnChapterClick stores a price in _cost, then
 * PurchaseChapter charges it for the chapter in GameController::_chapterSelect, so both must
 * describe the same chapter by then.
 */
#include "menus/UIGameManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "content/GameContentManager.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "core/SaveDataManager.h"
#include "menus/LevelClass.h"
#include "menus/PurchasePrompt.h"
#include "platform/GameObject.h"
#include "platform/Inspector.h"
#include "platform/Log.h"
#include "platform/SingleInstance.h"
#include "platform/Sound.h"
#include "platform/Widgets.h"

namespace {
constexpr float kColumnSpacing = 340.0f;
constexpr float kRowSpacing = 190.0f;
// Height the rows may fill; more chapters than fit shrink the whole grid.
constexpr float kGridHeight = 570.0f;
// The x formula in LayOutChapters centres exactly two columns, so another value here needs a new
// formula there.
constexpr std::size_t kColumns = 2;

void ChangeScene(GAME_SCENE scene) {
  if (GameController::Instance == nullptr) {
    platform::Log::Error("no game state to change the screen to " + std::string(ToString(scene)));
    return;
  }
  GameController::Instance->UpdateScene(scene);
}

// "12/60 terjawab" on an unlocked chapter: its solved riddles out of all of them.
void ShowProgress(LevelClass& button, const GameContentManager& content) {
  if (button._progressLabel == nullptr) return;
  // Scans every riddle for each button, so a refresh costs chapters times riddles. Riddles are
  // matched by the button's _id, which is why RefreshChapters calls SetUp first.
  int total = 0, solved = 0;
  for (const PuzzleTebakanClass& riddle : content._items) {
    if (riddle._chapterId != button._id) continue;
    ++total;
    if (riddle._complete == 1) ++solved;
  }
  button._progressLabel->SetText(std::to_string(solved) + "/" + std::to_string(total) +
                                 " terjawab");
  button._progressLabel->gameObject()->SetActive(button._unlocked == 1);
}

// The price negated with plain 32-bit arithmetic (the lowest value stays itself).
int32_t Negated(int32_t value) { return static_cast<int32_t>(0u - static_cast<uint32_t>(value)); }
}  // namespace

UIGameManager::UIGameManager() { platform::ClaimInstance(Instance, this, "UIGameManager"); }

UIGameManager::~UIGameManager() {
  // The callback registered in Awake captures this, so it must be gone before the object is.
  platform::Inspector::Unregister(this);
  // Instance may belong to another menu by now, which must stay reachable.
  if (Instance == this) Instance = nullptr;
}

void UIGameManager::Awake() {
  if (_UIInGame != nullptr) _UIInGame->SetActive(true);
  platform::Inspector::Register(this, [this](nlohmann::json& state) {
    state["menu"] = {
        {"pendingCost", _cost},
        {"purchasePromptOpen", _purchasePrompt != nullptr && _purchasePrompt->IsOpen()}};
  });
}

void UIGameManager::OnEnable() {
  EventManager::onChangeGameSceneEvent.Subscribe(
      ChangeGameScene::Bind<&UIGameManager::EventManager_onChangeGameSceneEvent>(this));
  EventManager::onUpdateUICurrencyEvent.Subscribe(
      UpdateUICurrency::Bind<&UIGameManager::EventManager_onUpdateUICurrencyEvent>(this));
}

void UIGameManager::OnDisable() {
  EventManager::onChangeGameSceneEvent.Remove(
      ChangeGameScene::Bind<&UIGameManager::EventManager_onChangeGameSceneEvent>(this));
  EventManager::onUpdateUICurrencyEvent.Remove(
      UpdateUICurrency::Bind<&UIGameManager::EventManager_onUpdateUICurrencyEvent>(this));
}

void UIGameManager::BackToGame() {
  platform::Audio::Play("sfxCancel");
  ChangeScene(GAME_SCENE::SCENE_INGAME);
}

void UIGameManager::ButtonRandomMode() {
  // The mode is set before the screen changes, so whatever UpdateScene triggers already sees
  // RANDOM.
  GameController::_curGameMode = GAME_MODE::RANDOM;
  ChangeScene(GAME_SCENE::SCENE_INGAME);
  platform::Audio::Play("sfxConfirm");
}

void UIGameManager::OnChapterClick(int32_t cost) { _cost = cost; }

void UIGameManager::PurchaseChapter() {
  if (GameController::_point < _cost) return;
  auto* content = GameContentManager::Instance;
  const int32_t chapter = GameController::_chapterSelect;
  // Only a chapter of the table can be bought; the coins are not touched otherwise.
  if (content == nullptr || chapter < 0 ||
      static_cast<std::size_t>(chapter) >= content->_chapterItems.size()) {
    platform::Log::Error("purchase of chapter " + std::to_string(chapter) +
                         " refused: no such chapter in the table");
    return;
  }
  platform::Audio::Play("sfxConfirm");
  // AddPoint takes a change, not a total, so a price of 250 goes in as -250.
  GameController::AddPoint(Negated(_cost));
  content->_chapterItems[static_cast<std::size_t>(chapter)]._unlocked = 1;
  if (SaveDataManager::Instance != nullptr) SaveDataManager::Instance->SaveChapter();
  // There can be fewer buttons than chapters when the template failed, so the index is checked
  // again. Updating the button here shows the unlock without waiting for RefreshChapters.
  if (static_cast<std::size_t>(chapter) < _levelList.size()) {
    LevelClass* button = _levelList[static_cast<std::size_t>(chapter)];
    if (button->_lock != nullptr) button->_lock->SetActive(false);
    button->_unlocked = 1;
  }
}

void UIGameManager::CancelPuchaseChapter() {}

void UIGameManager::EventManager_onUpdateUICurrencyEvent() {
  if (_thintMenu != nullptr) _thintMenu->SetText(std::to_string(GameController::_hint));
  if (_tpointMenu != nullptr) _tpointMenu->SetText(std::to_string(GameController::_point));
  SaveDataManager::SaveHint();
  if (_purchasePrompt != nullptr && _purchasePrompt->IsOpen()) _purchasePrompt->Refresh();
}

void UIGameManager::EventManager_onChangeGameSceneEvent(GAME_SCENE) {
  if (_UIInGame != nullptr) _UIInGame->SetActive(true);
}

void UIGameManager::RefreshChapters() {
  auto* content = GameContentManager::Instance;
  const std::size_t count = content != nullptr ? content->_chapterItems.size() : 0;
  auto* engine = platform::Engine::Current();
  // Only missing buttons are made; existing ones are reused, so repeated refreshes add no
  // duplicates.
  while (_levelList.size() < count && engine != nullptr && _chapterButtonTemplate && _chapterGrid) {
    platform::GameObject* made = engine->Instantiate(_chapterButtonTemplate, _chapterGrid);
    auto* level = made != nullptr ? made->GetComponent<LevelClass>() : nullptr;
    if (level == nullptr) {
      platform::Log::Error("the chapter button template made no chapter button");
      // Without a new entry in _levelList the loop condition would stay true and might never end.
      // The buttons made so far are still filled and laid out.
      break;
    }
    _levelList.push_back(level);
  }
  for (std::size_t i = 0; i < _levelList.size(); ++i) {
    LevelClass* button = _levelList[i];
    // Surplus buttons are hidden rather than destroyed, and the skip below keeps i inside the
    // chapter table.
    button->gameObject()->SetActive(i < count);
    if (i >= count) continue;
    const ChapterDataClass& chapter = content->_chapterItems[i];
    button->SetUp(static_cast<int32_t>(i), chapter._cost, chapter._unlocked);
    button->SetTheme(chapter._tema);
    ShowProgress(*button, *content);
  }
  LayOutChapters(std::min(count, _levelList.size()));
}

void UIGameManager::LayOutChapters(std::size_t count) {
  if (count == 0 || _chapterGrid == nullptr) return;
  // Rounds up: 7 chapters need (7 + 1) / 2 = 4 rows. These are 760 high, over the 570 limit, so
  // the scale becomes 0.75.
  const std::size_t rows = (count + kColumns - 1) / kColumns;
  const float height = static_cast<float>(rows) * kRowSpacing;
  // The grid shrinks as a whole (never the buttons, whose press animation returns to scale 1).
  const float scale = height > kGridHeight ? kGridHeight / height : 1.0f;
  _chapterGrid->localScale = {scale, scale, 1.0f};
  // Rows are centred on the grid's origin: with 4 rows top is 285, and they sit at 285, 95, -95
  // and -285.
  const float top = (static_cast<float>(rows) - 1.0f) * kRowSpacing / 2.0f;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t row = i / kColumns;
    const std::size_t column = i % kColumns;
    // A lone last button, such as the seventh of 7, is centred at x 0; two in a row sit at -170
    // and 170.
    const bool aloneInRow = row == rows - 1 && count % kColumns == 1;
    const float x = aloneInRow ? 0.0f : (static_cast<float>(column) - 0.5f) * kColumnSpacing;
    _levelList[i]->gameObject()->localPosition = {x, top - static_cast<float>(row) * kRowSpacing,
                                                  0.0f};
  }
}
