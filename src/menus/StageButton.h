#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {
class GameObject;
class Image;
class Label;
}  // namespace platform

// One stage button of the stage selection: a picture, a star once solved, and a press that
// chooses the stage.
class StageButton : public platform::Component {
 public:
  static constexpr platform::Color kCompletedButtonColor{251.0f / 255.0f, 190.0f / 255.0f,
                                                         4.0f / 255.0f, 1.0f};
  static constexpr platform::Color kPlainButtonColor{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr platform::Color kCompletedPictureTint{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr platform::Color kUncompletedPictureTint{0.5f, 0.5f, 0.5f, 1.0f};
  static constexpr std::string_view kPictureFolder = "GambarAnjing/";
  static constexpr float kPictureScale = 2.0f;
  static constexpr int32_t kOffsetMin = -100;  // inclusive
  static constexpr int32_t kOffsetMax = 100;   // exclusive

  int32_t _chapter{1};
  int32_t _stage{1};    // stage number within the chapter, as _StageSelect counts it
  int32_t _stageId{1};  // list index of the stage's riddle
  int32_t _isComplete{0};
  int32_t _isUnlocked{0};
  platform::Image* _buttonImage{nullptr};
  platform::Image* _contentImage{nullptr};
  platform::Image* _starImage{nullptr};
  platform::Label* _stageLabel{nullptr};  // the stage number the player reads; optional

  // Fills the button for one stage. Every button filled this way can be pressed: `isUnlocked`
  // is ignored. The picture is "GambarAnjing/" + `imageName` without any ".png".
  void SetContent(int32_t chapter, int32_t stage, int32_t stageId, int32_t isComplete,
                  int32_t isUnlocked, const std::string& imageName);
  // Chooses the stage: stage, puzzle and the ordinary mode go into the game state, then the
  // puzzle screen is announced. Nothing happens while the button is not unlocked.
  void ButtonPressed();

  // The picture path SetContent loads for `imageName`.
  static std::string PicturePath(std::string imageName);
};
