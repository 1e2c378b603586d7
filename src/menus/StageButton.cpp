/*
 * Fills one stage button from the values its caller passes and turns a press into the choice of
 * that stage. SetContent stores the numbers that ButtonPressed later copies into GameController's
 * static fields, so a button must be filled before it can be pressed. The widget pointers are
 * optional and are tested before use.
 */
#include "menus/StageButton.h"

#include "core/EventManager.h"
#include "core/GameController.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "platform/Widgets.h"

std::string StageButton::PicturePath(std::string imageName) {
  constexpr std::string_view kExtension = ".png";
  // The search resumes at the erased spot; "anjing03.png" ends as "GambarAnjing/anjing03", and
  // SetContent's Find tries the extensions itself.
  for (auto at = imageName.find(kExtension); at != std::string::npos;
       at = imageName.find(kExtension, at)) {
    imageName.erase(at, kExtension.size());
  }
  return std::string(kPictureFolder) + imageName;
}

void StageButton::SetContent(int32_t chapter, int32_t stage, int32_t stageId, int32_t isComplete,
                             int32_t /*isUnlocked*/, const std::string& imageName) {
  _chapter = chapter;
  _stage = stage;
  _stageId = stageId;
  _isComplete = isComplete;
  // With 1 stored here, `completed` below depends on isComplete alone.
  _isUnlocked = 1;
  if (_stageLabel != nullptr) _stageLabel->SetText(std::to_string(stage));

  if (_contentImage != nullptr) {
    const std::string path = PicturePath(imageName);
    // A missing picture is not an error: the image is left without one.
    const bool found = platform::Resources::Find(path, {".svg", ".png"}).has_value();
    _contentImage->picture = found ? path : std::string();
    platform::GameObject* picture = _contentImage->gameObject();
    picture->localScale = {kPictureScale, kPictureScale, kPictureScale};
    // Drawn again at each fill, so refilling the same stage moves its picture.
    const auto x = static_cast<float>(platform::Random::Range(kOffsetMin, kOffsetMax));
    const auto y = static_cast<float>(platform::Random::Range(kOffsetMin, kOffsetMax));
    picture->localPosition = {x, y, 0.0f};
  }

  const bool completed = _isUnlocked >= 1 && _isComplete == 1;
  if (_starImage != nullptr) _starImage->gameObject()->SetActive(completed);
  if (_buttonImage != nullptr)
    _buttonImage->color = completed ? kCompletedButtonColor : kPlainButtonColor;
  if (_contentImage != nullptr) {
    _contentImage->color = completed ? kCompletedPictureTint : kUncompletedPictureTint;
  }
}

void StageButton::ButtonPressed() {
  if (_isUnlocked < 1) return;
  // The choice is stored before the scene change is announced, so whoever reacts to it finds the
  // new stage.
  GameController::_StageSelect = _stage;
  GameController::_curGameMode = GAME_MODE::CASUAL;
  GameController::_puzzleSelectId = _stageId;
  platform::Audio::Play("sfxConfirm");
  EventManager::ChangeGameSceneMethod(GAME_SCENE::SCENE_INGAME);
}
