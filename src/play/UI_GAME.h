#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Economy.h"
#include "core/GameTypes.h"
#include "core/StringManager.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Math.h"
#include "platform/ObjectPool.h"
#include "play/PuzzleLayout.h"

namespace platform {
class Animator;
class Button;
class GameObject;
class Label;
class SkeletonAnimation;
}  // namespace platform

class InputTextClass;
class PuzzleGuide;
class PuzzleNotice;
struct PuzzleTebakanClass;

// The in-game puzzle screen: picks the next riddle from a shuffled order, lays out its letter
// boxes, takes typed letters, judges and rewards the answer, sells and reveals hints, offers
// the rewarded videos, and runs the screen's popups and navigation. The scene builder hands it
// every widget reference before it wakes.
class UI_GAME : public platform::Component {
 public:
  // Singleton: the content manager starts it, the stage selection loads stages through it.
  static inline UI_GAME* Instance = nullptr;

  static constexpr int32_t kHintCost = kEconomy.letterCostHints;
  static constexpr int32_t kRandomHintKey = 9999;
  static constexpr int32_t kRandomLetterType = 10000;
  static constexpr int32_t kReviewAfterCorrectAnswers = 6;
  static constexpr int32_t kChapterBonusPlayedAbove = kEconomy.chapterBonusPlayedAbove;
  static constexpr float kFirstIdleActionSeconds = 60.0f;
  static constexpr std::string_view kPuzzlePlayedKey = "PuzzlePlayed";
  static constexpr std::string_view kPuzzleFinishedKey = StringManager::PuzzleFinishedPrefs;
  static constexpr std::string_view kPuzzleAlreadyPlayedPrefix = "PuzzleAlreadyPlayed";
  static constexpr std::string_view kPuzzleTutorialPlayedKey = "PuzzleTutorialPlayed";
  // The seed the random order is made from, and the table size it was drawn for: the stored
  // position ("PuzzlePlayed") walks that one order across launches.
  static constexpr std::string_view kPuzzleSequenceSeedKey = "PuzzleSequenceSeed";
  static constexpr std::string_view kPuzzleSequenceSizeKey = "PuzzleSequenceSize";
  // Where the letter rows stand, in canvas units from the screen's centre (y up): between the
  // mascot and the keyboard. The widest row fills 90 % of the width; no box is drawn wider
  // than 88 (a little more than a key), and the rows stay within 236.
  static constexpr float kRowsCentreY = -67.0f;
  static constexpr float kRowsFillWidth = 648.0f;
  static constexpr float kMaxBoxWidth = 88.0f;
  static constexpr float kRowsHeight = 236.0f;
  // The explanation panel of a solved riddle: in the keyboard's place, below the rows and
  // above the banner.
  static constexpr float kExplanationCentreY = -380.0f;
  // The question's margin inside its box, and the room the sender's line takes at its foot.
  static constexpr float kQuestionPadding = 10.0f;
  static constexpr float kQuestionSenderRoom = 50.0f;
  static constexpr float kExplanationHeight = 316.0f;
  static constexpr const char* kWrongText = "Belum tepat, coba lagi!";
  // A new player's first random solves say what stage play pays: for this many solves, while
  // no stage wears its star yet.
  static constexpr int32_t kStageTipSolves = 5;
  // The explanation's box, and its smaller box while the tip stands under it.
  static constexpr float kExplanationTextY = 10.0f;
  static constexpr float kExplanationTextHeight = 150.0f;
  static constexpr float kExplanationTextWithTipY = 36.0f;
  static constexpr float kExplanationTextWithTipHeight = 98.0f;
  // The tip's text, with the economy table's figure.
  static std::string StageTipText();
  static constexpr float kWrongNoticeSeconds = 2.0f;

  // Scene references.
  platform::SkeletonAnimation* _dorimbaSpine{nullptr};
  platform::Animator* _dorimbaAnim{nullptr};
  platform::Label* _tAnswer{nullptr};
  platform::Label* _tHint{nullptr};
  // The coin counter beside the hints, and its pop when coins arrive.
  platform::Label* _tCoin{nullptr};
  platform::Animator* _coinAnimation{nullptr};
  // "Belum tepat, coba lagi!" under the rows after a full wrong entry.
  PuzzleNotice* _wrongNotice{nullptr};
  // The first start's guide over the first riddle.
  PuzzleGuide* _guide{nullptr};
  // A chapter bonus or a new achievement, over the tool buttons.
  PuzzleNotice* _rewardNotice{nullptr};
  // Where gains and costs fly between the riddle and the counters.
  platform::GameObject* _flights{nullptr};
  platform::Label* _tJumlahHint{nullptr};
  platform::Label* _tPertanyaan{nullptr};
  platform::Label* _tKeterangan{nullptr};
  // On the solved panel of a new player's first random solves: what stage play pays.
  platform::Label* _tStageTip{nullptr};
  platform::Label* _tPengirim{nullptr};
  platform::Label* _tstage{nullptr};
  // Under the stage label: the chapter a random riddle comes from ("dari LEVEL 4"), or the
  // theme of the stage's chapter.
  platform::Label* _tSource{nullptr};
  // The back button's word: where it leads ("LEVEL" from random play, "STAGE" from a stage).
  platform::Label* _tBackCaption{nullptr};
  platform::GameObject* _inputContainer{nullptr};
  platform::GameObject* _inputContainerHint{nullptr};
  // The common parent of both row containers, sized to each answer.
  platform::GameObject* _answerRows{nullptr};
  // The on-screen keyboard; it gives way to the explanation of a solved riddle.
  platform::GameObject* _keyboard{nullptr};
  // The rows' area as the canvas's height gives it (the constants above at 9 : 16); the
  // screen's relayout sets it and calls PlaceAnswerRows.
  float _rowsCentreY{kRowsCentreY};
  float _rowsHeight{kRowsHeight};
  float _maxBoxWidth{kMaxBoxWidth};
  AnswerLayout _rowsLayout;
  // Templates of an answer-row box and of a hint-row box (objects carrying InputTextClass).
  platform::Prefab _inputTextTemplate;
  platform::Prefab _inputTextHintTemplate;
  platform::GameObject* _keteranganBox{nullptr};
  platform::GameObject* _buttonSkip{nullptr};
  platform::GameObject* _ShowAdsPopUp{nullptr};
  platform::GameObject* _ShowUseCoinPopUp{nullptr};
  platform::GameObject* _ShowAdsUnavailablePopUp{nullptr};
  platform::GameObject* _ShowInsufficientCoin{nullptr};
  platform::GameObject* _ShowExitInGamePopUp{nullptr};
  platform::GameObject* _ShowReview{nullptr};
  platform::GameObject* _ShowKirimTebakan{nullptr};
  platform::Animator* _animWrong{nullptr};
  platform::Animator* _hintAnimation{nullptr};
  platform::Animator* _videoAnim{nullptr};
  platform::GameObject* _videoHintHabisText{nullptr};
  platform::GameObject* _buttons{nullptr};
  platform::GameObject* _contentHeaders{nullptr};
  platform::GameObject* _goRateUs{nullptr};
  platform::GameObject* _goExitGame{nullptr};
  // "Tanya teman" while a riddle waits for its answer, "Bagikan" on a solved riddle's panel,
  // and the "Disalin" notice after a copy.
  platform::GameObject* _askFriendButton{nullptr};
  platform::GameObject* _shareResultButton{nullptr};
  PuzzleNotice* _shareNotice{nullptr};
  // The continue button of the solved panel: it takes the keyboard focus when the panel shows.
  platform::Button* _buttonLanjut{nullptr};
  // What the back key presses: the button that answers "no" on each popup and panel (the last
  // built is drawn in front), else the screen's own exit button.
  struct BackKeyButton {
    platform::GameObject* popup;
    platform::Button* button;
  };
  std::vector<BackKeyButton> _backKeyButtons;
  platform::Button* _backKeyScreenButton{nullptr};

  // State of the run and of the riddle on screen.
  std::vector<int32_t> _puzzleSequence;
  int32_t _pz{0};
  int32_t _lpz{0};
  int32_t _puzzleFinishCount{0};
  std::string _answer{"KOPLAK"};
  std::vector<int32_t> _indexKeys;
  std::vector<std::string> _answerSlot;
  std::vector<InputTextClass*> _inputBoxList;
  std::vector<InputTextClass*> _inputHintBoxList;
  int32_t _cursor{0};
  int32_t _useHint{0};
  // Entry is closed: solved or skipped (and for an empty table). Not "solved": that is _benar.
  // Formerly _isCorrect; the automation state still reports it as "isCorrect".
  bool _entryClosed{false};
  bool _benar{false};  // the right answer was rewarded; guards against a second reward
  int32_t _kirimTebakan{0};
  int32_t _videoOnSkip{3};
  float _animRnd{kFirstIdleActionSeconds};
  // List index of the riddle on screen (the sequence's in random mode, the stage's in stage
  // mode); -1 while none is shown.
  int32_t _shownPuzzle{-1};
  // A chapter's last stage was continued while the review prompt opened: the stage selection
  // follows once the prompt is closed.
  bool _moveOnAfterReview{false};
  // The daily riddle's number while it is on screen (0 otherwise), the riddle a daily or link
  // play shows, the place of the letter given away when the riddle opened, and whether the
  // riddle on screen has seen a full wrong entry.
  int32_t _dailyNumber{0};
  int32_t _specialPuzzle{-1};
  int32_t _givenLetter{-1};
  bool _wrongEntered{false};

  UI_GAME();
  ~UI_GAME() override;

  // Selection and layout.
  void StartGame();
  // A uniformly random permutation of 0 … puzzleLength - 1, in linear time.
  static std::vector<int32_t> PopulatePuzzle(int32_t puzzleLength);
  void ResetGame();
  // Loads the riddle at GameController::_puzzleSelectId as a stage (casual mode), with the
  // per-riddle reset of ResetGame; the stage selection calls it after a stage press.
  void StartStage();
  void LoadPuzzle();
  // Sizes the question's label to its box: all of it but the sender's line when one shows.
  void FitQuestion();
  // Day `number`'s riddle (DAILY mode); false, with nothing changed, when there is none.
  bool StartDaily(int32_t number);
  // One riddle of the table opened from a link (LINKED mode); false when there is none.
  bool StartLinked(int32_t puzzleIndex);
  // "Tanya teman": the riddle on screen as a question for a friend. "Bagikan": the result of
  // the solved riddle. Both hand their text to platform::Share and say "Disalin" on a copy.
  void AskFriend();
  void ShareResult();
  std::string AskFriendText() const;
  std::string ResultText() const;
  int32_t loadPuzzleDataSave() const;
  int32_t loadPuzzleDataTutorialSave() const;
  void SavePuzzleDataSave();
  void ClearInputContainer();
  void GenerateInputBox();
  // Scales and centres the rows of the riddle on screen in their area.
  void PlaceAnswerRows();
  void RefreshText();
  // Marks the box the next typed letter goes into (none once entry is closed).
  void RefreshCursor();
  // Shows the coin counter (0 for a negative one).
  void UpdateCoinText();
  void ShowRewardNotice(const std::string& text);
  void RandomCostume();

  // Entry and judging.
  void KeyDown(const std::string& keyString);
  void KeyDownDelete();
  void AddText(const std::string& text);
  void DeleteText();
  void CheckTextForward();
  void CheckTextBackward();
  void ClearText();
  void CheckAnswer();
  void SetCorrectAnimation();
  void OnGoalAnimationComplete();
  // Marks the stage on screen done (unlocked, and complete when solved), unlocks and loads the
  // next stage of its chapter, or returns to the stage selection after the last one.
  void UpdateProgress();
  void InstantPuzzle();
  void UpdateAksiLucu();

  // Hints and rewarded videos.
  void UpdateHintText();
  void UseHint(int32_t hintKey);
  void FillTextWithKeys();
  void AddNewHint(int32_t value);
  void ShowDialogUseCoinForHint();
  void HideDialogUseCoinForHint();
  void UseCoinForHint();
  void RequestHint();
  void ShowRewardedAd();
  void ShowCoinRewardedAd();
  void VideoAdsComplete(bool result);
  void VideoAdsCoinComplete(bool result);
  void CheckVideoAvailAble();
  void EventManager_OnRewardCompleteEvent();
  void EventManager_OnAdmobVideoAdsFailed();
  void EventManager_OnVideoAdsReadyToPlayEvent();

  // Dialogs and navigation.
  void ButtonLanjutaja();
  void ButtonSkip();
  void ShowInterstitialAds();
  void ShowDialogAds();
  void HideDialogAds();
  void ShowExitDialog();
  void HideExitDialog();
  void MauKeluarGame();
  void KeluarGame();
  void ExitGame();
  void ShowReview();
  void HideReview();
  void HideRateUs();
  void ShowSendTebakan();
  void HideKirimTebakan();
  void BackToStageSelection();
  void ButtonBackToStageMenu();
  void UpdateEscape();
  // Registers, for the back key, the "no" of the popup in front or the screen's exit button;
  // leaves the registration alone while the menus or another screen cover this one.
  void RefreshBackKey();
  void EventManager_onChangeGameSceneEvent(GAME_SCENE gameScene);

  // Letters of the riddle on screen (0 while none is laid out).
  int32_t LetterCount() const;
  bool AnyPopupVisible() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  // The per-riddle reset shared by ResetGame (random mode) and StartStage (stage mode).
  void BeginRound(GAME_MODE mode);
  // The header's line on where the riddle comes from, and the back button's word.
  void ShowWhereFrom(const PuzzleTebakanClass& puzzle);
  // No riddle can be played: a friendly text, no boxes, entry closed.
  void ShowUnplayable(const std::string& message);
  // List index of the stage after the one on screen in its chapter; -1 after the last one or
  // when no stage is on screen.
  int32_t NextStageIndex() const;
  // The saving half of UpdateProgress: the stage on screen (and the next) opened and stored.
  void RecordStageProgress();
  // The moving half: the next stage of the chapter, or the stage selection after the last one.
  // Writes no progress; a skip uses it alone.
  void MoveOnInChapter();
  void RevealTypeLetter(int32_t type);
  void CorrectPath();
  // Shows or hides the stage-play tip under the explanation.
  void ShowStageTip(bool show);
  // Whether the solve just made is one of a new player's first random solves.
  bool StageTipDue() const;
  // The payouts and counts of a correct answer, apart from its presentation: the hints, the
  // solved count ("PuzzleFinished") and the run's count of correct answers, then the
  // achievement check that reads the solved count.
  void PayCorrectAnswer();
  void WrongPath();
  void HideAllPopups();
  // Shows a popup with the keyboard focus on its safe choice, and gives it the back key.
  void OpenPopup(platform::GameObject* popup);
  void ClosePopup(platform::GameObject* popup);
  void AdvanceSequencePosition();
  // Makes _puzzleSequence the stored seed's order for `count` riddles; draws a new seed first
  // when none is stored or it was drawn for another table size.
  void PrepareSequence(int32_t count);
  // A new seed from the random source, stored with the table size, and its order.
  void DrawSequence(int32_t count);
  const PuzzleTebakanClass* ShownPuzzle() const;
  void Describe(nlohmann::json& state) const;
  // "daily", "stats" and "lastShared" of the automation state.
  static void DescribeDaily(nlohmann::json& state);
  static bool IsRewardedVideoReady();
  platform::Routine PayHintVideo();
  platform::Routine PayCoinVideo();
  void CheckAchievements();
  // The statistics and the daily record after a correct answer; the daily reward when due.
  void RecordSolve(GAME_MODE mode);
  // Which of the share buttons show, and what the page is told of them.
  void RefreshShareButtons();
  void AnnounceShare(int outcome);
  void ArmShareButton();
  void ShowShareButtons();
  // A gain flying from the rows to `counter` (which pops on arrival), or a cost leaving it.
  void FlyGain(const std::string& text, platform::Label* counter, platform::Animator* pop);
  void FlyCost(const std::string& text, platform::Label* counter);
  platform::GameObject* MakeFlight(const std::string& name, const std::string& text,
                                   platform::Color color);

  std::string _armedText;
  platform::Rect _armedRect;
  bool _shareArmed{false};
  bool _askFriendWanted{false};
  bool _shareResultWanted{false};
  bool _armDirty{false};
  std::unique_ptr<platform::ObjectPool> _inputBoxPool;
  std::unique_ptr<platform::ObjectPool> _inputHintBoxPool;
};
