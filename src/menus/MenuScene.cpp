#include "menus/MenuScene.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/GameContentManager.h"
#include "core/AndroidBackButtonHandler.h"
#include "core/GameController.h"
#include "menus/DailyButton.h"
#include "menus/InstallPrompt.h"
#include "menus/LevelClass.h"
#include "menus/MiscManager.h"
#include "menus/PurchasePrompt.h"
#include "menus/ScreenPanels.h"
#include "menus/SetCameraBounds.h"
#include "menus/SettingsPopup.h"
#include "menus/SoundToggle.h"
#include "menus/StageButton.h"
#include "menus/StatsPopup.h"
#include "menus/TransferPopup.h"
#include "menus/UIChapterSelect.h"
#include "menus/UIGameManager.h"
#include "menus/Utillity.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ObjectRef.h"
#include "platform/SceneKit.h"
#include "platform/Screen.h"
#include "platform/Sound.h"
#include "platform/Tween.h"
#include "platform/Version.h"
#include "platform/Widgets.h"
#include "play/UI_GAME.h"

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
using platform::kit::MakeImage;
using platform::kit::MakeObject;

// The offsets in ChapterButtonTemplate are measured for 320 by 170: the bottom row sits at -52, so
// its 54 high lock icon ends at -79, just inside the lower edge at -85.
constexpr float kChapterWidth = 320.0f;
constexpr float kChapterHeight = 170.0f;
constexpr float kStageSize = 124.0f;
// The stage picture sits in a frame that keeps it, at twice its size and at any of its random
// offsets (±100 units before the frame's scale), inside the area of the tile's face that the
// number (on the bottom edge) and the star (on the top right corner) leave free: 72 x 72
// centred 3 below the tile's centre.
constexpr float kStagePictureFrameScale = 0.09f;
// At the frame's scale of 0.09 a side of 300 shows as 27. Doubled it is 54, or 27 to each side of
// its centre, and an offset of 100 adds 9, so the picture reaches 36 at most: half of the 72 by 72
// area.
constexpr float kStagePictureSide = 300.0f;
// Around -3 the area spans -39 to 33. The badge's top edge is at -54 + 15 = -39 and the star's
// lower edge at 50 - 17 = 33, so moving either of them means working this out again.
constexpr float kStagePictureCentreY = -3.0f;

constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
using platform::kit::kInk;
using platform::kit::MakeLabel;
constexpr Color kGold{1.0f, 0.84f, 0.25f, 1.0f};
constexpr Color kSunset{1.0f, 0.62f, 0.08f, 1.0f};
constexpr Color kBrown{0.45f, 0.22f, 0.06f, 1.0f};
constexpr Color kDeepTeal{0.07f, 0.33f, 0.33f, 1.0f};
constexpr Color kWarning{0.80f, 0.16f, 0.10f, 1.0f};
constexpr Color kDim{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Color kLockShade{0.10f, 0.08f, 0.20f, 0.58f};
constexpr Color kPill{0.0f, 0.0f, 0.0f, 0.32f};

using TextStyle = platform::kit::TextStyle;

// A button object named after the operation it calls, with its picture and an optional caption
// or icon.
Button* MakeButton(Engine& engine, const std::string& action, GameObject* parent,
                   std::string picture, float x, float y, float width, float height) {
  auto* object = MakeObject(engine, action, parent, x, y, width, height);
  AddImage(object, std::move(picture), kWhite, height / 4.0f);
  auto* button = object->AddComponent<Button>();
  button->action = action;
  return button;
}

void AddCaption(Engine& engine, Button* button, std::string text, float fontSize) {
  GameObject* object = button->gameObject();
  // Fitted to the button's current size, 12 in from each side and 8 from top and bottom: a 230 by
  // 100 button leaves 206 by 84 for the text.
  MakeLabel(engine, object->Name() + "/caption", object, std::move(text), 0.0f, 0.0f,
            object->width - 24.0f, object->height - 16.0f, {fontSize, kWhite, true});
}

void AddIcon(Engine& engine, Button* button, std::string picture) {
  GameObject* object = button->gameObject();
  // Sized by height alone: a 96 high button gets a 57.6 icon. The icon becomes the button's last
  // child, on which BuildTitle relies for the sound button.
  const float side = object->height * 0.6f;
  MakeImage(engine, object->Name() + "/icon", object, std::move(picture), 0.0f, 0.0f, side, side);
}

// A rounded dark pill with an icon and a counter label named after its field.
Label* MakeCounter(Engine& engine, const std::string& name, const std::string& fieldName,
                   GameObject* parent, std::string icon, float x, float y) {
  auto* pill = MakeObject(engine, name, parent, x, y, 190.0f, 72.0f);
  AddImage(pill, "", kPill, 36.0f);
  MakeImage(engine, name + "Icon", pill, std::move(icon), -58.0f, 0.0f, 56.0f, 56.0f);
  return MakeLabel(engine, fieldName, pill, "0", 26.0f, 0.0f, 118.0f, 60.0f, {36.0f, kWhite, true});
}

// Looks at the chapter selected by the last press, which LevelClass::OnButtonClick records whether
// or not that chapter is locked.
bool SelectedChapterUnlocked() { return IsChapterUnlocked(GameController::_chapterSelect); }

// One chapter button: caption, price tag, and a lock overlay while the chapter is locked. The
// price stays when the chapter opens; the solved count then stands beside it.
platform::Prefab ChapterButtonTemplate(UIGameManager* menu) {
  return [menu](Engine& engine, GameObject* grid) -> GameObject* {
    const std::string name = "chapter/" + std::to_string(grid->Children().size());
    auto* object = MakeObject(engine, name, grid, 0.0f, 0.0f, kChapterWidth, kChapterHeight);
    AddImage(object, "Art/chapter_button", kWhite, 28.0f);
    auto* level = object->AddComponent<LevelClass>();
    // The lock's shade lies under the words, which turn light on it (LevelClass::SetUp).
    auto* lock =
        MakeObject(engine, name + "/_lock", object, 0.0f, 0.0f, kChapterWidth, kChapterHeight);
    AddImage(lock, "", kLockShade, 28.0f);
    MakeImage(engine, name + "/lockIcon", lock, "Art/icon_lock", -92.0f, -52.0f, 54.0f, 54.0f);
    level->_label = MakeLabel(engine, name + "/_label", object, "LEVEL", 0.0f, 40.0f, 280.0f, 60.0f,
                              {46.0f, LevelClass::kCaptionOpen, true});
    // The theme sits between the caption and the bottom row (progress, or the lock and price).
    level->_themeLabel = MakeLabel(engine, name + "/theme", object, "", 0.0f, -8.0f, 300.0f, 34.0f,
                                   {28.0f, LevelClass::kThemeOpen, true});
    level->_themeLabel->gameObject()->SetActive(false);
    level->_progressLabel =
        MakeLabel(engine, name + "/progress", object, "", LevelClass::kProgressBesidePriceX, -52.0f,
                  LevelClass::kProgressBesidePriceWidth, 36.0f, {24.0f, kBrown});
    // On a dark tag of its own, readable over the light open button and the dark lock alike.
    auto* price = MakeObject(engine, name + "/price", object, 92.0f, -52.0f, 114.0f, 48.0f);
    AddImage(price, "", kPill, 24.0f);
    // The price kept clear of the tag's rounded end.
    MakeImage(engine, name + "/coinIcon", price, "Art/icon_coin", -36.0f, 0.0f, 36.0f, 36.0f);
    level->_labelCost = MakeLabel(engine, name + "/_labelCost", price, "0", 16.0f, 0.0f, 64.0f,
                                  44.0f, {32.0f, kGold, true, TextAlign::Left});
    level->_priceTag = price;
    level->_lock = lock;
    auto* button = object->AddComponent<Button>();
    button->action = "OnButtonClick";
    button->onClick.Add(level, [level, menu] {
      level->OnButtonClick();
      // A locked chapter's price is now pending: put the offer to the player.
      if (level->_unlocked != 1 && menu->_purchasePrompt != nullptr) menu->_purchasePrompt->Open();
    });
    return object;
  };
}

PurchasePrompt* BuildPurchasePrompt(Engine& engine, GameObject* title, UIGameManager* menu) {
  auto* root = MakeObject(engine, "purchasePrompt", title, 0.0f, 0.0f, kCanvasWidth, kCanvasHeight);
  root->blocksInputBelow = true;
  platform::FillHeight(root);
  AddImage(root, "", kDim);
  auto* prompt = root->AddComponent<PurchasePrompt>();
  auto* panel = MakeObject(engine, "purchasePrompt/panel", root, 0.0f, 0.0f, 600.0f, 580.0f);
  AddImage(panel, "Art/popup_panel", kWhite, 36.0f);
  MakeLabel(engine, "purchasePrompt/title", panel, "Level terkunci", 0.0f, 220.0f, 520.0f, 70.0f,
            {48.0f, kInk, true});
  MakeImage(engine, "purchasePrompt/lockIcon", panel, "Art/icon_lock", 0.0f, 128.0f, 84.0f, 84.0f);
  prompt->_offerText = MakeLabel(engine, "purchasePrompt/offer", panel, "", 0.0f, 10.0f, 520.0f,
                                 120.0f, {36.0f, kInk});
  prompt->_shortfallText =
      MakeLabel(engine, "purchasePrompt/shortfall", panel, PurchasePrompt::kShortfallText, 0.0f,
                -90.0f, 520.0f, 84.0f, {28.0f, kWarning, true});

  auto* buy = MakeButton(engine, "PurchaseChapter", panel, "Art/button_primary", -132.0f, -210.0f,
                         230.0f, 100.0f);
  AddCaption(engine, buy, "Beli", 42.0f);
  buy->onClick.Add(menu, [menu, prompt] {
    menu->PurchaseChapter();
    // The offer stays up only when nothing was bought.
    if (SelectedChapterUnlocked()) {
      menu->RefreshChapters();
      prompt->Close();
    } else {
      prompt->Refresh();
    }
  });
  prompt->_buyButton = buy;
  prompt->_buyImage = buy->gameObject()->GetComponent<Image>();

  auto* cancel = MakeButton(engine, "CancelPuchaseChapter", panel, "Art/button_secondary", 132.0f,
                            -210.0f, 230.0f, 100.0f);
  AddCaption(engine, cancel, "Batal", 42.0f);
  cancel->onClick.Add(menu, [menu, prompt] {
    menu->CancelPuchaseChapter();
    platform::Audio::Play("sfxCancel");
    prompt->Close();
  });
  cancel->safeChoice = true;  // the offer spends coins: it opens on "Batal"
  prompt->_cancelButton = cancel;
  root->SetActive(false);
  return prompt;
}

// The browser's offer to install the game, in the subtitle's place while the browser makes it.
void BuildInstallPrompt(Engine& engine, GameObject* title, GameObject* subtitle) {
  auto* holder = MakeObject(engine, "title/install", title, 0.0f, 352.0f);
  auto* prompt = holder->AddComponent<InstallPrompt>();
  auto* button =
      MakeButton(engine, "InstallApp", holder, "Art/button_secondary", 0.0f, 0.0f, 460.0f, 72.0f);
  AddCaption(engine, button, InstallPrompt::kCaption, 32.0f);
  button->onClick.Add(prompt, [prompt] { prompt->InstallApp(); });
  button->gameObject()->SetActive(false);
  prompt->_button = button->gameObject();
  prompt->_subtitle = subtitle;

  // Safari's way, told once: the Share icon as the browser draws it, then the menu entry.
  auto* hint = MakeButton(engine, "CloseInstallHint", holder, "Art/popup_panel", 0.0f, -14.0f,
                          600.0f, 86.0f);
  MakeImage(engine, "CloseInstallHint/share", hint->gameObject(), "Art/icon_share", -246.0f, 0.0f,
            56.0f, 56.0f);
  MakeLabel(engine, "CloseInstallHint/how", hint->gameObject(), InstallPrompt::kHintHow, 38.0f,
            18.0f, 470.0f, 34.0f, {26.0f, kBrown, false});
  MakeLabel(engine, "CloseInstallHint/caption", hint->gameObject(), InstallPrompt::kHintCaption,
            38.0f, -18.0f, 470.0f, 38.0f, {30.0f, kBrown, true});
  hint->onClick.Add(prompt, [prompt] { prompt->CloseInstallHint(); });
  hint->gameObject()->SetActive(false);
  prompt->_hint = hint->gameObject();
}

// One row of the settings popup: its name over a pair of choices.
SettingsPopup::Choice BuildChoiceRow(Engine& engine, GameObject* panel, const std::string& name,
                                     std::string title, float y, std::string firstAction,
                                     std::string firstCaption, std::string secondAction,
                                     std::string secondCaption) {
  MakeLabel(engine, "settings/" + name + "/title", panel, std::move(title), 0.0f, y, 520.0f, 56.0f,
            {36.0f, kInk, true});
  SettingsPopup::Choice choice;
  choice.first = MakeButton(engine, firstAction, panel, "Art/button_primary", -132.0f, y - 78.0f,
                            240.0f, 88.0f);
  AddCaption(engine, choice.first, std::move(firstCaption), 38.0f);
  choice.second = MakeButton(engine, secondAction, panel, "Art/button_primary", 132.0f, y - 78.0f,
                             240.0f, 88.0f);
  AddCaption(engine, choice.second, std::move(secondCaption), 38.0f);
  return choice;
}

SettingsPopup* BuildSettingsPopup(Engine& engine, GameObject* title) {
  auto* root = MakeObject(engine, "settingsPopup", title, 0.0f, 0.0f, kCanvasWidth, kCanvasHeight);
  root->blocksInputBelow = true;
  platform::FillHeight(root);
  AddImage(root, "", kDim);
  auto* popup = root->AddComponent<SettingsPopup>();
  auto* panel = MakeObject(engine, "settings/panel", root, 0.0f, 0.0f, 620.0f, 1040.0f);
  AddImage(panel, "Art/popup_panel", kWhite, 36.0f);
  MakeLabel(engine, "settings/title", panel, "Pengaturan", 0.0f, 336.0f, 520.0f, 80.0f,
            {52.0f, kInk, true});

  popup->_sound = BuildChoiceRow(engine, panel, "sound", "Suara", 238.0f, "SoundOn", "Nyala",
                                 "SoundOff", "Mati");
  popup->_textSize = BuildChoiceRow(engine, panel, "textSize", "Ukuran teks", 58.0f,
                                    "TextSizeNormal", "Normal", "TextSizeBesar", "Besar");
  popup->_motion = BuildChoiceRow(engine, panel, "motion", "Gerakan", -122.0f, "MotionNormal",
                                  "Normal", "MotionKurangi", "Kurangi");
  popup->_sound.first->onClick.Add(popup, [popup] { popup->ChooseSound(true); });
  popup->_sound.second->onClick.Add(popup, [popup] { popup->ChooseSound(false); });
  popup->_textSize.first->onClick.Add(popup, [popup] { popup->ChooseTextSize(false); });
  popup->_textSize.second->onClick.Add(popup, [popup] { popup->ChooseTextSize(true); });
  popup->_motion.first->onClick.Add(popup, [popup] { popup->ChooseMotion(false); });
  popup->_motion.second->onClick.Add(popup, [popup] { popup->ChooseMotion(true); });

  auto* close = MakeButton(engine, "CloseSettings", panel, "Art/button_secondary", 0.0f, -466.0f,
                           280.0f, 96.0f);
  AddCaption(engine, close, "Tutup", 42.0f);
  close->onClick.Add(popup, [popup] {
    platform::Audio::Play("sfxCancel");
    popup->Close();
  });
  popup->_closeButton = close;
  BuildTransferPopup(engine, title, panel, popup, -300.0f);
  root->SetActive(false);
  return popup;
}

// The "Statistik" popup: a value per row, the stars per LEVEL, and the 14-day chart.
StatsPopup* BuildStatsPopup(Engine& engine, GameObject* title) {
  auto* root = MakeObject(engine, "statsPopup", title, 0.0f, 0.0f, kCanvasWidth, kCanvasHeight);
  root->blocksInputBelow = true;
  platform::FillHeight(root);
  AddImage(root, "", kDim);
  auto* popup = root->AddComponent<StatsPopup>();
  auto* panel = MakeObject(engine, "stats/panel", root, 0.0f, 20.0f, 660.0f, 1000.0f);
  AddImage(panel, "Art/popup_panel", kWhite, 36.0f);
  MakeLabel(engine, "stats/title", panel, "Statistik", 0.0f, 430.0f, 520.0f, 76.0f,
            {52.0f, kInk, true});
  static constexpr const char* kRows[] = {"Tebakan terjawab", "Acak / Tahap / Harian",
                                          "Langsung benar",   "Bantuan terpakai",
                                          "Hari bermain",     "Beruntun"};
  float y = 352.0f;
  for (const char* row : kRows) {
    const std::string name = std::string("stats/row") + std::to_string(popup->_values.size());
    MakeLabel(engine, name + "/name", panel, row, -150.0f, y, 300.0f, 50.0f,
              {28.0f, kInk, false, TextAlign::Left});
    popup->_values.push_back(MakeLabel(engine, name + "/value", panel, "0", 150.0f, y, 280.0f,
                                       50.0f, {30.0f, kDeepTeal, true, TextAlign::Right}));
    y -= 56.0f;
  }
  MakeLabel(engine, "stats/starsTitle", panel, "Bintang per LEVEL", 0.0f, 6.0f, 560.0f, 46.0f,
            {30.0f, kInk, true});
  popup->_starsRow = MakeObject(engine, "stats/stars", panel, 0.0f, -62.0f, 620.0f, 90.0f);
  MakeLabel(engine, "stats/chartTitle", panel, "Terjawab 14 hari terakhir", 0.0f, -140.0f, 560.0f,
            46.0f, {30.0f, kInk, true});
  // The bars stand on one base line; each is as tall as its day's solves against the best day.
  popup->_chartBaseY = -356.0f;
  constexpr float kBarStep = 42.0f;
  MakeImage(engine, "stats/chart/base", panel, "", 0.0f, popup->_chartBaseY - 2.0f,
            kBarStep * kRecentDays, 3.0f, {0.45f, 0.22f, 0.06f, 0.6f});
  for (int32_t day = 0; day < kRecentDays; ++day) {
    const float x = (static_cast<float>(day) - (kRecentDays - 1) / 2.0f) * kBarStep;
    const std::string name = "stats/chart/" + std::to_string(day);
    const bool today = day == kRecentDays - 1;
    popup->_bars[static_cast<std::size_t>(day)] =
        MakeImage(engine, name + "/bar", panel, "", x, popup->_chartBaseY, 30.0f, 3.0f,
                  today ? kSunset : Color{0.14f, 0.69f, 0.56f, 1.0f}, 6.0f)
            ->gameObject();
    popup->_barCounts[static_cast<std::size_t>(day)] =
        MakeLabel(engine, name + "/count", panel, "", x, popup->_chartBaseY, kBarStep, 30.0f,
                  {24.0f, kInk, true});
    popup->_barDays[static_cast<std::size_t>(day)] =
        MakeLabel(engine, name + "/day", panel, "", x, popup->_chartBaseY - 26.0f, kBarStep, 30.0f,
                  {24.0f, kBrown});
  }
  auto* close =
      MakeButton(engine, "CloseStats", panel, "Art/button_secondary", 0.0f, -432.0f, 280.0f, 84.0f);
  AddCaption(engine, close, "Tutup", 42.0f);
  close->onClick.Add(popup, [popup] {
    platform::Audio::Play("sfxCancel");
    popup->Close();
  });
  popup->_closeButton = close;
  root->SetActive(false);
  return popup;
}

// "Main Acak", "Tebakan Harian" and "Statistik" share the row above the links.
DailyButton* BuildDailyButton(Engine& engine, GameObject* title) {
  auto* button = MakeButton(engine, "PlayDaily", title, "Art/button_secondary", 106.0f, -335.0f,
                            280.0f, 120.0f);
  auto* daily = button->gameObject()->AddComponent<DailyButton>();
  daily->_button = button;
  GameObject* object = button->gameObject();
  MakeLabel(engine, "PlayDaily/caption", object, DailyButton::kCaption, 0.0f, 24.0f, 256.0f, 34.0f,
            {26.0f, kWhite, true});
  daily->_caption = MakeLabel(engine, "PlayDaily/number", object, "", 0.0f, -6.0f, 256.0f, 30.0f,
                              {24.0f, kWhite, true});
  daily->_status = MakeLabel(engine, "PlayDaily/status", object, "", 0.0f, -34.0f, 256.0f, 30.0f,
                             {24.0f, kWhite, true});
  button->onClick.Add(daily, [daily] { daily->PlayToday(); });
  return daily;
}

struct BuiltPanel {
  GameObject* panel{nullptr};
  Button* backButton{nullptr};
  SettingsPopup* settings{nullptr};
  StatsPopup* stats{nullptr};
  GameObject* links{nullptr};  // the title screen's row for the other screens' buttons
};

constexpr bool kTop = true;
constexpr bool kBottom = false;

// Anchors the objects of `ids` at the canvas's top or bottom edge (see platform/Canvas.h).
void AnchorEach(Engine& engine, std::initializer_list<std::string_view> ids, bool top,
                float shareOfExtra) {
  for (std::string_view id : ids) {
    GameObject* object = engine.FindById(id);
    if (object == nullptr) {
      platform::Log::Error("menus: no object '" + std::string(id) + "' to anchor");
      continue;
    }
    if (top) {
      platform::AnchorTop(object, shareOfExtra);
    } else {
      platform::AnchorBottom(object, shareOfExtra);
    }
  }
}

BuiltPanel BuildTitle(Engine& engine, GameObject* menus, UIGameManager* menu) {
  auto* title = MakeObject(engine, "title", menus, 0.0f, 0.0f, kCanvasWidth, kCanvasHeight);
  title->blocksInputBelow = true;  // the puzzle screen underneath stays active but out of reach
  AddImage(title, "Art/bg_title");

  auto* back =
      MakeButton(engine, "BackToGame", title, "Art/button_round", -296.0f, 570.0f, 96.0f, 96.0f);
  AddIcon(engine, back, "Art/icon_back");
  back->onClick.Add(menu, [menu] { menu->BackToGame(); });
  auto* sound =
      MakeButton(engine, "ToggleSound", title, "Art/button_round", -186.0f, 570.0f, 84.0f, 84.0f);
  AddIcon(engine, sound, "Art/icon_sound_on");
  auto* toggle = sound->gameObject()->AddComponent<SoundToggle>();
  toggle->_icon = sound->gameObject()->Children().back()->GetComponent<platform::Image>();
  sound->onClick.Add(toggle, [toggle] { toggle->Toggle(); });
  auto* gear =
      MakeButton(engine, "OpenSettings", title, "Art/button_round", -90.0f, 570.0f, 84.0f, 84.0f);
  AddIcon(engine, gear, "Art/icon_settings");
  menu->_thintMenu =
      MakeCounter(engine, "title/hints", "_thintMenu", title, "Art/icon_hint", 52.0f, 570.0f);
  menu->_tpointMenu =
      MakeCounter(engine, "title/coins", "_tpointMenu", title, "Art/icon_coin", 254.0f, 570.0f);

  MakeLabel(engine, "title/name", title, "Dorimba", 0.0f, 440.0f, 680.0f, 150.0f,
            {120.0f, kSunset, true});
  auto* subtitle = MakeLabel(engine, "title/subtitle", title, "Tebak-tebakan seru!", 0.0f, 352.0f,
                             640.0f, 64.0f, {42.0f, kBrown, true});
  BuildInstallPrompt(engine, title, subtitle->gameObject());
  // Small, for a player reporting a problem: between the random-play button and the link row.
  MakeLabel(engine, "title/version", title, std::string("Versi ") + platform::VersionNumber(), 0.0f,
            -410.0f, 300.0f, 34.0f, {24.0f, kBrown, false});

  menu->_chapterGrid = MakeObject(engine, "title/chapters", title, 0.0f, 20.0f);
  menu->_chapterButtonTemplate = ChapterButtonTemplate(menu);

  auto* random = MakeButton(engine, "ButtonRandomMode", title, "Art/button_primary", -192.0f,
                            -335.0f, 300.0f, 120.0f);
  AddCaption(engine, random, "Main Acak", 50.0f);
  random->onClick.Add(menu, [menu] {
    // A stage, daily or linked riddle may still be on the puzzle screen; random mode starts
    // with a riddle of the shuffled order instead.
    const bool stageOnScreen = GameController::_curGameMode != GAME_MODE::RANDOM;
    menu->ButtonRandomMode();
    if (stageOnScreen && UI_GAME::Instance != nullptr) UI_GAME::Instance->ResetGame();
  });

  BuildDailyButton(engine, title);
  auto* statsButton =
      MakeButton(engine, "OpenStats", title, "Art/button_round", 298.0f, -335.0f, 90.0f, 90.0f);
  AddIcon(engine, statsButton, "Art/icon_stats");

  // Room for the feedback, rate and games-service buttons of the other screens, above the
  // banner strip at the bottom of the canvas.
  GameObject* links = MakeObject(engine, "title/links", title, 0.0f, -475.0f, 680.0f, 100.0f);

  menu->_purchasePrompt = BuildPurchasePrompt(engine, title, menu);
  menu->_purchasePrompt->_returnButton = back;
  SettingsPopup* settings = BuildSettingsPopup(engine, title);
  settings->_returnButton = back;
  gear->onClick.Add(settings, [settings] {
    platform::Audio::Play("sfxPopUp");
    settings->Open();
  });
  StatsPopup* stats = BuildStatsPopup(engine, title);
  stats->_returnButton = back;
  statsButton->onClick.Add(stats, [stats] {
    platform::Audio::Play("sfxPopUp");
    stats->Open();
  });
  // On a taller screen the top row stays at the top, the name a little under it, and the
  // random-mode button and the links row over the banner; the chapters keep the middle.
  AnchorEach(engine, {"BackToGame", "ToggleSound", "OpenSettings", "title/hints", "title/coins"},
             kTop, 0.0f);
  AnchorEach(engine, {"title/name", "title/subtitle", "title/install"}, kTop, 0.12f);
  AnchorEach(engine, {"ButtonRandomMode", "PlayDaily", "OpenStats", "title/links"}, kBottom, 0.12f);
  platform::FillHeight(title);
  title->SetActive(false);
  return {title, back, settings, stats, links};
}

platform::Prefab StageButtonTemplate() {
  return [](Engine& engine, GameObject* grid) -> GameObject* {
    const std::string name = "stage/" + std::to_string(grid->Children().size());
    auto* object = MakeObject(engine, name, grid, 0.0f, 0.0f, kStageSize, kStageSize);
    auto* stage = object->AddComponent<StageButton>();
    stage->_buttonImage = AddImage(object, "Art/stage_button", kWhite, 20.0f);
    auto* frame = MakeObject(engine, name + "/frame", object, 0.0f, kStagePictureCentreY);
    frame->localScale = {kStagePictureFrameScale, kStagePictureFrameScale, 1.0f};
    stage->_contentImage = MakeImage(engine, name + "/picture", frame, "", 0.0f, 0.0f,
                                     kStagePictureSide, kStagePictureSide, kWhite, 60.0f);
    auto* badge = MakeImage(engine, name + "/badge", object, "", 0.0f, -54.0f, 58.0f, 30.0f,
                            {1.0f, 1.0f, 1.0f, 0.92f}, 15.0f);
    stage->_stageLabel = MakeLabel(engine, name + "/number", badge->gameObject(), "1", 0.0f, 0.0f,
                                   54.0f, 28.0f, {26.0f, kInk, true});
    stage->_starImage =
        MakeImage(engine, name + "/star", object, "Art/icon_star", 50.0f, 50.0f, 34.0f, 34.0f);
    auto* button = object->AddComponent<Button>();
    button->action = "ButtonPressed";
    button->onClick.Add(stage, [stage] { UIChapterSelect::PlayStage(*stage); });
    return object;
  };
}

BuiltPanel BuildStageMenu(Engine& engine, GameObject* menus, UIChapterSelect** selection) {
  auto* panel = MakeObject(engine, "stages", menus, 0.0f, 0.0f, kCanvasWidth, kCanvasHeight);
  panel->blocksInputBelow = true;
  AddImage(panel, "Art/bg_stage");
  auto* select = panel->AddComponent<UIChapterSelect>();
  *selection = select;

  MakeImage(engine, "stages/header", panel, "Art/header_bar", 0.0f, 570.0f, kCanvasWidth, 140.0f);
  select->_headerLabel = MakeLabel(engine, "stages/title", panel, "LEVEL 1", 0.0f, 570.0f, 420.0f,
                                   90.0f, {60.0f, kWhite, true});
  auto* back =
      MakeButton(engine, "BackButton", panel, "Art/button_round", -296.0f, 570.0f, 96.0f, 96.0f);
  AddIcon(engine, back, "Art/icon_back");
  back->onClick.Add(select, [select] { select->BackButton(); });
  // The unsolved stages' pictures are dimmed, which read as locked: every stage is open.
  MakeLabel(engine, "stages/subtitle", panel, "Semua stage terbuka. Pilih saja!", 0.0f, 462.0f,
            620.0f, 56.0f, {32.0f, kDeepTeal, true});

  select->_stageGrid = MakeObject(engine, "stages/grid", panel, 0.0f, 10.0f);
  select->_stageButtonTemplate = StageButtonTemplate();

  auto* previous = MakeButton(engine, "stages/previous", panel, "Art/button_round", -200.0f,
                              -445.0f, 96.0f, 96.0f);
  previous->action = "PreviousPage";
  AddCaption(engine, previous, "<", 52.0f);
  previous->onClick.Add(select, [select] { select->PreviousPage(); });
  select->_previousPageButton = previous;
  select->_pageLabel = MakeLabel(engine, "stages/page", panel, "1/1", 0.0f, -445.0f, 200.0f, 70.0f,
                                 {40.0f, kDeepTeal, true});
  auto* next =
      MakeButton(engine, "stages/next", panel, "Art/button_round", 200.0f, -445.0f, 96.0f, 96.0f);
  next->action = "NextPage";
  AddCaption(engine, next, ">", 52.0f);
  next->onClick.Add(select, [select] { select->NextPage(); });
  select->_nextPageButton = next;

  AnchorEach(engine, {"stages/header", "stages/title", "BackButton"}, kTop, 0.0f);
  AnchorEach(engine, {"stages/subtitle"}, kTop, 0.08f);
  AnchorEach(engine, {"stages/previous", "stages/page", "stages/next"}, kBottom, 0.12f);
  platform::FillHeight(panel);
  panel->SetActive(false);
  return {panel, back};
}

// The buttons punched by a press, until their animation is over. Another screen may stop every
// animation half way (the puzzle screen does when it loads a riddle); such a button is put back
// at rest instead of staying swollen. Lives on the canvas, so its end-of-frame check goes
// with the scene.
class PunchedButtons : public platform::Component {
 public:
  // _engine is declared before _hook and is therefore set first. The hook captures this, which
  // ties it to this object's address until the destructor removes it.
  explicit PunchedButtons(Engine& engine)
      : _engine(engine), _hook(engine.AddEndOfFrameHook([this] { SettleStopped(); })) {}
  // Without the removal the engine would call into a destroyed component at the end of a later
  // frame.
  ~PunchedButtons() override { _engine.RemoveHook(_hook); }

  // References rather than pointers, since a button can be destroyed during its animation. A
  // button pressed twice in a row can be listed twice; both entries then meet the same test and
  // leave together.
  std::vector<platform::ObjectRef> refs;

 private:
  void SettleStopped() {
    // An entry leaves the list when its object is gone or has no running animation; one that is
    // still animating is looked at again on the next frame.
    std::erase_if(refs, [this](const platform::ObjectRef& ref) {
      GameObject* object = ref.Get();
      if (object == nullptr) return true;
      if (_engine.Tweens().ActiveCount(object) > 0) return false;
      // Takes a scale of 1 as the rest position, so buttons with press feedback have to be laid
      // out by width and height and not by a scale of their own.
      object->localScale = {1.0f, 1.0f, 1.0f};
      return true;
    });
  }

  Engine& _engine;
  Engine::HookToken _hook;
};

void BuildScreenUtilities(Engine& engine, GameObject* canvas) {
  // The canvas draws through its camera; the camera follows the safe area.
  auto* camera = canvas->GetComponent<platform::Camera>();
  // A camera already on the canvas is reused, so that SetCameraBounds adjusts that one and not a
  // second.
  if (camera == nullptr) camera = canvas->AddComponent<platform::Camera>();
  canvas->AddComponent<SetCameraBounds>()->viewCamera = camera;

  // Every press a player makes punches the pressed button. The feedback outlives the scene and
  // the engine, so it reaches the list of punched buttons only while the canvas holds it.
  canvas->AddComponent<PunchedButtons>(engine);
  // The callback is static and shared by the buttons, so it holds an ObjectRef and not a pointer:
  // once the canvas is destroyed the lookup gives null, and a press still punches its button
  // without listing it.
  Button::SetPressFeedback([list = platform::ObjectRef(canvas)](Button& button) {
    GameObject* object = button.gameObject();
    Utillity::Punch(object);
    if (auto* punched = list.Get<PunchedButtons>()) punched->refs.emplace_back(object);
  });
}

void BuildFpsCounter(Engine& engine, GameObject* menus) {
  auto* misc = menus->AddComponent<MiscManager>();
  misc->isFPS = MiscManager::ShowFpsConfigured();
  // Top right corner, clear of the banner strip at the bottom.
  auto* corner = MakeObject(engine, "fpsCounter", menus, 266.0f, 620.0f, 176.0f, 34.0f);
  platform::AnchorTop(corner);
  AddImage(corner, "", kPill, 8.0f);
  misc->fpsLabel = MakeLabel(engine, "fpsLabel", corner, "FPS: 0.00", 0.0f, 0.0f, 166.0f, 30.0f,
                             {24.0f, kWhite, true, TextAlign::Left});
  corner->SetActive(misc->isFPS);
}
}  // namespace

void BuildMenus(Engine& engine, GameSceneHandles& handles) {
  GameObject* canvas = handles.canvas;
  BuildScreenUtilities(engine, canvas);

  auto* menus = MakeObject(engine, "Menus", canvas, 0.0f, 0.0f);
  auto* menu = menus->AddComponent<UIGameManager>();
  menu->_UIInGame = handles.puzzleScreen;
  if (handles.puzzleScreen == nullptr)
    platform::Log::Error("menus: no puzzle screen handed on; stages open nothing");
  menus->AddComponent<AndroidBackButtonHandler>();
  auto* panels = menus->AddComponent<ScreenPanels>();

  const BuiltPanel title = BuildTitle(engine, menus, menu);
  UIChapterSelect* selection = nullptr;
  const BuiltPanel stages = BuildStageMenu(engine, menus, &selection);

  panels->_titlePanel = title.panel;
  panels->_stagePanel = stages.panel;
  panels->_chapterMenu = menu;
  panels->_stageSelection = selection;
  panels->_purchasePrompt = menu->_purchasePrompt;
  panels->_settingsPopup = title.settings;
  panels->_statsPopup = title.stats;
  panels->_titleBackButton = title.backButton;
  panels->_stageBackButton = stages.backButton;
  handles.titleLinks = title.links;

  BuildFpsCounter(engine, menus);
}
