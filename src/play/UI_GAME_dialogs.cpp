#include "play/UI_GAME.h"

#include "content/GameContentManager.h"
#include "core/GameController.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Sound.h"
#include "services/AdMobController.h"

namespace {
void SetVisible(platform::GameObject* object, bool visible) {
  if (object != nullptr) object->SetActive(visible);
}

void ChangeScene(GAME_SCENE scene) {
  if (GameController::Instance != nullptr) {
    GameController::Instance->UpdateScene(scene);
  } else {
    platform::Log::Error("puzzle screen: no game controller to change the screen");
  }
}
}  // namespace

void UI_GAME::ButtonLanjutaja() {
  const bool reviewDue = _kirimTebakan == kReviewAfterCorrectAnswers;
  // A solved stage leads on through its chapter; random mode draws the next riddle.
  if (GameController::_curGameMode == GAME_MODE::CASUAL && ShownPuzzle() != nullptr) {
    if (reviewDue && NextStageIndex() < 0) {
      // After a chapter's last stage the way on is the stage selection, which would cover the
      // prompt until the player came back. The prompt is answered here, and the way on follows
      // once it is closed (Update).
      RecordStageProgress();
      _moveOnAfterReview = true;
    } else {
      UpdateProgress();
    }
  } else {
    ResetGame();
  }
  platform::Audio::Play("sfxConfirm");
  if (reviewDue) ShowReview();
}

void UI_GAME::ButtonSkip() {
  // A daily or linked riddle has no skip button; should a skip still come, it leaves for random
  // play without passing over a riddle of the random order or the stages.
  if (GameController::_curGameMode == GAME_MODE::DAILY ||
      GameController::_curGameMode == GAME_MODE::LINKED) {
    ResetGame();
    return;
  }
  _entryClosed = true;
  const bool stage = GameController::_curGameMode == GAME_MODE::CASUAL && ShownPuzzle() != nullptr;
  AdvanceSequencePosition();
  GameController::_StageSelect = WrappingAdd(GameController::_StageSelect, 1);
  SavePuzzleDataSave();
  platform::Audio::Play("sfxConfirm");
  _videoOnSkip = WrappingAdd(_videoOnSkip, -1);
  if (_videoOnSkip <= 0) {
    _videoOnSkip = platform::Random::Range(3, 5);
    ShowInterstitialAds();
  }
  // A skipped stage leads on to the next one, without a reward; it opens and completes nothing.
  if (stage) {
    MoveOnInChapter();
  } else {
    ResetGame();
  }
}

void UI_GAME::ShowInterstitialAds() {
  if (AdMobController::Instance != nullptr) AdMobController::Instance->ShowVideoAds([](bool) {});
}

void UI_GAME::ShowDialogAds() {
  if (IsRewardedVideoReady()) {
    platform::Audio::Play("sfxPopUp");
    OpenPopup(_ShowAdsPopUp);
  } else {
    OpenPopup(_ShowAdsUnavailablePopUp);
  }
}

void UI_GAME::HideDialogAds() {
  platform::Audio::Play("sfxCancel");
  ClosePopup(_ShowAdsPopUp);
  ClosePopup(_ShowAdsUnavailablePopUp);
}

void UI_GAME::ShowExitDialog() {
  platform::Audio::Play("sfxPopUp");
  OpenPopup(_ShowExitInGamePopUp);
}

void UI_GAME::HideExitDialog() {
  platform::Audio::Play("sfxCancel");
  ClosePopup(_ShowExitInGamePopUp);
}

void UI_GAME::MauKeluarGame() { SetVisible(_buttonSkip, false); }

void UI_GAME::KeluarGame() {
  if (auto* engine = platform::Engine::Current()) engine->RequestQuit();
}

void UI_GAME::ExitGame() { KeluarGame(); }

void UI_GAME::ShowReview() {
  platform::Audio::Play("sfxPopUp");
  OpenPopup(_ShowReview);
}

void UI_GAME::HideReview() {
  platform::Audio::Play("sfxCancel");
  ClosePopup(_ShowReview);
}

void UI_GAME::HideRateUs() {}

void UI_GAME::ShowSendTebakan() {
  platform::Audio::Play("sfxPopUp");
  OpenPopup(_ShowKirimTebakan);
}

void UI_GAME::HideKirimTebakan() {
  platform::Audio::Play("sfxCancel");
  ClosePopup(_ShowKirimTebakan);
}

void UI_GAME::BackToStageSelection() {
  // The chapter menu records a tapped chapter before it checks the lock, so the selection may
  // name a chapter that was never bought: its stages are not shown, the chapter menu is.
  ChangeScene(IsChapterUnlocked(GameController::_chapterSelect) ? GAME_SCENE::SCENE_STAGE_MENU
                                                                : GAME_SCENE::SCENE_TITLE);
}

void UI_GAME::ButtonBackToStageMenu() {
  platform::Audio::Play("sfxCancel");
  if (GameController::_curGameMode == GAME_MODE::CASUAL) {
    BackToStageSelection();
  } else {
    ChangeScene(GAME_SCENE::SCENE_TITLE);
  }
}

void UI_GAME::UpdateEscape() {
  if (AnyPopupVisible()) {
    HideAllPopups();
    platform::Audio::Play("sfxCancel");
  } else {
    ShowExitDialog();
  }
}

void UI_GAME::EventManager_onChangeGameSceneEvent(GAME_SCENE gameScene) {
  switch (gameScene) {
    case GAME_SCENE::SCENE_INGAME:
      // Back from the menus (a change recorded by UpdateScene; a stage press announces the
      // screen without recording it and loads its own stage next) to a stage on screen: its
      // chapter is the one in play again, whatever chapter was tapped in the chapter menu.
      if (GameController::_curScene == GAME_SCENE::SCENE_INGAME &&
          GameController::_curGameMode == GAME_MODE::CASUAL) {
        if (const PuzzleTebakanClass* stage = ShownPuzzle())
          GameController::_chapterSelect = stage->_chapterId;
      }
      SetVisible(_buttons, true);
      SetVisible(_contentHeaders, true);
      SetVisible(_goRateUs, false);
      SetVisible(_goExitGame, false);
      RefreshBackKey();
      break;
    case GAME_SCENE::SCENE_EXIT:
      SetVisible(_buttons, false);
      SetVisible(_contentHeaders, false);
      SetVisible(_goRateUs, false);
      OpenPopup(_goExitGame);
      break;
    case GAME_SCENE::SCENE_RATE_US:
      SetVisible(_buttons, false);
      SetVisible(_contentHeaders, false);
      OpenPopup(_goRateUs);
      SetVisible(_goExitGame, false);
      break;
    default:
      break;
  }
}
