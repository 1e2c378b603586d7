#include "play/UI_GAME.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "content/GameContentManager.h"
#include "core/GameController.h"
#include "core/SaveDataManager.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/FocusNavigator.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/TransferChannel.h"
#include "platform/Widgets.h"
#include "play/GameClips.h"
#include "play/InputTextClass.h"
#include "play/PuzzleGuide.h"
#include "play/PuzzleNotice.h"

namespace {
constexpr int32_t kCorrectAnswerHints = kEconomy.correctAnswerHints;

std::string UpperPrefix(const std::string& text, int32_t length) {
  std::string prefix = text.substr(0, static_cast<std::size_t>(std::max(length, 0)));
  for (char& letter : prefix)
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  return prefix;
}
}  // namespace

void UI_GAME::KeyDown(const std::string& keyString) {
  AddText(keyString);
  RefreshCursor();
  platform::Audio::Play("sfxKeyDown");
}

void UI_GAME::KeyDownDelete() {
  DeleteText();
  RefreshCursor();
  platform::Audio::Play("sfxKeyDown");
}

void UI_GAME::AddText(const std::string& text) {
  const int32_t letters = LetterCount();
  if (_entryClosed || _cursor >= letters || _cursor < 0) return;
  CheckTextForward();
  if (_cursor >= letters) return;
  if (_tAnswer != nullptr) _tAnswer->SetText(_tAnswer->Text() + text);
  const auto index = static_cast<std::size_t>(_cursor);
  _inputBoxList[index]->SetText(text, false);
  _answerSlot[index] = text;
  _cursor += 1;
  CheckVideoAvailAble();
  CheckAnswer();
  CheckTextForward();
}

void UI_GAME::CheckTextForward() {
  const int32_t letters = LetterCount();
  if (_cursor < 0 || _cursor >= letters || _indexKeys[static_cast<std::size_t>(_cursor)] == 0)
    return;
  do {
    const auto index = static_cast<std::size_t>(_cursor);
    const std::string letter(1, _answer[index]);
    if (_tAnswer != nullptr) _tAnswer->SetText(_tAnswer->Text() + letter);
    _inputBoxList[index]->SetText(letter, true);
    _answerSlot[index] = letter;
    _cursor += 1;
  } while (_cursor < letters && _indexKeys[static_cast<std::size_t>(_cursor)] == 1);
  CheckAnswer();
}

void UI_GAME::DeleteText() {
  const int32_t letters = LetterCount();
  if (_entryClosed || _tAnswer == nullptr || _tAnswer->Text().empty()) return;
  if (_cursor <= 0 || letters == 0) {
    _tAnswer->SetText("");
    return;
  }
  _cursor = std::min(_cursor, letters) - 1;
  const auto index = static_cast<std::size_t>(_cursor);
  _inputBoxList[index]->SetText("", false);
  _tAnswer->SetText(UpperPrefix(_tAnswer->Text(), _cursor));
  _answerSlot[index] = "";
  if (_cursor >= 1) CheckTextBackward();
}

void UI_GAME::CheckTextBackward() {
  const int32_t letters = LetterCount();
  if (_cursor < 0 || _cursor >= letters || _indexKeys[static_cast<std::size_t>(_cursor)] == 0)
    return;
  while (_indexKeys[static_cast<std::size_t>(_cursor)] == 1) {
    const auto index = static_cast<std::size_t>(_cursor);
    const std::string letter(1, _answer[index]);
    _inputBoxList[index]->SetText(letter, true);
    _answerSlot[index] = letter;
    _cursor -= 1;
    if (_cursor < 0) {
      _cursor = 0;
      return;
    }
  }
  const auto index = static_cast<std::size_t>(_cursor);
  if (_tAnswer != nullptr) _tAnswer->SetText(UpperPrefix(_tAnswer->Text(), _cursor));
  _inputBoxList[index]->SetText("", false);
  _answerSlot[index] = "";
}

// Leaves _indexKeys alone, so revealed letters come back when CheckTextForward next passes them.
void UI_GAME::ClearText() {
  _cursor = 0;
  if (_tAnswer != nullptr) _tAnswer->SetText("");
  for (std::size_t k = 0; k < _inputBoxList.size(); ++k) {
    _inputBoxList[k]->SetText("", false);
    if (k < _answerSlot.size()) _answerSlot[k] = "";
  }
}

// Judges the slots, not the label. A match wins wherever the cursor is, since hints may have
// filled boxes ahead of it; a mismatch counts as wrong only once the cursor has passed the last
// letter. After a win _benar blocks both branches.
void UI_GAME::CheckAnswer() {
  const int32_t letters = LetterCount();
  // With no letters an empty entry would equal the empty answer.
  if (letters == 0) return;
  std::string entered;
  entered.reserve(_answer.size());
  for (const auto& slot : _answerSlot) entered += slot;
  if (entered == _answer && !_benar) {
    CorrectPath();
  } else if (_cursor >= letters && !_benar) {
    WrongPath();
  }
}

void UI_GAME::WrongPath() {
  _wrongEntered = true;
  // Not by colour alone: the rows shake (WrongAnswer) and a line says it.
  if (_wrongNotice != nullptr) _wrongNotice->Show(kWrongText, kWrongNoticeSeconds);
  if (_dorimbaAnim != nullptr) _dorimbaAnim->Play(GameClips::kDorimbaSalah, 0, 0.0f);
  platform::Audio::Play("sfxWrong");
  if (_animWrong != nullptr) _animWrong->Play(GameClips::kWrongAnswer);
}

void UI_GAME::CorrectPath() {
  _benar = true;
  if (GameController::Instance != nullptr) GameController::Instance->RequestInterstitial();
  PayCorrectAnswer();
  SetCorrectAnimation();
  _entryClosed = true;
  if (_keteranganBox != nullptr) _keteranganBox->SetActive(true);
  if (_keyboard != nullptr) _keyboard->SetActive(false);
  RefreshCursor();
  // The keyboard's way on is the continue button, wherever the focus stood: the header's back
  // arrow stays pressable over the solved panel, and Return on it would leave the riddle.
  if (auto* engine = platform::Engine::Current(); engine != nullptr && _buttonLanjut != nullptr) {
    engine->Focus().Focus(_buttonLanjut->gameObject());
  }

  auto* content = GameContentManager::Instance;
  auto* save = SaveDataManager::Instance;
  if (_wrongNotice != nullptr) _wrongNotice->HideNow();
  const PuzzleTebakanClass* solved = ShownPuzzle();
  const int32_t coinsBefore = GameController::_point;
  int32_t bonus = 0;
  const int32_t chapter = GameController::_chapterSelect;
  bool bonusDue = false;
  const GAME_MODE mode = GameController::_curGameMode;
  // A daily or linked riddle stands apart from both walks: it moves neither the random
  // position nor the stages, and counts no stage solve.
  const bool apart = mode == GAME_MODE::DAILY || mode == GAME_MODE::LINKED;
  if (mode == GAME_MODE::RANDOM || mode == GAME_MODE::LINKED) {
    GameController::AddPoint(kEconomy.randomSolveCoins);
  } else if (mode == GAME_MODE::DAILY) {
    // Paid in RecordSolve, once per date.
  } else if (content != nullptr && solved != nullptr) {
    // The premium follows the stage's star, read before this solve gives it one: a riddle met
    // and solved in random play first still pays its stage premium here.
    const bool hadStar = solved->_complete == 1;
    if (save != nullptr) save->SavePuzzleComplete(_shownPuzzle);
    int32_t played = 0;
    for (const auto& puzzle : content->_items) {
      if (puzzle._chapterId == chapter && puzzle._puzzlePlayed >= 1) ++played;
    }
    GameController::AddPoint(StageSolveCoins(hadStar));
    bonusDue = played > kChapterBonusPlayedAbove;
  }
  // The riddle actually solved: in random mode the stage selection names another riddle.
  if (!apart && save != nullptr && solved != nullptr) save->SavePuzzlePlayer(_shownPuzzle);
  if (bonusDue && chapter >= 0 &&
      static_cast<std::size_t>(chapter) < content->_chapterItems.size() &&
      content->_chapterItems[static_cast<std::size_t>(chapter)]._complete == 0) {
    bonus = content->_chapterItems[static_cast<std::size_t>(chapter)]._completeBonus;
    GameController::AddPoint(bonus);
    if (save != nullptr) save->SaveChapterProgress(chapter);
  }
  // Both modes move the sequence position and the stage selection on, but never past the end
  // of the table: the position wraps, and the selected riddle stays at the last one.
  if (!apart) {
    AdvanceSequencePosition();
    GameController::_StageSelect = WrappingAdd(GameController::_StageSelect, 1);
    const int32_t selected = GameController::_puzzleSelectId;
    if (content != nullptr && selected >= 0 &&
        static_cast<std::size_t>(selected) + 1 < content->_items.size()) {
      GameController::_puzzleSelectId += 1;
    }
  }
  RecordSolve(mode);
  if (!apart) {
    SavePuzzleDataSave();
  } else {
    platform::Settings().Flush();
  }
  RefreshShareButtons();

  // The gains fly to their counters; the chapter bonus gets a line of its own.
  UpdateCoinText();
  FlyGain("+" + std::to_string(kCorrectAnswerHints), _tHint, _hintAnimation);
  const int32_t coins = WrappingAdd(WrappingAdd(GameController::_point, -coinsBefore), -bonus);
  if (coins > 0) FlyGain("+" + std::to_string(coins), _tCoin, _coinAnimation);
  if (bonus > 0) ShowRewardNotice("Bab selesai! Bonus +" + std::to_string(bonus) + " koin");
  if (_guide != nullptr) _guide->OnSolved();
  ShowStageTip(StageTipDue());
}

std::string UI_GAME::StageTipText() {
  return "Main LEVEL: tiap stage baru memberi " + std::to_string(kEconomy.firstStageSolveCoins) +
         " koin!";
}

bool UI_GAME::StageTipDue() const {
  const auto* content = GameContentManager::Instance;
  if (GameController::_curGameMode != GAME_MODE::RANDOM || content == nullptr) return false;
  if (_puzzleFinishCount > kStageTipSolves) return false;
  return std::none_of(content->_items.begin(), content->_items.end(),
                      [](const PuzzleTebakanClass& riddle) { return riddle._complete == 1; });
}

void UI_GAME::ShowStageTip(bool show) {
  if (_tStageTip == nullptr) return;
  _tStageTip->SetText(show ? StageTipText() : std::string());
  _tStageTip->gameObject()->SetActive(show);
  if (_tKeterangan != nullptr) {
    platform::GameObject* text = _tKeterangan->gameObject();
    text->localPosition.y = show ? kExplanationTextWithTipY : kExplanationTextY;
    text->height = show ? kExplanationTextWithTipHeight : kExplanationTextHeight;
  }
}

void UI_GAME::PayCorrectAnswer() {
  GameController::AddHint(kCorrectAnswerHints);
  UpdateHintText();
  CheckVideoAvailAble();
  _puzzleFinishCount = WrappingAdd(_puzzleFinishCount, 1);
  platform::Settings().SetInt(kPuzzleFinishedKey, _puzzleFinishCount);
  platform::Settings().Flush();
  // Now there is progress to lose: the page asks the browser once more to keep its storage
  // (browsers grant it more readily to a page that has been played).
  platform::Transfer().AskLastingStorage();
  _kirimTebakan = WrappingAdd(_kirimTebakan, 1);
  CheckAchievements();
}

void UI_GAME::SetCorrectAnimation() {
  if (_dorimbaAnim != nullptr) _dorimbaAnim->Play(GameClips::kDorimbaBenar, 0, 0.0f);
  platform::Audio::Play("sfxCorrect");
  platform::Audio::Play("sfxApplause");
  _entryClosed = true;
}

void UI_GAME::OnGoalAnimationComplete() { UpdateProgress(); }

void UI_GAME::UpdateProgress() {
  RecordStageProgress();
  MoveOnInChapter();
}

// Stages of a chapter must be neighbours in the list: the next entry counts only if its _chapterId
// matches, so the last stage of a chapter and the last of the list both give -1.
int32_t UI_GAME::NextStageIndex() const {
  const auto* content = GameContentManager::Instance;
  const PuzzleTebakanClass* shown = ShownPuzzle();
  if (content == nullptr || shown == nullptr) return -1;
  const std::size_t next = static_cast<std::size_t>(_shownPuzzle) + 1;
  return next < content->_items.size() && content->_items[next]._chapterId == shown->_chapterId
             ? static_cast<int32_t>(next)
             : -1;
}

void UI_GAME::RecordStageProgress() {
  auto* content = GameContentManager::Instance;
  // The stage on screen. Searching by _StageSelect would find the next stage: the correct
  // path has already raised it when this runs.
  if (content == nullptr || ShownPuzzle() == nullptr) return;
  auto& solved = content->_items[static_cast<std::size_t>(_shownPuzzle)];
  solved._unlocked = 1;
  // Only a solved stage completes; the guard keeps a stray call from completing an open one.
  if (_benar) solved._complete = 1;
  if (const int32_t next = NextStageIndex(); next >= 0) {
    content->_items[static_cast<std::size_t>(next)]._unlocked = 1;
    SaveDataManager::SaveHint();
    UpdateHintText();
  }
  if (auto* save = SaveDataManager::Instance) save->SaveDataProgression();
  platform::Settings().Flush();
}

void UI_GAME::MoveOnInChapter() {
  auto* content = GameContentManager::Instance;
  if (content == nullptr || ShownPuzzle() == nullptr) return;
  if (const int32_t next = NextStageIndex(); next >= 0) {
    GameController::_StageSelect = content->_items[static_cast<std::size_t>(next)]._id;
    GameController::_puzzleSelectId = next;
    if (GameController::Instance != nullptr)
      GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
    StartStage();
  } else {
    // The chapter is done. A fresh random riddle waits behind the stage selection, so a player
    // who goes back to the game from the menus finds one to play, not the closed last stage.
    ResetGame();
    BackToStageSelection();
  }
}

void UI_GAME::InstantPuzzle() {
  if (_tAnswer != nullptr) _tAnswer->SetText(_answer);
}

void UI_GAME::UpdateAksiLucu() {
  _animRnd -= platform::Time::deltaTime();
  if (_animRnd > 0.0f) return;
  _animRnd = static_cast<float>(platform::Random::Range(20, 120));
  auto* idle = _dorimbaSpine != nullptr
                   ? _dorimbaSpine->gameObject()->GetComponent<platform::Animator>()
                   : nullptr;
  if (idle == nullptr) return;
  idle->SetInteger(GameClips::kIdleActionParameter, platform::Random::Range(0, 2));
  idle->SetTrigger(GameClips::kIdleActionTrigger);
}
