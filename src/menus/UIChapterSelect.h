#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/GameTypes.h"
#include "platform/Component.h"
#include "platform/Engine.h"

namespace platform {
class Button;
class GameObject;
class Label;
}  // namespace platform

class StageButton;

// The stage selection's controller: a page of stage buttons for the selected chapter, in stage
// order, and the back button to the chapter menu.
class UIChapterSelect : public platform::Component {
 public:
  static constexpr int32_t kColumns = 5;
  static constexpr int32_t kRows = 6;
  static constexpr int32_t kStagesPerPage = kColumns * kRows;
  static constexpr float kSpacing = 132.0f;
  static constexpr int32_t kPictureCount = 12;

  // Layout.
  platform::Label* _headerLabel{nullptr};
  platform::GameObject* _stageGrid{nullptr};
  // Template of one stage button: an object with a StageButton and a bound Button.
  platform::Prefab _stageButtonTemplate;
  platform::Button* _previousPageButton{nullptr};
  platform::Button* _nextPageButton{nullptr};
  platform::Label* _pageLabel{nullptr};

  // The buttons made so far; the first StageCount() hold the chapter's stages.
  std::vector<StageButton*> _stageButtons;

  UIChapterSelect();
  ~UIChapterSelect() override;

  // Plays "sfxCancel", then returns to the chapter menu's screen.
  void BackButton();
  // Subscribed while the stage selection shows; a screen change asks nothing of it.
  void EventManager_onChangeGameSceneEvent(GAME_SCENE gameScene);

  // Fills one button per riddle of the selected chapter, in stage order (the riddle's `_id`,
  // then table order); every one of them can be played. Shows the page of the stage played
  // last. A chapter that is not unlocked shows no stage.
  void FillStages();
  void ShowPage(int32_t page);
  void NextPage();
  void PreviousPage();
  int32_t Page() const { return _page; }
  int32_t PageCount() const;
  int32_t StageCount() const { return _stageCount; }
  // Stage buttons visible now.
  int32_t VisibleStageCount() const;

  // A stage press: the stage is chosen (StageButton::ButtonPressed) and then played on the
  // puzzle screen. A button that is not unlocked, or a stage of a chapter that is not
  // unlocked, does nothing.
  static void PlayStage(StageButton& stage);
  // The picture of the stage at `listIndex` of the grid: anjing01.png … anjing12.png, cycling.
  static std::string PictureNameFor(int32_t listIndex);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  int32_t _page{0};
  int32_t _stageCount{0};
  int32_t _filledChapter{-1};
};
