/*
 * Shows the stages of the selected chapter as pages of buttons and starts the stage that is
 * pressed. FillStages picks the chapter's puzzles, makes the buttons that are still lacking, fills
 * them and ends in ShowPage, which sets their visibility and places. Buttons are kept between
 * fills, and _stageCount says how many of them, counted from the front, are in use. PlayStage lets
 * the pressed button store the choice before the puzzle screen is told to start.
 */
#include "menus/UIChapterSelect.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "content/GameContentManager.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "menus/StageButton.h"
#include "platform/GameObject.h"
#include "platform/Inspector.h"
#include "platform/Log.h"
#include "platform/Sound.h"
#include "platform/Widgets.h"
#include "play/UI_GAME.h"

UIChapterSelect::UIChapterSelect() {
  // Registered from creation on: the panel may stay hidden (and asleep) for a long time.
  platform::Inspector::Register(this, [this](nlohmann::json& state) {
    state["stages"] = VisibleStageCount();
    state["stagePage"] = _page;
    state["stagePages"] = PageCount();
  });
}

// The registered callback holds `this`, so it has to go with the object.
UIChapterSelect::~UIChapterSelect() { platform::Inspector::Unregister(this); }

void UIChapterSelect::OnEnable() {
  EventManager::onChangeGameSceneEvent.Subscribe(
      ChangeGameScene::Bind<&UIChapterSelect::EventManager_onChangeGameSceneEvent>(this));
}

// Binds the same method and object as OnEnable, so that this very subscription is removed.
void UIChapterSelect::OnDisable() {
  EventManager::onChangeGameSceneEvent.Remove(
      ChangeGameScene::Bind<&UIChapterSelect::EventManager_onChangeGameSceneEvent>(this));
}

void UIChapterSelect::BackButton() {
  platform::Audio::Play("sfxCancel");
  if (GameController::Instance == nullptr) {
    platform::Log::Error("stage selection's back button pressed without a game state");
    return;
  }
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_TITLE);
}

void UIChapterSelect::EventManager_onChangeGameSceneEvent(GAME_SCENE) {}

std::string UIChapterSelect::PictureNameFor(int32_t listIndex) {
  // The result lies in 1..kPictureCount even for a negative index, because % keeps the sign of its
  // left operand: 0 gives 1, and -1 gives kPictureCount. Higher indexes start over from the first
  // picture.
  const int32_t number = (listIndex % kPictureCount + kPictureCount) % kPictureCount + 1;
  char name[32];
  std::snprintf(name, sizeof name, "anjing%02d.png", static_cast<int>(number));
  return name;
}

void UIChapterSelect::FillStages() {
  const int32_t chapter = GameController::_chapterSelect;
  if (_headerLabel != nullptr) {
    // Widened before 1 is added, so the sum cannot overflow. Chapter 0 reads "LEVEL 1".
    _headerLabel->SetText("LEVEL " + std::to_string(static_cast<int64_t>(chapter) + 1));
  }
  auto* content = GameContentManager::Instance;
  std::vector<int32_t> stages;
  // The stages of a chapter that was not bought are not the player's to see.
  const bool unlocked = IsChapterUnlocked(chapter);
  if (!unlocked) {
    platform::Log::Error("stage selection of chapter " + std::to_string(chapter) +
                         ", which is not unlocked; no stage shown");
  }
  if (content != nullptr && unlocked) {
    // Collects positions in _items, because the position is what a button later stores as the
    // selected puzzle.
    for (std::size_t i = 0; i < content->_items.size(); ++i) {
      if (content->_items[i]._chapterId == chapter) stages.push_back(static_cast<int32_t>(i));
    }
    // Ordered by _id; puzzles with equal ids keep their table order.
    std::stable_sort(stages.begin(), stages.end(), [content](int32_t a, int32_t b) {
      return content->_items[static_cast<std::size_t>(a)]._id <
             content->_items[static_cast<std::size_t>(b)]._id;
    });
  }

  auto* engine = platform::Engine::Current();
  // Makes just the shortfall: with 12 buttons and 15 stages, 3 are added.
  while (_stageButtons.size() < stages.size() && engine != nullptr && _stageButtonTemplate &&
         _stageGrid != nullptr) {
    platform::GameObject* made = engine->Instantiate(_stageButtonTemplate, _stageGrid);
    auto* stage = made != nullptr ? made->GetComponent<StageButton>() : nullptr;
    // The list has not grown at this point, so without the break the loop would not end.
    if (stage == nullptr) {
      platform::Log::Error("the stage button template made no stage button");
      break;
    }
    _stageButtons.push_back(stage);
  }

  // If buttons could not be made, the surplus stages are left out instead of being written past
  // the last button.
  _stageCount = static_cast<int32_t>(std::min(stages.size(), _stageButtons.size()));
  for (int32_t k = 0; k < _stageCount; ++k) {
    const int32_t index = stages[static_cast<std::size_t>(k)];
    const PuzzleTebakanClass& riddle = content->_items[static_cast<std::size_t>(index)];
    StageButton& button = *_stageButtons[static_cast<std::size_t>(k)];
    // _id becomes the stage number and the table position the stage id, while the picture follows
    // the place within the chapter.
    button.SetContent(chapter, riddle._id, index, riddle._complete, riddle._unlocked,
                      PictureNameFor(k));
  }

  // The same chapter keeps its page; another one starts at the first.
  int32_t page = _filledChapter == chapter ? _page : 0;
  // Coming back from a stage of this chapter, the page that holds it is the one to see.
  if (_filledChapter == chapter) {
    for (int32_t k = 0; k < _stageCount; ++k) {
      if (_stageButtons[static_cast<std::size_t>(k)]->_stage == GameController::_StageSelect) {
        page = k / kStagesPerPage;
        break;
      }
    }
  }
  // Updated after both comparisons above, which need the chapter of the previous fill.
  _filledChapter = chapter;
  if (_stageCount == 0)
    platform::Log::Debug("chapter " + std::to_string(chapter) + " holds no riddle");
  // ShowPage clamps the number, so a page kept from a longer list is no problem.
  ShowPage(page);
}

int32_t UIChapterSelect::PageCount() const {
  // Rounds up, and an empty chapter still counts as one page, which gives ShowPage's clamp a valid
  // range.
  return std::max<int32_t>(1, (_stageCount + kStagesPerPage - 1) / kStagesPerPage);
}

void UIChapterSelect::ShowPage(int32_t page) {
  _page = std::clamp(page, 0, PageCount() - 1);
  const int32_t first = _page * kStagesPerPage;
  // Half the distance between the outer columns lies on each side of the centre; three columns
  // would start one spacing to the left.
  const float left = -(static_cast<float>(kColumns) - 1.0f) * kSpacing / 2.0f;
  const float top = (static_cast<float>(kRows) - 1.0f) * kSpacing / 2.0f;
  for (std::size_t k = 0; k < _stageButtons.size(); ++k) {
    // Buttons of earlier pages get a negative slot and those of later pages one of kStagesPerPage
    // or more. Buttons past _stageCount are left from a longer chapter and are hidden too.
    const int32_t slot = static_cast<int32_t>(k) - first;
    const bool shown = static_cast<int32_t>(k) < _stageCount && slot >= 0 && slot < kStagesPerPage;
    platform::GameObject* object = _stageButtons[k]->gameObject();
    object->SetActive(shown);
    if (!shown) continue;
    object->localPosition = {left + static_cast<float>(slot % kColumns) * kSpacing,
                             top - static_cast<float>(slot / kColumns) * kSpacing, 0.0f};
  }
  const bool paged = PageCount() > 1;
  // A pager button that cannot be pressed looks it: greyed, its arrow faded.
  const auto setPager = [paged](platform::Button* button, bool pressable) {
    if (button == nullptr) return;
    platform::GameObject* object = button->gameObject();
    object->SetActive(paged);
    button->interactable = pressable;
    if (auto* image = object->GetComponent<platform::Image>()) {
      image->color = pressable ? platform::Color{1.0f, 1.0f, 1.0f, 1.0f}
                               : platform::Color{0.6f, 0.6f, 0.6f, 0.7f};
    }
    for (const auto& child : object->Children()) {
      if (auto* label = child->GetComponent<platform::Label>())
        label->color.a = pressable ? 1.0f : 0.45f;
    }
  };
  setPager(_previousPageButton, _page > 0);
  setPager(_nextPageButton, _page + 1 < PageCount());
  if (_pageLabel != nullptr) {
    _pageLabel->gameObject()->SetActive(paged);
    _pageLabel->SetText(std::to_string(_page + 1) + "/" + std::to_string(PageCount()));
  }
}

void UIChapterSelect::NextPage() {
  platform::Audio::Play("sfxConfirm");
  // On the last page ShowPage clamps the number, so the page stays as it is.
  ShowPage(_page + 1);
}

void UIChapterSelect::PreviousPage() {
  platform::Audio::Play("sfxConfirm");
  ShowPage(_page - 1);
}

int32_t UIChapterSelect::VisibleStageCount() const {
  // Asks for the state within the hierarchy, so a hidden panel reports 0 even if its buttons are
  // switched on themselves.
  return static_cast<int32_t>(std::count_if(
      _stageButtons.begin(), _stageButtons.end(),
      [](const StageButton* button) { return button->gameObject()->ActiveInHierarchy(); }));
}

void UIChapterSelect::PlayStage(StageButton& stage) {
  if (stage._isUnlocked < 1) return;
  // The button's own flag is set to 1 by every fill, so the chapter's lock has to be tested here.
  if (!IsChapterUnlocked(GameController::_chapterSelect)) {
    platform::Log::Error("stage press in chapter " +
                         std::to_string(GameController::_chapterSelect) +
                         ", which is not unlocked; ignored");
    return;
  }
  // Stores the stage, mode and puzzle and announces the scene, all before StartStage runs.
  stage.ButtonPressed();
  if (UI_GAME::Instance == nullptr) {
    platform::Log::Error("a stage was chosen but there is no puzzle screen to play it");
    return;
  }
  UI_GAME::Instance->StartStage();
}
