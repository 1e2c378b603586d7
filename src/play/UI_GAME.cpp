/*
 * Runs the puzzle screen's life cycle, its popups and its back key. Awake prepares the box pools,
 * OnEnable and OnDisable join and leave the game's events, and Update polls each frame for what
 * other screens or the popups themselves have changed. OpenPopup, ClosePopup and HideAllPopups
 * change visibility first and then call RefreshBackKey, which picks the button from what is
 * showing at that moment. Describe reports the current state to the inspector.
 */
#include "play/UI_GAME.h"

#include "platform/Engine.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "content/GameContentManager.h"
#include "core/AndroidBackButtonHandler.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "platform/FocusNavigator.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Inspector.h"
#include "platform/Random.h"
#include "platform/SingleInstance.h"
#include "platform/Widgets.h"
#include "play/InputTextClass.h"

namespace {
// Pairs a popup's reported name with a pointer to the member that holds it, so one constant table
// serves AnyPopupVisible, HideAllPopups and Describe. A popup left out of the table is missed by
// all three.
struct PopupField {
  const char* name;
  platform::GameObject* UI_GAME::*field;
};
// The seven popups, in the order ResetGame hides them.
constexpr PopupField kPopups[] = {
    {"_ShowAdsPopUp", &UI_GAME::_ShowAdsPopUp},
    {"_ShowUseCoinPopUp", &UI_GAME::_ShowUseCoinPopUp},
    {"_ShowInsufficientCoin", &UI_GAME::_ShowInsufficientCoin},
    {"_ShowAdsUnavailablePopUp", &UI_GAME::_ShowAdsUnavailablePopUp},
    {"_ShowExitInGamePopUp", &UI_GAME::_ShowExitInGamePopUp},
    {"_ShowReview", &UI_GAME::_ShowReview},
    {"_ShowKirimTebakan", &UI_GAME::_ShowKirimTebakan},
};

// Accepts null, so a scene that lacks one of these parts skips it.
void SetVisible(platform::GameObject* object, bool visible) {
  if (object != nullptr) object->SetActive(visible);
}
}  // namespace

UI_GAME::UI_GAME() { platform::ClaimInstance(Instance, this, "UI_GAME"); }

// The inspector's callback holds `this`, so it has to go before the object does. Instance is
// cleared only if it still points here, which keeps another screen's claim intact.
UI_GAME::~UI_GAME() {
  platform::Inspector::Unregister(this);
  if (Instance == this) Instance = nullptr;
}

void UI_GAME::Awake() {
  SetVisible(_videoHintHabisText, false);
  if (_tAnswer != nullptr) _tAnswer->SetText("");
  _inputBoxPool = std::make_unique<platform::ObjectPool>(_inputTextTemplate);
  _inputHintBoxPool = std::make_unique<platform::ObjectPool>(_inputTextHintTemplate);
  _videoOnSkip = platform::Random::Range(3, 5);
  platform::Inspector::Register(this, [this](nlohmann::json& state) { Describe(state); });
}

// Each subscription here needs its Remove in OnDisable with the same method and object, since both
// sides build the binding anew.
void UI_GAME::OnEnable() {
  EventManager::onChangeGameSceneEvent.Subscribe(
      ChangeGameScene::Bind<&UI_GAME::EventManager_onChangeGameSceneEvent>(this));
  EventManager::onRewardCompleteEvent.Subscribe(
      RewardComplete::Bind<&UI_GAME::EventManager_OnRewardCompleteEvent>(this));
  EventManager::onAdmobVideoAdsFailed.Subscribe(
      AdmobVideoAdsFailed::Bind<&UI_GAME::EventManager_OnAdmobVideoAdsFailed>(this));
  EventManager::onVideoAdsReadyToPlayEvent.Subscribe(
      VideoAdsReadyToPlay::Bind<&UI_GAME::EventManager_OnVideoAdsReadyToPlayEvent>(this));
  // Every enabling returns to this layout, whatever was showing when the screen was disabled.
  SetVisible(_buttons, true);
  SetVisible(_contentHeaders, true);
  SetVisible(_goRateUs, false);
  SetVisible(_goExitGame, false);
}

// The inspector registration from Awake is not dropped here; it lasts until the destructor, so a
// disabled screen can still be described.
void UI_GAME::OnDisable() {
  EventManager::onChangeGameSceneEvent.Remove(
      ChangeGameScene::Bind<&UI_GAME::EventManager_onChangeGameSceneEvent>(this));
  EventManager::onRewardCompleteEvent.Remove(
      RewardComplete::Bind<&UI_GAME::EventManager_OnRewardCompleteEvent>(this));
  EventManager::onAdmobVideoAdsFailed.Remove(
      AdmobVideoAdsFailed::Bind<&UI_GAME::EventManager_OnAdmobVideoAdsFailed>(this));
  EventManager::onVideoAdsReadyToPlayEvent.Remove(
      VideoAdsReadyToPlay::Bind<&UI_GAME::EventManager_OnVideoAdsReadyToPlayEvent>(this));
}

void UI_GAME::Start() { RandomCostume(); }

void UI_GAME::Update() {
  // Coins also change on other screens (a chapter bought in the menu).
  UpdateCoinText();
  if (_moveOnAfterReview && (_ShowReview == nullptr || !_ShowReview->ActiveSelf())) {
    // Cleared before the call, so one closed review moves on once and not again on the next frame.
    _moveOnAfterReview = false;
    MoveOnInChapter();
  }
  UpdateAksiLucu();
  ArmShareButton();
  // A popup may have closed itself (a payout, a sent riddle), or the menus gone and left their
  // hidden button registered: the back key follows. A button another screen registered and
  // still shows is left to it.
  const platform::Button* registered = AndroidBackButtonHandler::ActionButton();
  const bool ours =
      registered == _backKeyScreenButton ||
      std::any_of(_backKeyButtons.begin(), _backKeyButtons.end(),
                  [registered](const BackKeyButton& entry) { return entry.button == registered; });
  // The null test comes first because the last test dereferences the button. A foreign button is
  // replaced only once it is no longer shown.
  if (registered == nullptr || ours || !registered->gameObject()->ActiveInHierarchy())
    RefreshBackKey();
}

void UI_GAME::RefreshBackKey() {
  // The menus and the full-screen ads are drawn over this screen and register their own
  // buttons; the exit dialog underneath them would open unseen. (The screen value alone does
  // not tell: a stage press announces the puzzle screen without recording it.)
  const auto* engine = platform::Engine::Current();
  if (engine == nullptr || !gameObject()->ActiveInHierarchy() ||
      engine->CoveringBlocker(*gameObject()) != nullptr) {
    return;
  }
  // With no popup open the back key belongs to the screen's own button.
  platform::Button* front = _backKeyScreenButton;
  // Searches from the end, so the later entry wins when several popups are open: with the first
  // and third of three showing, the third's button is taken.
  for (auto entry = _backKeyButtons.rbegin(); entry != _backKeyButtons.rend(); ++entry) {
    if (entry->popup != nullptr && entry->popup->ActiveInHierarchy()) {
      front = entry->button;
      break;
    }
  }
  // Update comes through here on most frames, so the button is registered only when it differs
  // from the current one.
  if (AndroidBackButtonHandler::ActionButton() != front)
    AndroidBackButtonHandler::RegisterActionButton(front);
}

// The popup must be active before RefreshBackKey looks for it. Focus then goes to the first of its
// back key buttons marked as the safe choice; a popup without one leaves the focus where it was.
void UI_GAME::OpenPopup(platform::GameObject* popup) {
  if (popup == nullptr) return;
  popup->SetActive(true);
  RefreshBackKey();
  auto* engine = platform::Engine::Current();
  if (engine == nullptr) return;
  for (const auto& entry : _backKeyButtons) {
    if (entry.popup == popup && entry.button != nullptr && entry.button->safeChoice) {
      engine->Focus().FocusOver(entry.button->gameObject());
      return;
    }
  }
}

void UI_GAME::ClosePopup(platform::GameObject* popup) {
  if (popup == nullptr) return;
  popup->SetActive(false);
  RefreshBackKey();
}

// Goes by each popup's own flag, whereas RefreshBackKey asks for ActiveInHierarchy.
bool UI_GAME::AnyPopupVisible() const {
  for (const auto& popup : kPopups) {
    const auto* object = this->*popup.field;
    if (object != nullptr && object->ActiveSelf()) return true;
  }
  return false;
}

// Refreshes once, after the last popup is hidden, so the key does not pass through buttons of
// popups about to close.
void UI_GAME::HideAllPopups() {
  for (const auto& popup : kPopups) SetVisible(this->*popup.field, false);
  RefreshBackKey();
}

// Takes the shortest of five arrays, so an index below the result is valid in each of them: sizes
// 8, 8, 8, 8 and 7 give 7.
int32_t UI_GAME::LetterCount() const {
  // The arrays are rebuilt together at every load; before the first load they are empty.
  std::size_t count = _answer.size();
  count = std::min(count, _indexKeys.size());
  count = std::min(count, _answerSlot.size());
  count = std::min(count, _inputBoxList.size());
  count = std::min(count, _inputHintBoxList.size());
  return static_cast<int32_t>(count);
}

// Null without content or when the index lies outside the list. The result points into `_items`,
// so fetch it anew after that list changes instead of keeping it.
const PuzzleTebakanClass* UI_GAME::ShownPuzzle() const {
  const auto* content = GameContentManager::Instance;
  if (content == nullptr || _shownPuzzle < 0 ||
      static_cast<std::size_t>(_shownPuzzle) >= content->_items.size()) {
    return nullptr;
  }
  return &content->_items[static_cast<std::size_t>(_shownPuzzle)];
}

// Works before a puzzle is loaded too: a missing label or puzzle is reported as empty text.
// "isCorrect" carries `_entryClosed`, while `_benar` has a key of its own.
void UI_GAME::Describe(nlohmann::json& state) const {
  nlohmann::json puzzle;
  const auto* shown = ShownPuzzle();
  puzzle["index"] = _shownPuzzle;
  puzzle["sequencePosition"] = _pz;
  puzzle["question"] = shown != nullptr ? shown->_question : "";
  puzzle["answer"] = _answer;
  puzzle["sender"] = _tPengirim != nullptr ? _tPengirim->Text() : "";
  puzzle["entered"] = _tAnswer != nullptr ? _tAnswer->Text() : "";
  puzzle["cursor"] = _cursor;
  puzzle["slots"] = _answerSlot;
  puzzle["revealed"] = _indexKeys;
  puzzle["isCorrect"] = _entryClosed;
  puzzle["benar"] = _benar;
  puzzle["stageLabel"] = _tstage != nullptr ? _tstage->Text() : "";
  puzzle["dailyNumber"] = _dailyNumber;
  state["puzzle"] = std::move(puzzle);
  DescribeDaily(state);
  nlohmann::json popups = nlohmann::json::array();
  for (const auto& popup : kPopups) {
    const auto* object = this->*popup.field;
    if (object != nullptr && object->ActiveSelf()) popups.push_back(popup.name);
  }
  state["popups"] = std::move(popups);
}
