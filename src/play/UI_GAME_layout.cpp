#include "play/UI_GAME.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

#include "content/GameContentManager.h"
#include "core/GameController.h"
#include "platform/Animator.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SettingsStore.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "play/DailyPlay.h"
#include "play/GameClips.h"
#include "play/InputTextClass.h"
#include "play/KOSTUM_TIPE.h"
#include "play/PuzzleGuide.h"
#include "play/PuzzleLayout.h"
#include "play/PuzzleNotice.h"
#include "play/PuzzleOrder.h"

namespace {
constexpr const char* kNoPuzzleText = "Belum ada tebakan yang bisa dimainkan. Coba lagi nanti, ya!";
constexpr const char* kNoLetterText =
    "Ups, tebakan ini belum punya jawaban. Lewati saja dan coba tebakan berikutnya, ya!";

int32_t PuzzleCount() {
  const auto* content = GameContentManager::Instance;
  return content == nullptr ? 0 : static_cast<int32_t>(content->_items.size());
}

std::string ToUpper(std::string text) {
  for (char& letter : text)
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  return text;
}

std::string WithoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}
}  // namespace

std::vector<int32_t> UI_GAME::PopulatePuzzle(int32_t puzzleLength) {
  if (puzzleLength <= 0) return {};
  std::vector<int32_t> sequence(static_cast<std::size_t>(puzzleLength));
  for (int32_t i = 0; i < puzzleLength; ++i) sequence[static_cast<std::size_t>(i)] = i;
  // Fisher-Yates: every permutation equally likely, one draw per place.
  for (int32_t i = puzzleLength - 1; i > 0; --i) {
    const int32_t j = platform::Random::Range(0, i + 1);
    std::swap(sequence[static_cast<std::size_t>(i)], sequence[static_cast<std::size_t>(j)]);
  }
  return sequence;
}

void UI_GAME::StartGame() {
  // Asked before the first riddle is laid out, which may store its position.
  const bool guideDue = PuzzleGuide::IsDue();
  PrepareSequence(PuzzleCount());
  ResetGame();
  if (guideDue && _guide != nullptr && PuzzleCount() > 0) _guide->Begin();
}

void UI_GAME::PrepareSequence(int32_t count) {
  // An empty table (a failed load) keeps the stored walk for the table that comes back.
  if (count <= 0) {
    _puzzleSequence.clear();
    return;
  }
  const auto& store = platform::Settings();
  if (!store.HasKey(kPuzzleSequenceSeedKey) || store.GetInt(kPuzzleSequenceSizeKey, -1) != count) {
    DrawSequence(count);
    return;
  }
  _puzzleSequence = SeededPuzzleOrder(count, store.GetInt(kPuzzleSequenceSeedKey, 0));
}

void UI_GAME::DrawSequence(int32_t count) {
  const int32_t seed = platform::Random::Range(std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max());
  auto& store = platform::Settings();
  store.SetInt(kPuzzleSequenceSeedKey, seed);
  store.SetInt(kPuzzleSequenceSizeKey, count);
  store.Flush();
  _puzzleSequence = SeededPuzzleOrder(count, seed);
}

void UI_GAME::ResetGame() { BeginRound(GAME_MODE::RANDOM); }

void UI_GAME::StartStage() { BeginRound(GAME_MODE::CASUAL); }

void UI_GAME::BeginRound(GAME_MODE mode) {
  _benar = false;
  _moveOnAfterReview = false;
  HideAllPopups();
  GameController::_curGameMode = mode;
  platform::Tween::KillAll();
  if (_keteranganBox != nullptr) _keteranganBox->SetActive(false);
  if (_keyboard != nullptr) _keyboard->SetActive(true);
  if (_dorimbaAnim != nullptr) _dorimbaAnim->Play(GameClips::kDorimbaIdle, 0, 0.0f);
  _useHint = 0;
  _cursor = 0;
  _wrongEntered = false;
  _givenLetter = -1;
  if (_wrongNotice != nullptr) _wrongNotice->HideNow();
  LoadPuzzle();
  UpdateHintText();
  UpdateCoinText();
  CheckVideoAvailAble();
  RefreshCursor();
  RefreshShareButtons();
}

void UI_GAME::ShowWhereFrom(const PuzzleTebakanClass& puzzle) {
  // The back button leads to the stages from a stage, to the chapters from everything else.
  const bool stage = GameController::_curGameMode == GAME_MODE::CASUAL;
  if (_tBackCaption != nullptr) _tBackCaption->SetText(stage ? "STAGE" : "LEVEL");
  if (_tSource == nullptr) return;
  if (!stage) {
    // Chapters are counted from 0 in the tables; their buttons read LEVEL 1, 2, …
    _tSource->SetText("dari LEVEL " + std::to_string(WrappingAdd(puzzle._chapterId, 1)));
    return;
  }
  const auto& chapters = GameContentManager::Instance->_chapterItems;
  const int32_t chapter = GameController::_chapterSelect;
  _tSource->SetText(chapter >= 0 && static_cast<std::size_t>(chapter) < chapters.size()
                        ? chapters[static_cast<std::size_t>(chapter)]._tema
                        : std::string());
}

void UI_GAME::FitQuestion() {
  if (_tPertanyaan == nullptr) return;
  platform::GameObject* label = _tPertanyaan->gameObject();
  const platform::GameObject* box = label->Parent();
  if (box == nullptr || box->height <= 0.0f) return;
  // The question takes all of its box but the sender's line, when there is a sender: a long
  // question at the larger text size wraps to more lines before it has to shrink.
  const bool sender = _tPengirim != nullptr && !_tPengirim->Text().empty();
  const float top = box->height / 2.0f - kQuestionPadding;
  float bottom = -box->height / 2.0f + (sender ? kQuestionSenderRoom : kQuestionPadding);
  // Clear of "Tanya teman" on the box's lower edge, a finger's height tall.
  if (_askFriendButton != nullptr && _askFriendButton->ActiveSelf() &&
      _askFriendButton->Parent() == box) {
    bottom = std::max(bottom, _askFriendButton->localPosition.y + _askFriendButton->height / 2.0f);
  }
  label->height = top - bottom;
  label->localPosition.y = (top + bottom) / 2.0f;
}

int32_t UI_GAME::loadPuzzleDataSave() const {
  return platform::Settings().GetInt(kPuzzlePlayedKey, 0);
}

int32_t UI_GAME::loadPuzzleDataTutorialSave() const {
  return platform::Settings().GetInt(kPuzzleTutorialPlayedKey, 0);
}

void UI_GAME::SavePuzzleDataSave() {
  auto& store = platform::Settings();
  store.SetInt(kPuzzlePlayedKey, _pz);
  // The sequence's pick, in either mode: the counter follows the position in the order.
  if (_shownPuzzle >= 0 && _lpz >= 0 && _lpz < PuzzleCount()) {
    const std::string key = std::string(kPuzzleAlreadyPlayedPrefix) + std::to_string(_lpz);
    store.SetInt(key, WrappingAdd(store.GetInt(key, 0), 1));
  }
  store.Flush();
}

void UI_GAME::AdvanceSequencePosition() {
  const int32_t count = PuzzleCount();
  if (count <= 0 || _pz < 0) {
    _pz = 0;
  } else if (_pz + 1 >= count) {
    // Every riddle of the order has been shown: the next walk follows a new order. Wrapped at
    // once, so the stored position always names a riddle of the table.
    _pz = 0;
    DrawSequence(count);
  } else {
    _pz += 1;
  }
}

void UI_GAME::LoadPuzzle() {
  _entryClosed = false;
  if (_tAnswer != nullptr) _tAnswer->SetText("");
  const int32_t count = PuzzleCount();
  // The table can change under the screen (a content reload); the order follows it.
  if (count > 0 && (_puzzleSequence.size() != static_cast<std::size_t>(count) ||
                    platform::Settings().GetInt(kPuzzleSequenceSizeKey, -1) != count)) {
    PrepareSequence(count);
  }
  _pz = loadPuzzleDataSave();
  _puzzleFinishCount = platform::Settings().GetInt(kPuzzleFinishedKey, 0);
  if (_pz >= count || _pz < 0) {
    // Past the end of the order: it starts over, as a new order.
    _pz = 0;
    platform::Settings().SetInt(kPuzzlePlayedKey, 0);
    if (count > 0) DrawSequence(count);
    platform::Settings().Flush();
  }
  if (count == 0) {
    platform::Log::Error("puzzle screen: the quiz table is empty; no riddle to show");
    ShowUnplayable(kNoPuzzleText);
    return;
  }
  _lpz = _puzzleSequence[static_cast<std::size_t>(_pz)];
  int32_t shown = _lpz;
  if (_buttonSkip != nullptr) _buttonSkip->SetActive(true);

  if (GameController::_curGameMode == GAME_MODE::CASUAL) {
    const int32_t selected = GameController::_puzzleSelectId;
    if (selected >= 0 && selected < count) {
      shown = selected;
    } else {
      platform::Log::Error("puzzle screen: no stage riddle at index " + std::to_string(selected) +
                           "; playing random mode instead");
      GameController::_curGameMode = GAME_MODE::RANDOM;
    }
  } else if (GameController::_curGameMode == GAME_MODE::DAILY ||
             GameController::_curGameMode == GAME_MODE::LINKED) {
    if (_specialPuzzle >= 0 && _specialPuzzle < count) {
      shown = _specialPuzzle;
    } else {
      platform::Log::Error("puzzle screen: no riddle at index " + std::to_string(_specialPuzzle) +
                           "; playing random mode instead");
      GameController::_curGameMode = GAME_MODE::RANDOM;
    }
  }
  if (GameController::_curGameMode != GAME_MODE::DAILY) _dailyNumber = 0;
  // A daily or linked riddle is one riddle on its own: nothing to skip to.
  if (_buttonSkip != nullptr) {
    _buttonSkip->SetActive(GameController::_curGameMode == GAME_MODE::RANDOM ||
                           GameController::_curGameMode == GAME_MODE::CASUAL);
  }
  const PuzzleTebakanClass& puzzle =
      GameContentManager::Instance->_items[static_cast<std::size_t>(shown)];
  if (_tstage != nullptr) {
    // Chapters are counted from 0 and stages from 1 in the game state; the label shows the
    // numbers printed on the chapter and stage buttons.
    switch (GameController::_curGameMode) {
      case GAME_MODE::RANDOM:
        _tstage->SetText("RANDOM MODE");
        break;
      case GAME_MODE::DAILY:
        _tstage->SetText("HARIAN #" + std::to_string(_dailyNumber));
        break;
      case GAME_MODE::LINKED:
        _tstage->SetText("TEBAKAN " + std::to_string(WrappingAdd(puzzle._chapterId, 1)) + "-" +
                         std::to_string(puzzle._id));
        break;
      default:
        _tstage->SetText("STAGE " + std::to_string(WrappingAdd(GameController::_chapterSelect, 1)) +
                         "-" + std::to_string(GameController::_StageSelect));
        break;
    }
  }
  _shownPuzzle = shown;
  ShowWhereFrom(puzzle);

  const std::size_t letters = WithoutSpaces(puzzle._answer).size();
  _indexKeys.assign(letters, 0);
  _answerSlot.assign(letters, std::string());
  _answer = ToUpper(puzzle._answer);
  if (_tPertanyaan != nullptr) _tPertanyaan->SetText(puzzle._question);
  if (_tKeterangan != nullptr) _tKeterangan->SetText(puzzle._keterangan);
  if (_tPengirim != nullptr)
    _tPengirim->SetText(puzzle._pengirim == "ADMIN" ? "" : puzzle._pengirim);
  FitQuestion();
  GenerateInputBox();

  if (LetterCount() == 0) {
    platform::Log::Error("puzzle screen: riddle " + std::to_string(shown) +
                         " has no letters to type");
    ShowUnplayable(kNoLetterText);
    return;
  }
  RevealTypeLetter(puzzle._type);
  // The letter given away as the riddle opens is the one a shared riddle shows.
  const auto given = std::find(_indexKeys.begin(), _indexKeys.end(), 1);
  _givenLetter = given == _indexKeys.end() ? -1 : static_cast<int32_t>(given - _indexKeys.begin());
}

bool UI_GAME::StartDaily(int32_t number) {
  const int32_t index = DailyPlay::PuzzleIndexFor(number);
  if (index < 0) {
    platform::Log::Error("puzzle screen: no daily riddle for day " + std::to_string(number));
    return false;
  }
  _dailyNumber = number;
  _specialPuzzle = index;
  BeginRound(GAME_MODE::DAILY);
  return true;
}

bool UI_GAME::StartLinked(int32_t puzzleIndex) {
  if (puzzleIndex < 0 || puzzleIndex >= PuzzleCount()) return false;
  _dailyNumber = 0;
  _specialPuzzle = puzzleIndex;
  BeginRound(GAME_MODE::LINKED);
  return true;
}

void UI_GAME::ShowUnplayable(const std::string& message) {
  if (_tPertanyaan != nullptr) _tPertanyaan->SetText(message);
  if (_tKeterangan != nullptr) _tKeterangan->SetText("");
  if (_tPengirim != nullptr) _tPengirim->SetText("");
  FitQuestion();
  if (PuzzleCount() == 0) {
    _shownPuzzle = -1;
    if (_tstage != nullptr) _tstage->SetText("");
    if (_tSource != nullptr) _tSource->SetText("");
    if (_buttonSkip != nullptr) _buttonSkip->SetActive(false);
  }
  ClearInputContainer();
  _answer.clear();
  _indexKeys.clear();
  _answerSlot.clear();
  // Nothing can be typed or judged: an empty entry would otherwise equal an empty answer.
  _entryClosed = true;
}

void UI_GAME::ClearInputContainer() {
  for (auto* container : {_inputContainer, _inputContainerHint}) {
    if (container == nullptr) continue;
    for (const auto& child : container->Children()) {
      // Hidden at once so the old boxes are not drawn beside the new ones in this frame.
      child->SetActive(false);
      platform::Destroy(child.get());
    }
  }
  _inputBoxList = {};
  _inputHintBoxList = {};
}

void UI_GAME::GenerateInputBox() {
  ClearInputContainer();
  if (_inputContainer != nullptr) _inputContainer->localScale = {1.0f, 1.0f, 1.0f};
  const AnswerLayout layout = LayOutAnswer(_answer);
  for (const BoxPosition& position : layout.boxes) {
    InputTextClass* boxes[2] = {nullptr, nullptr};
    const std::pair<platform::ObjectPool*, platform::GameObject*> rows[2] = {
        {_inputBoxPool.get(), _inputContainer}, {_inputHintBoxPool.get(), _inputContainerHint}};
    for (int row = 0; row < 2; ++row) {
      auto* object = rows[row].first != nullptr ? rows[row].first->Get(rows[row].second) : nullptr;
      if (object == nullptr) continue;
      object->localPosition = {position.x, position.y, -0.1f};
      object->localScale = {1.0f, 1.0f, 1.0f};
      boxes[row] = object->GetComponent<InputTextClass>();
      if (boxes[row] != nullptr) boxes[row]->SetText("", false);
    }
    if (boxes[0] == nullptr || boxes[1] == nullptr) {
      platform::Log::Error("puzzle screen: a letter box template makes no letter box");
      break;
    }
    _inputBoxList.push_back(boxes[0]);
    _inputHintBoxList.push_back(boxes[1]);
  }
  _answer = layout.letters;
  const platform::Vec3 scale{layout.scale, layout.scale, layout.scale};
  if (_inputContainer != nullptr) _inputContainer->localScale = scale;
  if (_inputContainerHint != nullptr) _inputContainerHint->localScale = scale;
  _rowsLayout = layout;
  PlaceAnswerRows();
  RefreshText();
}

void UI_GAME::PlaceAnswerRows() {
  if (_answerRows == nullptr) return;
  // The containers keep their scale; their common parent makes the widest row fill the
  // width, within a ceiling for short answers, centred between the mascot and the keyboard.
  const RowsPlacement rows = PlaceRows(_rowsLayout, {kRowsFillWidth, _maxBoxWidth, _rowsHeight});
  _answerRows->localScale = {rows.scale, rows.scale, rows.scale};
  _answerRows->localPosition = {rows.offsetX, _rowsCentreY + rows.offsetY, 0.0f};
}

void UI_GAME::RefreshText() {
  const int32_t letters = LetterCount();
  if (_entryClosed || _cursor >= letters) return;
  for (int32_t k = 0; k < letters; ++k) {
    const auto index = static_cast<std::size_t>(k);
    if (_indexKeys[index] == 1) _inputBoxList[index]->SetText(std::string(1, _answer[index]), true);
  }
}

void UI_GAME::RefreshCursor() {
  const int32_t letters = LetterCount();
  // The cursor steps over given letters by itself, so the next letter lands in the first box
  // at or after it that is not given.
  int32_t target = _entryClosed ? letters : std::max(_cursor, 0);
  while (target < letters && _indexKeys[static_cast<std::size_t>(target)] == 1) ++target;
  for (int32_t k = 0; k < static_cast<int32_t>(_inputBoxList.size()); ++k) {
    _inputBoxList[static_cast<std::size_t>(k)]->SetFocused(k == target);
  }
}

void UI_GAME::RandomCostume() {
  const auto costume = static_cast<KOSTUM_TIPE>(platform::Random::Range(0, kCostumeCount));
  if (_dorimbaSpine != nullptr) _dorimbaSpine->SetSkin(SkinName(costume));
}
