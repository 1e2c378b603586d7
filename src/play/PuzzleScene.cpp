#include "play/PuzzleScene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "community/CommunityScene.h"
#include "core/SceneHandles.h"
#include "platform/Animator.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/KeyRouter.h"
#include "platform/SceneKit.h"
#include "platform/Widgets.h"
#include "play/GameClips.h"
#include "play/InputTextClass.h"
#include "play/MascotRig.h"
#include "play/PuzzleGuide.h"
#include "play/PuzzleLayout.h"
#include "play/PuzzleNotice.h"
#include "play/UI_GAME.h"
#include "play/VideoHintHabisText.h"

namespace {
using platform::Button;
using platform::Color;
using platform::Engine;
using platform::GameObject;
using platform::Image;
using platform::Label;
using platform::TextAlign;
using platform::kit::AddImage;
using platform::kit::kCanvasHeight;
using platform::kit::kCanvasWidth;
using platform::kit::MakeObject;

constexpr float kBoxWidth = kLetterBoxWidth;
constexpr float kBoxHeight = kLetterBoxHeight;
// A key's face; its touch area is the whole cell of the key grid (kKeyStep wide, a row step
// tall), so a tap in the gap between two faces goes to the nearer key.
// Ten cells fill 700 of the 720 units (40 CSS px each on a 412 px phone), clear of the guide's
// ring just inside the screen's edges.
constexpr float kKeyWidth = 64.0f;
constexpr float kKeyStep = 70.0f;
// Buttons are never smaller than this on their shorter side: 44 CSS px on a 412 px wide phone.
constexpr float kSmallestButton = 80.0f;
constexpr float kPopupPanelWidth = 600.0f;
// The tool buttons stand right of the mascot: their row's centre.
constexpr float kToolsCentreX = 130.0f;
constexpr float kToolsCentreY = 190.0f;
constexpr float kPopupPanelHeight = 440.0f;

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
using platform::kit::kInk;
using platform::kit::MakeLabel;
constexpr Color kMutedInk{0.38f, 0.36f, 0.46f, 1.0f};
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.55f};

using TextStyle = platform::kit::TextStyle;

struct ButtonLook {
  std::string picture;
  std::string caption;
  float fontSize{30.0f};
  Color captionColor{kWhite};
};

// A button bound to the screen operation `action`; `onPress` calls it.
Button* AddButton(Engine& engine, UI_GAME* screen, GameObject* parent, std::string name,
                  std::string action, const ButtonLook& look, float x, float y, float width,
                  float height, std::function<void()> onPress) {
  auto* object = MakeObject(engine, name, parent, x, y, width, height);
  AddImage(object, look.picture);
  auto* button = object->AddComponent<Button>();
  button->action = std::move(action);
  if (onPress) button->onClick.Add(screen, std::move(onPress));
  if (!look.caption.empty()) {
    MakeLabel(engine, name + "/label", object, look.caption, 0.0f, 0.0f, width - 16.0f,
              height - 12.0f, {look.fontSize, look.captionColor, true});
  }
  return button;
}

// A round tool button with its caption under it.
Button* AddToolButton(Engine& engine, UI_GAME* screen, GameObject* parent, std::string name,
                      std::string action, std::string icon, std::string caption, float x, float y,
                      std::function<void()> onPress) {
  auto* button = AddButton(engine, screen, parent, name, std::move(action),
                           {"Art/button_round", ""}, x, y, 96.0f, 96.0f, std::move(onPress));
  auto* object = button->gameObject();
  AddImage(MakeObject(engine, name + "/icon", object, 0.0f, 0.0f, 56.0f, 56.0f), std::move(icon));
  // Two lines at one size for every caption: side by side, one line each would run together.
  MakeLabel(engine, name + "/caption", object, std::move(caption), 0.0f, -82.0f, 116.0f, 66.0f,
            {24.0f, kInk, true});
  return button;
}

// A popup: a dimmed cover over the whole screen with a panel and its message; hidden.
GameObject* AddPopup(Engine& engine, GameObject* parent, std::string name, std::string message,
                     float panelHeight = kPopupPanelHeight) {
  auto* popup = MakeObject(engine, name, parent, 0.0f, 0.0f, kCanvasWidth, kCanvasHeight);
  popup->blocksInputBelow = true;  // the keyboard and buttons under the dim cover rest
  platform::FillHeight(popup);
  AddImage(popup, "", kDim);
  auto* panel =
      MakeObject(engine, name + "/panel", popup, 0.0f, 0.0f, kPopupPanelWidth, panelHeight);
  AddImage(panel, "Art/popup_panel", kWhite, 28.0f);
  MakeLabel(engine, name + "/message", panel, std::move(message), 0.0f, panelHeight / 2.0f - 130.0f,
            kPopupPanelWidth - 60.0f, 170.0f, {32.0f, kInk, true});
  popup->SetActive(false);
  return popup;
}

GameObject* PanelOf(GameObject* popup) { return popup->Children().at(0).get(); }

// The two answers of a popup, side by side at the bottom of its panel. The second answer is
// the popup's "no": the back key presses it, and the popup opens on it when it is the safe
// choice (the popup asks to leave or to spend). Returns the first answer's button.
Button* AddAnswers(Engine& engine, UI_GAME* screen, GameObject* popup, std::string prefix,
                   std::string yesAction, std::string yesCaption, std::function<void()> yes,
                   std::string noAction, std::string noCaption, std::function<void()> no,
                   std::string yesPicture = "Art/button_primary", bool noIsSafe = true) {
  auto* panel = PanelOf(popup);
  const float y = -panel->height / 2.0f + 80.0f;
  Button* first = AddButton(engine, screen, panel, prefix + "/" + yesAction, yesAction,
                            {std::move(yesPicture), std::move(yesCaption)}, -135.0f, y, 240.0f,
                            88.0f, std::move(yes));
  Button* second = AddButton(engine, screen, panel, prefix + "/" + noAction, noAction,
                             {"Art/button_secondary", std::move(noCaption)}, 135.0f, y, 240.0f,
                             88.0f, std::move(no));
  second->safeChoice = noIsSafe;
  screen->_backKeyButtons.push_back({popup, second});
  return first;
}

// One answer, centred; it is also what the back key presses.
void AddSingleAnswer(Engine& engine, UI_GAME* screen, GameObject* popup, std::string prefix,
                     std::string action, std::string caption, std::function<void()> onPress) {
  auto* panel = PanelOf(popup);
  Button* button = AddButton(engine, screen, panel, prefix + "/" + action, action,
                             {"Art/button_primary", std::move(caption)}, 0.0f,
                             -panel->height / 2.0f + 80.0f, 280.0f, 88.0f, std::move(onPress));
  button->safeChoice = true;
  screen->_backKeyButtons.push_back({popup, button});
}

platform::Prefab LetterBoxTemplate(bool hint) {
  return [hint](Engine& engine, GameObject* parent) {
    const std::string name = hint ? "hintBox" : "answerBox";
    auto* box = MakeObject(engine, name, parent, 0.0f, 0.0f, kBoxWidth, kBoxHeight);
    auto* image = AddImage(box, hint ? "Art/box_hint" : "Art/box_answer", kWhite, 12.0f);
    auto* input = box->AddComponent<InputTextClass>();
    if (!hint) {
      input->_focusRing =
          platform::kit::MakeImage(engine, name + "/focus", box, "Art/box_focus", 0.0f, 0.0f,
                                   kBoxWidth + 12.0f, kBoxHeight + 12.0f);
    }
    auto* letter = MakeLabel(engine, name + "/letter", box, "", 0.0f, 0.0f, kBoxWidth - 8.0f,
                             kBoxHeight - 12.0f, {56.0f, kInk, true});
    letter->followsTextSize = false;  // the boxes keep their size, and so do their letters
    if (hint) {
      // A given letter is locked in: gold, with a padlock in its corner.
      input->_lock =
          platform::kit::MakeImage(engine, name + "/lock", box, "Art/icon_lock",
                                   kBoxWidth / 2.0f - 8.0f, kBoxHeight / 2.0f - 8.0f, 30.0f, 30.0f);
    }
    input->_tText = letter;
    input->_answerBox = image;
    input->_isHint = hint;
    return box;
  };
}

// Returns the back button (the way to the chapters in random play).
GameObject* BuildHeader(Engine& engine, UI_GAME* screen, GameObject* root) {
  auto* header = MakeObject(engine, "_contentHeaders", root, 0.0f, 590.0f, kCanvasWidth, 100.0f);
  AddImage(header, "Art/header_bar");
  platform::AnchorTop(header);
  screen->_contentHeaders = header;
  // The way to the chapters (random play) or the stages (stage play), said in words: an arrow
  // alone read as "leave".
  auto* back = AddButton(engine, screen, header, "button/ButtonBackToStageMenu",
                         "ButtonBackToStageMenu", {"Art/button_secondary", ""}, -282.0f, 0.0f,
                         136.0f, kSmallestButton, [screen] { screen->ButtonBackToStageMenu(); });
  AddImage(MakeObject(engine, "button/ButtonBackToStageMenu/icon", back->gameObject(), -42.0f, 0.0f,
                      40.0f, 40.0f),
           "Art/icon_back");
  screen->_tBackCaption =
      MakeLabel(engine, "button/ButtonBackToStageMenu/caption", back->gameObject(), "LEVEL", 22.0f,
                0.0f, 92.0f, 56.0f, {24.0f, kWhite, true});
  screen->_tstage = MakeLabel(engine, "_tstage", header, "RANDOM MODE", -98.0f, 15.0f, 226.0f,
                              38.0f, {24.0f, kWhite, true});
  // Where a random riddle comes from ("dari LEVEL 4"), or the theme of the stage's chapter.
  screen->_tSource = MakeLabel(engine, "_tSource", header, "", -98.0f, -21.0f, 226.0f, 32.0f,
                               {24.0f, {1.0f, 0.93f, 0.70f, 1.0f}, false});
  // Hints and coins side by side; each counter pops when something arrives.
  auto* counter = MakeObject(engine, "_hintAnimation", header, 80.0f, 0.0f, 130.0f, 60.0f);
  screen->_hintAnimation = counter->AddComponent<platform::Animator>();
  AddImage(MakeObject(engine, "hintCounter/icon", counter, -38.0f, 0.0f, 48.0f, 48.0f),
           "Art/icon_hint");
  screen->_tHint = MakeLabel(engine, "_tHint", counter, "0", 28.0f, 0.0f, 80.0f, 56.0f,
                             {32.0f, kWhite, true, TextAlign::Left});
  auto* coins = MakeObject(engine, "_coinAnimation", header, 212.0f, 0.0f, 130.0f, 60.0f);
  screen->_coinAnimation = coins->AddComponent<platform::Animator>();
  AddImage(MakeObject(engine, "coinCounter/icon", coins, -38.0f, 0.0f, 44.0f, 44.0f),
           "Art/icon_coin");
  screen->_tCoin = MakeLabel(engine, "_tCoin", coins, "0", 28.0f, 0.0f, 80.0f, 56.0f,
                             {32.0f, kWhite, true, TextAlign::Left});
  // The back key's button while no popup shows: it asks before the game closes.
  screen->_backKeyScreenButton = AddButton(
      engine, screen, header, "button/ShowExitDialog", "ShowExitDialog", {"Art/icon_close", ""},
      308.0f, 0.0f, kSmallestButton, kSmallestButton, [screen] { screen->ShowExitDialog(); });
  return back->gameObject();
}

void BuildQuestion(Engine& engine, UI_GAME* screen, GameObject* root) {
  auto* box = MakeObject(engine, "questionBox", root, 0.0f, 405.0f, 660.0f, 240.0f);
  AddImage(box, "Art/popup_panel", kWhite, 24.0f);
  screen->_tPertanyaan =
      MakeLabel(engine, "_tPertanyaan", box, "", 0.0f, 30.0f, 620.0f, 150.0f, {36.0f, kInk, true});
  // Kept clear of the box's dashed border on the right.
  screen->_tPengirim = MakeLabel(engine, "_tPengirim", box, "", 100.0f, -95.0f, 340.0f, 36.0f,
                                 {24.0f, kMutedInk, false, TextAlign::Right});
  // Left of the sender, on the box's lower edge: asking a friend is about this question.
  auto* ask = AddButton(engine, screen, box, "button/AskFriend", "AskFriend",
                        {"Art/button_secondary", "Tanya teman", 26.0f}, -190.0f, -81.0f, 230.0f,
                        kSmallestButton - 2.0f, [screen] { screen->AskFriend(); });
  screen->_askFriendButton = ask->gameObject();
}

void BuildMascot(Engine& engine, UI_GAME* screen, GameObject* root) {
  // One animator plays the mascot's states and its idle actions; the skeleton is drawn from it.
  auto* mascot = MakeObject(engine, "_dorimbaSpine", root, -235.0f, 175.0f, 200.0f, 230.0f);
  screen->_dorimbaSpine = mascot->AddComponent<platform::SkeletonAnimation>();
  screen->_dorimbaSpine->SetRig(::mascot::Rig());
  screen->_dorimbaAnim = mascot->AddComponent<platform::Animator>();
}

// Returns the button that buys a letter.
GameObject* BuildToolButtons(Engine& engine, UI_GAME* screen, GameObject* root) {
  auto* buttons = MakeObject(engine, "_buttons", root, 0.0f, kToolsCentreY, 460.0f, 140.0f);
  screen->_buttons = buttons;
  auto* buyLetter = AddToolButton(engine, screen, buttons, "button/ShowDialogUseCoinForHint",
                                  "ShowDialogUseCoinForHint", "Art/icon_hint", "Beli\nhuruf",
                                  -40.0f, 0.0f, [screen] { screen->ShowDialogUseCoinForHint(); });
  auto* video =
      AddToolButton(engine, screen, buttons, "_videoAnim", "ShowDialogAds", "Art/icon_video",
                    "Huruf\ngratis", 75.0f, 0.0f, [screen] { screen->ShowDialogAds(); });
  screen->_videoAnim = video->gameObject()->AddComponent<platform::Animator>();
  AddToolButton(engine, screen, buttons, "button/ShowSendTebakan", "ShowSendTebakan",
                "Art/icon_send", "Buat\ntebakan", 190.0f, 0.0f,
                [screen] { screen->ShowSendTebakan(); });
  auto* skip = AddToolButton(engine, screen, buttons, "_buttonSkip", "ButtonSkip", "Art/icon_skip",
                             "Lewati", 300.0f, 0.0f, [screen] { screen->ButtonSkip(); });
  screen->_buttonSkip = skip->gameObject();

  // Over the tool buttons it speaks of, clear of the mascot's head beside them.
  auto* notice = MakeObject(engine, "_videoHintHabisText", root, 120.0f, 262.0f, 480.0f, 44.0f);
  AddImage(notice, "", {0.16f, 0.13f, 0.24f, 0.85f}, 20.0f);
  MakeLabel(engine, "_videoHintHabisText/label", notice, "Belum ada video. Coba nanti, ya!", 0.0f,
            0.0f, 464.0f, 40.0f, {24.0f, kWhite, true});
  notice->AddComponent<VideoHintHabisText>();
  screen->_videoHintHabisText = notice;
  return buyLetter->gameObject();
}

void BuildAnswerRows(Engine& engine, UI_GAME* screen, GameObject* root) {
  // Both rows share one parent, which the screen sizes to each answer, so a given letter
  // stands in its own box: the hint row is drawn over the answer row at the same positions.
  auto* rows = MakeObject(engine, "_answerRows", root, 0.0f, UI_GAME::kRowsCentreY, 0.0f, 0.0f);
  screen->_answerRows = rows;
  // A wrong answer shakes both rows.
  auto* shake = MakeObject(engine, "_animWrong", rows, 0.0f, 0.0f, 0.0f, 0.0f);
  screen->_animWrong = shake->AddComponent<platform::Animator>();
  screen->_inputContainer = MakeObject(engine, "_inputContainer", shake, 0.0f, 0.0f, 0.0f, 0.0f);
  screen->_inputContainerHint =
      MakeObject(engine, "_inputContainerHint", shake, 0.0f, 0.0f, 0.0f, 0.0f);
  screen->_inputTextTemplate = LetterBoxTemplate(false);
  screen->_inputTextHintTemplate = LetterBoxTemplate(true);
  screen->_tAnswer = MakeLabel(engine, "_tAnswer", root, "", 0.0f, -206.0f, 620.0f, 32.0f,
                               {26.0f, kMutedInk, true});
}

// One key: its cell takes the press, its face is what the player sees.
Button* AddKey(Engine& engine, UI_GAME* screen, GameObject* keyboard, const std::string& name,
               std::string action, std::string picture, std::string letter, float x, float y,
               float cellWidth, float faceWidth, std::function<void()> onPress) {
  auto* cell = MakeObject(engine, name, keyboard, x, y, cellWidth, kKeyRowStep);
  auto* button = cell->AddComponent<Button>();
  button->action = std::move(action);
  button->onClick.Add(screen, std::move(onPress));
  button->focusable = false;  // the physical keys type; Tab does not walk through 26 letters
  auto* face = MakeObject(engine, name + "/face", cell, 0.0f, 0.0f, faceWidth, kKeyFaceHeight);
  AddImage(face, std::move(picture));
  if (!letter.empty()) {
    auto* label = MakeLabel(engine, name + "/label", face, std::move(letter), 0.0f, 0.0f,
                            faceWidth - 16.0f, kKeyFaceHeight - 12.0f, {38.0f, kInk, true});
    label->followsTextSize = false;  // the keys keep their size, and so do their letters
  }
  return button;
}

void BuildKeyboard(Engine& engine, UI_GAME* screen, GameObject* root) {
  auto* keyboard =
      MakeObject(engine, "keyboard", root, 0.0f, -365.0f, kCanvasWidth, 3.0f * kKeyRowStep);
  screen->_keyboard = keyboard;
  constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  for (int row = 0; row < 3; ++row) {
    const std::string_view letters = kRows[row];
    const float y = kKeyRowStep * (1.0f - static_cast<float>(row));
    // The last row leaves room for the delete key on its right.
    const float first =
        row == 2 ? -280.0f : -(static_cast<float>(letters.size()) - 1.0f) * kKeyStep / 2.0f;
    for (std::size_t column = 0; column < letters.size(); ++column) {
      const std::string letter(1, letters[column]);
      AddKey(engine, screen, keyboard, "key/" + letter, "KeyDown", "Art/key", letter,
             first + kKeyStep * static_cast<float>(column), y, kKeyStep, kKeyWidth,
             [screen, letter] { screen->KeyDown(letter); });
    }
  }
  // The delete key's cell reaches from the M's cell to the keyboard's right end.
  const float left = -280.0f + kKeyStep * 6.5f;
  const float right = 350.0f;
  AddKey(engine, screen, keyboard, "key/delete", "KeyDownDelete", "Art/key_delete", "",
         (left + right) / 2.0f, -kKeyRowStep, right - left, 130.0f,
         [screen] { screen->KeyDownDelete(); });  // Backspace
}

void BuildExplanation(Engine& engine, UI_GAME* screen, GameObject* root) {
  // A solved riddle takes every touch below the header until the player continues: buying a
  // letter or skipping now would spend hints or pass over the next riddle unseen. The layer
  // itself is clear, so the solved rows and the cheering mascot stay in sight.
  auto* layer = MakeObject(engine, "_keteranganBox", root, 0.0f, 0.0f, kCanvasWidth, kCanvasHeight);
  layer->blocksInputBelow = true;
  platform::FillHeight(layer);
  // The tool buttons fade under it, so they do not look pressable; it reaches below their
  // two-line captions, also while the video button pulses.
  AddImage(MakeObject(engine, "_keteranganBox/shade", layer, kToolsCentreX - 2.5f,
                      kToolsCentreY - 37.0f, 465.0f, 184.0f),
           "", {1.0f, 0.96f, 0.88f, 0.7f}, 20.0f);
  // In the keyboard's place (the keyboard hides), between the rows and the banner.
  auto* box = MakeObject(engine, "_keteranganBox/panel", layer, 0.0f, UI_GAME::kExplanationCentreY,
                         704.0f, UI_GAME::kExplanationHeight);
  AddImage(box, "Art/explanation_box", kWhite, 28.0f);
  const float top = UI_GAME::kExplanationHeight / 2.0f;
  // Narrow enough to leave the upper right corner to the report flag.
  MakeLabel(engine, "_keteranganBox/title", box, "Benar! Hebat!", 0.0f, top - 54.0f, 400.0f, 50.0f,
            {38.0f, {0.13f, 0.55f, 0.25f, 1.0f}, true});
  screen->_tKeterangan =
      MakeLabel(engine, "_tKeterangan", box, "", 0.0f, UI_GAME::kExplanationTextY, 640.0f,
                UI_GAME::kExplanationTextHeight, {26.0f, kInk});
  // A new player's first random solves: what a stage pays, between the explanation and Lanjut.
  screen->_tStageTip = MakeLabel(engine, "_tStageTip", box, "", 0.0f, -40.0f, 640.0f, 40.0f,
                                 {24.0f, {0.08f, 0.50f, 0.41f, 1.0f}, true});
  screen->_tStageTip->gameObject()->SetActive(false);
  screen->_buttonLanjut =
      AddButton(engine, screen, box, "button/ButtonLanjutaja", "ButtonLanjutaja",
                {"Art/button_primary", "Lanjut"}, 150.0f, -top + 56.0f, 260.0f, 80.0f,
                [screen] { screen->ButtonLanjutaja(); });
  auto* share = AddButton(engine, screen, box, "button/ShareResult", "ShareResult",
                          {"Art/button_secondary", "Bagikan"}, -150.0f, -top + 56.0f, 260.0f, 80.0f,
                          [screen] { screen->ShareResult(); });
  screen->_shareResultButton = share->gameObject();
  layer->SetActive(false);
  screen->_keteranganBox = layer;
}

PuzzleNotice* AddNotice(Engine& engine, GameObject* parent, std::string name, float x, float y,
                        float width, float height) {
  auto* notice = MakeObject(engine, name, parent, x, y, width, height);
  AddImage(notice, "", {0.16f, 0.13f, 0.24f, 0.9f}, height / 2.0f);
  auto* component = notice->AddComponent<PuzzleNotice>();
  component->_label = MakeLabel(engine, name + "/label", notice, "", 0.0f, 0.0f, width - 28.0f,
                                height - 8.0f, {26.0f, kWhite, true});
  notice->SetActive(false);
  return component;
}

void BuildNotices(Engine& engine, UI_GAME* screen, GameObject* root) {
  // Under the rows, over the entered text, clear of the keyboard.
  screen->_wrongNotice = AddNotice(engine, root, "_wrongNotice", 0.0f, -205.0f, 420.0f, 44.0f);
  // Over the faded tool buttons of a solved riddle.
  screen->_rewardNotice =
      AddNotice(engine, root, "_rewardNotice", kToolsCentreX - 10.0f, 232.0f, 470.0f, 76.0f);
  // "Disalin" after a share went to the clipboard: over the question box's lower part, near
  // "Tanya teman", clear of the "no video" notice under the box.
  screen->_shareNotice = AddNotice(engine, root, "_shareNotice", 0.0f, 330.0f, 300.0f, 52.0f);
  // Gains and costs fly over everything but the popups.
  screen->_flights = MakeObject(engine, "_flights", root, 0.0f, 0.0f);
}

// The first start's guide: a card over the screen and a ring around what it speaks of. Over
// the riddle and the solved panel, under the popups.
void BuildGuide(Engine& engine, UI_GAME* screen, GameObject* root, GameObject* keyboard,
                GameObject* buyLetter, GameObject* chapters) {
  auto* holder = MakeObject(engine, "guide", root, 0.0f, 0.0f);
  auto* guide = holder->AddComponent<PuzzleGuide>();
  constexpr Color kRing{0.98f, 0.75f, 0.02f, 1.0f};
  for (std::size_t bar = 0; bar < guide->_ringBars.size(); ++bar) {
    guide->_ringBars[bar] =
        platform::kit::MakeImage(engine, "guide/ring/" + std::to_string(bar), holder, "", 0.0f,
                                 0.0f, 0.0f, 0.0f, kRing, 3.0f)
            ->gameObject();
  }
  auto* card = MakeObject(engine, "guide/card", holder, 0.0f, 0.0f, 660.0f, 290.0f);
  AddImage(card, "Art/popup_panel", kWhite, 28.0f);
  guide->_card = card;
  guide->_title =
      MakeLabel(engine, "guide/title", card, "", 0.0f, 100.0f, 600.0f, 50.0f, {34.0f, kInk, true});
  guide->_text =
      MakeLabel(engine, "guide/text", card, "", 0.0f, 20.0f, 610.0f, 120.0f, {26.0f, kInk});
  guide->_count = MakeLabel(engine, "guide/count", card, "", -268.0f, -94.0f, 80.0f, 44.0f,
                            {26.0f, kMutedInk, true});
  guide->_skip = AddButton(engine, screen, card, "guide/Skip", "GuideSkip",
                           {"Art/button_secondary", "Sudah tahu", 28.0f}, -50.0f, -94.0f, 230.0f,
                           kSmallestButton, [guide] { guide->Skip(); });
  auto* next = AddButton(engine, screen, card, "guide/Next", "GuideNext",
                         {"Art/button_primary", "Lanjut", 28.0f}, 190.0f, -94.0f, 230.0f,
                         kSmallestButton, [guide] { guide->Next(); });
  guide->_next = next;
  guide->_nextCaption = next->gameObject()->Children().back()->GetComponent<Label>();
  // Over the question, where it covers no button: the keys, the letter button and the way to
  // the chapters stay pressable while it speaks of them.
  guide->_targets = {keyboard, buyLetter, chapters};
  guide->_cardY = {400.0f, 400.0f, 400.0f};
  screen->_guide = guide;
  // The back key skips the guide, as its "Sudah tahu" does.
  screen->_backKeyButtons.push_back({holder, guide->_skip});
}

void BuildPopups(Engine& engine, UI_GAME* screen, GameObject* root,
                 std::vector<Button*>& storeLinks) {
  auto* ads =
      AddPopup(engine, root, "_ShowAdsPopUp", "Tonton video singkat dan dapatkan 1 huruf gratis!");
  AddAnswers(
      engine, screen, ads, "ads", "RequestHint", "Tonton", [screen] { screen->RequestHint(); },
      "HideDialogAds", "Nanti saja", [screen] { screen->HideDialogAds(); });
  screen->_ShowAdsPopUp = ads;

  auto* useCoin = AddPopup(engine, root, "_ShowUseCoinPopUp", "Beli 1 huruf seharga 5 bantuan?");
  screen->_tJumlahHint = MakeLabel(engine, "_tJumlahHint", PanelOf(useCoin), "Bantuan : 0", 0.0f,
                                   0.0f, 400.0f, 50.0f, {30.0f, kMutedInk, true});
  AddAnswers(
      engine, screen, useCoin, "useCoin", "UseCoinForHint", "Ya, beli",
      [screen] { screen->UseCoinForHint(); }, "HideDialogUseCoinForHint", "Nanti saja",
      [screen] { screen->HideDialogUseCoinForHint(); });
  screen->_ShowUseCoinPopUp = useCoin;

  auto* unavailable = AddPopup(engine, root, "_ShowAdsUnavailablePopUp",
                               "Maaf, videonya belum tersedia. Coba lagi sebentar lagi, ya!");
  AddSingleAnswer(engine, screen, unavailable, "adsUnavailable", "HideDialogAds", "Oke",
                  [screen] { screen->HideDialogAds(); });
  screen->_ShowAdsUnavailablePopUp = unavailable;

  auto* insufficient =
      AddPopup(engine, root, "_ShowInsufficientCoin",
               "Bantuanmu kurang dari 5. Tonton video dan dapatkan 10 bantuan, yuk!");
  AddAnswers(
      engine, screen, insufficient, "insufficient", "ShowCoinRewardedAd", "Tonton video",
      [screen] { screen->ShowCoinRewardedAd(); }, "HideDialogUseCoinForHint", "Tutup",
      [screen] { screen->HideDialogUseCoinForHint(); });
  screen->_ShowInsufficientCoin = insufficient;

  auto* exit = AddPopup(engine, root, "_ShowExitInGamePopUp",
                        "Yakin mau keluar dari Dorimba? Tenang, tebakanmu tetap tersimpan.");
  AddAnswers(
      engine, screen, exit, "exit", "KeluarGame", "Ya, keluar", [screen] { screen->KeluarGame(); },
      "HideExitDialog", "Batal", [screen] { screen->HideExitDialog(); }, "Art/button_danger");
  screen->_ShowExitInGamePopUp = exit;

  auto* review = AddPopup(engine, root, "_ShowReview",
                          "Wah, kamu jago menebak! Suka main Dorimba? Beri kami nilai, ya!");
  // The rate answer opens the store page (wired by the support links); here it only closes.
  storeLinks.push_back(AddAnswers(
      engine, screen, review, "review", "OnRateUs", "Beri nilai",
      [review] { review->SetActive(false); }, "HideReview", "Nanti saja",
      [screen] { screen->HideReview(); }));
  screen->_ShowReview = review;

  auto* send =
      MakeObject(engine, "_ShowKirimTebakan", root, 0.0f, 0.0f, kCanvasWidth, kCanvasHeight);
  send->blocksInputBelow = true;
  platform::FillHeight(send);
  AddImage(send, "", kDim);
  BuildKirimTebakanDialog(engine, send);
  screen->_backKeyButtons.push_back(
      {send, AddButton(engine, screen, send, "kirim/HideKirimTebakan", "HideKirimTebakan",
                       {"Art/icon_close", ""}, 272.0f, 472.0f, kSmallestButton, kSmallestButton,
                       [screen] { screen->HideKirimTebakan(); })});
  send->SetActive(false);
  screen->_ShowKirimTebakan = send;
}

void BuildScenePanels(Engine& engine, UI_GAME* screen, GameObject* root,
                      std::vector<Button*>& storeLinks) {
  auto* rate = AddPopup(engine, root, "_goRateUs",
                        "Suka main Dorimba? Beri kami bintang lima di toko aplikasi, ya!");
  // Wired by the support links, which are handed it.
  storeLinks.push_back(AddAnswers(engine, screen, rate, "rate", "OnRateUs", "Beri nilai", nullptr,
                                  "ButtonBackToStageMenu", "Nanti saja",
                                  [screen] { screen->ButtonBackToStageMenu(); }));
  screen->_goRateUs = rate;

  auto* exitGame = AddPopup(engine, root, "_goExitGame",
                            "Terima kasih sudah bermain Dorimba! Sampai jumpa lagi, ya.");
  AddAnswers(
      engine, screen, exitGame, "exitGame", "ExitGame", "Keluar", [screen] { screen->ExitGame(); },
      "ButtonBackToStageMenu", "Kembali", [screen] { screen->ButtonBackToStageMenu(); },
      "Art/button_danger");
  screen->_goExitGame = exitGame;
}

// On a screen taller than 9 : 16 the header stays at the top and the keyboard at the bottom;
// the room between goes to the question, the keys and the rows (GeometryFor says how much).
void FollowTheCanvas(Engine& engine, UI_GAME* screen, GameObject* root) {
  struct Placed {
    GameObject* object;
    float baseY;
  };
  auto placed = [&engine](std::string_view id) -> Placed {
    GameObject* object = engine.FindById(id);
    return {object, object != nullptr ? object->localPosition.y : 0.0f};
  };
  // Whatever stands in the mascot's row moves with it.
  std::vector<Placed> toolsRow = {placed("_dorimbaSpine"), placed("_buttons"),
                                  placed("_videoHintHabisText"), placed("_keteranganBox/shade"),
                                  placed("_rewardNotice")};
  std::vector<Placed> overKeyboard = {placed("_tAnswer"), placed("_wrongNotice")};
  GameObject* question = engine.FindById("questionBox");
  GameObject* keyboard = screen->_keyboard;
  GameObject* explanation = engine.FindById("_keteranganBox/panel");
  const PuzzleGeometry base = GeometryFor(0.0f);
  const auto guideCardY =
      screen->_guide != nullptr ? screen->_guide->_cardY : decltype(PuzzleGuide::_cardY){};
  root->AddComponent<platform::CanvasRelayout>()->Set([=](float height) {
    const PuzzleGeometry at = GeometryFor(height - platform::canvas::kBaseHeight);
    // The guide's card stays over the question, under the header.
    if (PuzzleGuide* guide = screen->_guide) {
      for (std::size_t step = 0; step < guideCardY.size(); ++step) {
        guide->_cardY[step] = guideCardY[step] + (at.headerY - base.headerY);
      }
      if (guide->Showing() && guide->_card != nullptr) {
        guide->_card->localPosition.y = guide->_cardY[static_cast<std::size_t>(guide->Step())];
      }
    }
    if (question != nullptr) {
      question->localPosition.y = at.questionY;
      question->height = at.questionHeight;
      const float grown = at.questionHeight - base.questionHeight;
      if (screen->_tPengirim != nullptr)
        screen->_tPengirim->gameObject()->localPosition.y = -95.0f - grown * 0.5f;
      if (screen->_askFriendButton != nullptr)
        screen->_askFriendButton->localPosition.y = -81.0f - grown * 0.5f;
      screen->FitQuestion();  // the question takes the grown box
    }
    for (const Placed& part : toolsRow) {
      if (part.object != nullptr) part.object->localPosition.y = part.baseY + at.toolsShift;
    }
    for (const Placed& part : overKeyboard) {
      if (part.object != nullptr)
        part.object->localPosition.y = part.baseY + (at.entryY - base.entryY);
    }
    if (keyboard != nullptr) {
      keyboard->localPosition.y = at.keyboardY;
      keyboard->height = 3.0f * at.keyRowStep;
      for (const auto& key : keyboard->Children()) {
        // Rows at +1, 0 and -1 steps from the keyboard's centre.
        const float row = std::round(key->localPosition.y / std::max(key->height, 1.0f));
        key->localPosition.y = row * at.keyRowStep;
        key->height = at.keyRowStep;
        for (const auto& face : key->Children()) {
          face->height = at.keyHeight;
          for (const auto& label : face->Children()) label->height = at.keyHeight - 12.0f;
        }
      }
    }
    if (explanation != nullptr) {
      // What stands near the panel's top or bottom edge (the title, "Lanjut", whatever other
      // screens add there) keeps to that edge; the explanation in the middle grows.
      const float delta = (at.explanationHeight - explanation->height) * 0.5f;
      for (const auto& child : explanation->Children()) {
        if (child->localPosition.y > explanation->height * 0.25f) child->localPosition.y += delta;
        if (child->localPosition.y < -explanation->height * 0.25f) child->localPosition.y -= delta;
      }
      explanation->localPosition.y = at.explanationY;
      explanation->height = at.explanationHeight;
      const float grown = (at.explanationHeight - base.explanationHeight) * 0.5f;
      if (screen->_tKeterangan != nullptr)
        screen->_tKeterangan->gameObject()->height = 150.0f + grown * 2.0f;
    }
    screen->_rowsCentreY = at.rowsCentreY;
    screen->_rowsHeight = at.rowsHeight;
    screen->_maxBoxWidth = at.maxBoxWidth;
    screen->PlaceAnswerRows();
  });
}

// Physical keys play like the on-screen ones: a letter presses its key, Backspace the delete
// key, Return the continue button of a solved riddle.
void BindPhysicalKeys(Engine& engine) {
  platform::KeyRouter& keys = engine.Keys();
  for (int letter = static_cast<int>(platform::Key::A);
       letter <= static_cast<int>(platform::Key::Z); ++letter) {
    const auto key = static_cast<platform::Key>(letter);
    keys.Bind(key, platform::KeyRouter::ButtonWithId("key/" +
                                                     std::string(platform::Input::KeyName(key))));
  }
  keys.Bind(platform::Key::Backspace, platform::KeyRouter::ButtonWithId("key/delete"));
  keys.Bind(platform::Key::Return, platform::KeyRouter::ButtonFor("ButtonLanjutaja"));
}
}  // namespace

void BuildPuzzleScreen(Engine& engine, GameSceneHandles& handles) {
  GameClips::Register();
  auto* root =
      MakeObject(engine, "UI_GAME", handles.canvas, 0.0f, 0.0f, kCanvasWidth, kCanvasHeight);
  platform::FillHeight(root);
  auto* screen = root->AddComponent<UI_GAME>();
  auto* background =
      MakeObject(engine, "background", root, 0.0f, 0.0f, kCanvasWidth, kCanvasHeight);
  AddImage(background, "Art/bg_game");
  platform::FillHeight(background);
  BuildQuestion(engine, screen, root);
  BuildMascot(engine, screen, root);
  GameObject* buyLetter = BuildToolButtons(engine, screen, root);
  BuildAnswerRows(engine, screen, root);
  BuildKeyboard(engine, screen, root);
  BuildExplanation(engine, screen, root);
  // Over the solved layer, so back and exit stay pressable; under the popups.
  GameObject* chapters = BuildHeader(engine, screen, root);
  BuildNotices(engine, screen, root);
  BuildGuide(engine, screen, root, screen->_keyboard, buyLetter, chapters);
  BuildPopups(engine, screen, root, handles.storeLinkAnswers);
  BuildScenePanels(engine, screen, root, handles.storeLinkAnswers);
  BindPhysicalKeys(engine);
  FollowTheCanvas(engine, screen, root);
  handles.puzzleScreen = root;
  handles.solvedPanel = engine.FindById("_keteranganBox/panel");
  handles.shownPuzzle = [screen] { return screen->_shownPuzzle; };
}
