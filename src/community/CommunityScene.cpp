#include "community/CommunityScene.h"

#include <algorithm>
#include <string>

#include "community/KirimTebakanController.h"
#include "community/LaporanController.h"
#include "community/LinkRow.h"
#include "community/SupportManager.h"
#include "community/View_KirimTebakan.h"
#include "community/View_Laporkan.h"
#include "community/View_TerimaKasih.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ObjectRef.h"
#include "platform/SceneKit.h"
#include "platform/Widgets.h"

namespace {

using platform::Color;
using platform::Engine;
using platform::GameObject;

using platform::kit::kInk;
using platform::kit::MakeLabel;
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kDialogWidth = 640.0f;
constexpr float kDialogHeight = 1040.0f;
constexpr float kFieldWidth = 560.0f;
constexpr float kCaptionHeight = 36.0f;
constexpr float kSingleLineHeight = 64.0f;
constexpr float kMultiLineHeight = 160.0f;
constexpr float kCaptionGap = 6.0f;
constexpr float kRowGap = 18.0f;

GameObject* CreateBox(Engine& engine, const std::string& name, GameObject* parent, float x, float y,
                      float width, float height) {
  return platform::kit::MakeObject(engine, name, parent, x, y, width, height);
}

constexpr Color kWarningInk{0.80f, 0.16f, 0.10f, 1.0f};

struct FieldRow {
  const char* name;         // object name: kirim/<name>
  const char* caption;      // what the player reads above the field
  const char* placeholder;  // shown while the field is empty
  bool multiline;
  std::size_t maxLength;  // characters the field takes
};

constexpr FieldRow kRows[] = {
    {"Nama", "Nama kamu", "Tulis namamu", false, KirimTebakanController::kMaxNamaLength},
    {"Soal", "Tebakanmu", "Tulis tebakanmu di sini", true, KirimTebakanController::kMaxSoalLength},
    {"Jawaban", "Jawabannya", "Tulis jawabannya", false, KirimTebakanController::kMaxJawabanLength},
    {"Alasan", "Kenapa jawabannya begitu?", "Jelaskan kenapa jawabannya begitu", true,
     KirimTebakanController::kMaxAlasanLength},
};

// One labelled text field; `top` is the row's upper edge and moves down past the row. The
// caption row also holds the field's limit ("60/60"), shown once the field is full.
platform::InputField* AddFieldRow(Engine& engine, GameObject* parent, const FieldRow& row,
                                  float& top, platform::GameObject** limitNote) {
  const std::string name = std::string("kirim/") + row.name;
  MakeLabel(engine, name + "/label", parent, row.caption, 0.0f, top - kCaptionHeight / 2.0f,
            kFieldWidth, kCaptionHeight, {26.0f, kInk, true, platform::TextAlign::Left});
  const std::string limit = std::to_string(row.maxLength);
  auto* note = MakeLabel(engine, name + "/limit", parent, limit + "/" + limit, 0.0f,
                         top - kCaptionHeight / 2.0f, kFieldWidth, kCaptionHeight,
                         {26.0f, kWarningInk, true, platform::TextAlign::Right});
  note->gameObject()->SetActive(false);
  *limitNote = note->gameObject();
  top -= kCaptionHeight + kCaptionGap;
  const float height = row.multiline ? kMultiLineHeight : kSingleLineHeight;
  GameObject* object =
      CreateBox(engine, name, parent, 0.0f, top - height / 2.0f, kFieldWidth, height);
  auto* box = object->AddComponent<platform::Image>();
  box->color = kWhite;
  box->cornerRadius = 12.0f;
  auto* field = object->AddComponent<platform::InputField>();
  field->placeholder = row.placeholder;
  field->multiline = row.multiline;
  field->fontSize = 26.0f;
  field->maxLength = row.maxLength;
  top -= height + kRowGap;
  return field;
}

platform::Button* AddTextButton(Engine& engine, const std::string& name, GameObject* parent,
                                const std::string& text, const char* picture, const char* icon,
                                float x, float y, float width, float height, float fontSize) {
  GameObject* object = CreateBox(engine, name, parent, x, y, width, height);
  auto* image = object->AddComponent<platform::Image>();
  image->picture = picture;
  image->cornerRadius = 18.0f;
  auto* button = object->AddComponent<platform::Button>();
  engine.CreateObject(name + "/icon", object)->AddComponent<platform::Image>()->picture = icon;
  MakeLabel(engine, name + "/label", object, text, 0.0f, 0.0f, width, height,
            {fontSize, kWhite, true, platform::TextAlign::Center});
  LayOutTextButton(*object);
  return button;
}

void BuildThankYou(Engine& engine, GameObject* canvas) {
  // The holder stays active so that its hide timer runs; only the panel shows and hides.
  GameObject* holder = engine.CreateObject("TerimaKasih", canvas);
  auto* view = holder->AddComponent<View_TerimaKasih>();
  // On the line between the letter rows and the keyboard, covering neither.
  GameObject* panel = CreateBox(engine, "TerimaKasih/panel", holder, 0.0f, -205.0f, 680.0f, 44.0f);
  auto* background = panel->AddComponent<platform::Image>();
  background->color = {0.12f, 0.10f, 0.09f, 0.88f};
  background->cornerRadius = 22.0f;
  view->_label = MakeLabel(engine, "TerimaKasih/label", panel, View_TerimaKasih::kText, 0.0f, 0.0f,
                           650.0f, 40.0f, {26.0f, kWhite, true, platform::TextAlign::Center});
  view->_panel = panel;
  panel->SetActive(false);
  // It keeps to that line, where the puzzle screen shows the entered text, when a taller
  // screen moves the keyboard and the rows (the puzzle screen, built first, relays out first).
  if (GameObject* line = engine.FindById("_tAnswer")) {
    holder->AddComponent<platform::CanvasRelayout>()->Set(
        [panel, line = platform::ObjectRef(line)](float) {
          // The entered text stands at -206 on the 9 : 16 canvas, this line at -205.
          if (const GameObject* entry = line.Get())
            panel->localPosition.y = entry->localPosition.y + 1.0f;
        });
  }
}

// The solved panel's flag, the reasons it opens, and the sender of the reports.
void BuildLaporkan(Engine& engine, GameObject* canvas, GameObject* solvedPanel,
                   std::function<int32_t()> shownPuzzle) {
  engine.CreateObject("LaporanController", canvas)->AddComponent<LaporanController>();
  GameObject* holder = engine.CreateObject("Laporkan", canvas);
  auto* view = holder->AddComponent<View_Laporkan>();
  view->_shownPuzzle = std::move(shownPuzzle);

  // In the panel's upper right corner, beside its title, clear of the explanation and of the
  // "Bagikan" and "Lanjut" row at the bottom; finger-sized.
  constexpr float kFlagWidth = 170.0f;
  constexpr float kFlagHeight = 80.0f;
  GameObject* flag = CreateBox(engine, "laporkan/flag", solvedPanel,
                               solvedPanel->width / 2.0f - kFlagWidth / 2.0f - 18.0f,
                               solvedPanel->height / 2.0f - 62.0f, kFlagWidth, kFlagHeight);
  auto* flagImage = flag->AddComponent<platform::Image>();
  flagImage->color = {0.93f, 0.89f, 0.82f, 1.0f};
  flagImage->cornerRadius = kFlagHeight / 2.0f;
  GameObject* icon = engine.CreateObject("laporkan/flag/icon", flag);
  icon->AddComponent<platform::Image>()->picture = "Art/icon_flag";
  icon->localPosition = {-kFlagWidth / 2.0f + 24.0f, 0.0f, 0.0f};
  icon->width = 30.0f;
  icon->height = 30.0f;
  MakeLabel(engine, "laporkan/flag/label", flag, "Laporkan", 16.0f, 0.0f, kFlagWidth - 44.0f,
            kFlagHeight, {24.0f, kInk, true, platform::TextAlign::Center});
  auto* flagButton = flag->AddComponent<platform::Button>();
  flagButton->action = "OpenReasons";
  flagButton->onClick.Add(view, [view] { view->OpenReasons(); });
  view->_flag = platform::ObjectRef(flag);

  // The reasons: over every screen, taking every touch while they show.
  GameObject* popup = CreateBox(engine, "laporkan/popup", holder, 0.0f, 0.0f,
                                platform::canvas::kWidth, platform::canvas::kBaseHeight);
  popup->blocksInputBelow = true;
  platform::FillHeight(popup);  // as tall as the canvas on a taller screen
  popup->AddComponent<platform::Image>()->color = {0.0f, 0.0f, 0.0f, 0.55f};
  constexpr float kPanelHeight = 640.0f;
  GameObject* panel = CreateBox(engine, "laporkan/panel", popup, 0.0f, 0.0f, 620.0f, kPanelHeight);
  auto* panelImage = panel->AddComponent<platform::Image>();
  panelImage->picture = "Art/popup_panel";
  panelImage->cornerRadius = 28.0f;
  float y = kPanelHeight / 2.0f - 70.0f;
  MakeLabel(engine, "laporkan/judul", panel, View_Laporkan::kTitleText, 0.0f, y, 540.0f, 56.0f,
            {36.0f, kInk, true, platform::TextAlign::Center});
  y -= 56.0f;
  MakeLabel(engine, "laporkan/tanya", panel, "Apa yang kurang tepat?", 0.0f, y, 540.0f, 40.0f,
            {26.0f, kInk, false, platform::TextAlign::Center});
  y -= 70.0f;
  for (std::size_t index = 0; index < kLaporanReasonCount; ++index) {
    GameObject* object = CreateBox(engine, "laporkan/alasan" + std::to_string(index + 1), panel,
                                   0.0f, y, 520.0f, 80.0f);
    auto* image = object->AddComponent<platform::Image>();
    image->picture = "Art/button_secondary";
    image->cornerRadius = 18.0f;
    MakeLabel(engine, object->Id() + "/label", object, std::string(kLaporanReasons[index].text),
              0.0f, 0.0f, 500.0f, 70.0f, {28.0f, kWhite, true, platform::TextAlign::Center});
    auto* button = object->AddComponent<platform::Button>();
    button->action = "Report" + std::to_string(index + 1);
    button->onClick.Add(view, [view, index] { view->Report(index); });
    view->_reasons[index] = button;
    y -= 96.0f;
  }
  GameObject* cancel =
      CreateBox(engine, "laporkan/batal", panel, 0.0f, -kPanelHeight / 2.0f + 70.0f, 260.0f, 76.0f);
  auto* cancelImage = cancel->AddComponent<platform::Image>();
  cancelImage->picture = "Art/button_danger";
  cancelImage->cornerRadius = 18.0f;
  MakeLabel(engine, "laporkan/batal/label", cancel, "Batal", 0.0f, 0.0f, 240.0f, 66.0f,
            {28.0f, kWhite, true, platform::TextAlign::Center});
  view->_cancel = cancel->AddComponent<platform::Button>();
  view->_cancel->action = "CloseReasons";
  view->_cancel->onClick.Add(view, [view] { view->CloseReasons(); });
  view->_popup = popup;
  popup->SetActive(false);
}

struct TitleLink {
  const char* name;
  const char* text;
  const char* action;
  const char* icon;
  void (*operation)(SupportManager&);
};

// The title's links open their page and leave the player on the title: going on to the puzzle
// screen threw a player who had just written to the makers back into the last riddle.
constexpr TitleLink kTitleLinks[] = {
    {"title/links/KritikSaran", "Kritik & Saran", "OpenFeedbackMail", "Art/icon_mail",
     [](SupportManager& support) { support.OpenFeedbackMail(); }},
    {"title/links/BeriNilai", "Beri Nilai", "LinkToRatePage", "Art/icon_rate",
     [](SupportManager& support) { support.LinkToRatePage(); }},
    {"title/links/KirimTebakanWeb", "Kirim Soal", "OpenRiddleFormPage", "Art/icon_send",
     [](SupportManager& support) { support.OpenRiddleFormPage(); }},
};

void BuildTitleLinks(Engine& engine, GameObject* links, SupportManager* support) {
  const float height = std::min(links->height > 0.0f ? links->height : 100.0f, 100.0f);
  auto* row = links->AddComponent<LinkRow>();
  for (const TitleLink& link : kTitleLinks) {
    auto* button = AddTextButton(engine, link.name, links, link.text, "Art/button_secondary",
                                 link.icon, 0.0f, 0.0f, LinkRow::kMaxFlexibleWidth, height, 24.0f);
    button->action = link.action;
    const auto operation = link.operation;
    button->onClick.Add(support, [support, operation] { operation(*support); });
    row->_flexible.push_back(button->gameObject());
  }
  // Placed now for a row that never starts (tests, a hidden title); Start places it again
  // with the buttons other screens add later.
  row->Arrange();
}

}  // namespace

void BuildCommunity(platform::Engine& engine, GameSceneHandles& handles) {
  auto* support =
      engine.CreateObject("SupportManager", handles.canvas)->AddComponent<SupportManager>();
  if (handles.solvedPanel != nullptr) {
    BuildLaporkan(engine, handles.canvas, handles.solvedPanel, handles.shownPuzzle);
  } else {
    platform::Log::Error("reports: no solved panel handed on; the Laporkan flag is left out");
  }
  // After the reasons, so the thanks shows over them.
  BuildThankYou(engine, handles.canvas);

  // The title panel and the in-game rate panel belong to other screens, which hand on the
  // places for these buttons.
  if (handles.titleLinks != nullptr) {
    BuildTitleLinks(engine, handles.titleLinks, support);
  } else {
    platform::Log::Error("support links: no title link row handed on; title buttons left out");
  }
  // The rate panel's answer and the review prompt's answer both lead to the store page.
  if (handles.storeLinkAnswers.empty()) {
    platform::Log::Error(
        "support links: no store-link answers handed on; the rate answers only close");
  }
  for (platform::Button* button : handles.storeLinkAnswers) {
    button->onClick.Add(support, [support] { support->OnRateUs(); });
  }
}

void BuildKirimTebakanDialog(platform::Engine& engine, platform::GameObject* popup) {
  if (popup == nullptr) {
    platform::Log::Error("send-a-riddle dialog: no popup object to build it in");
    return;
  }
  // The popup itself only dims the screen; the form stands on a panel of its own. The popup's
  // close button, added after this, sits in the panel's upper right corner.
  GameObject* content =
      CreateBox(engine, "kirim/content", popup, 0.0f, 0.0f, kDialogWidth, kDialogHeight);
  auto* panel = content->AddComponent<platform::Image>();
  panel->picture = "Art/popup_panel";
  panel->cornerRadius = 28.0f;

  float top = kDialogHeight / 2.0f - 50.0f;
  MakeLabel(engine, "kirim/judul", content, "Buat Tebakanmu", 0.0f, top - 30.0f, 460.0f, 60.0f,
            {40.0f, kInk, true, platform::TextAlign::Center});
  top -= 60.0f + kRowGap;

  auto* view = popup->AddComponent<View_KirimTebakan>();
  view->Nama = AddFieldRow(engine, content, kRows[0], top, &view->_limitNotes[0]);
  view->Soal = AddFieldRow(engine, content, kRows[1], top, &view->_limitNotes[1]);
  view->Jawaban = AddFieldRow(engine, content, kRows[2], top, &view->_limitNotes[2]);
  view->Alasan = AddFieldRow(engine, content, kRows[3], top, &view->_limitNotes[3]);

  constexpr float kButtonHeight = 90.0f;
  // Above the send button: why the last send did not go through.
  constexpr float kFailureHeight = 40.0f;
  auto* failure = MakeLabel(engine, "kirim/gagal", content, View_KirimTebakan::kFailureText, 0.0f,
                            top - kFailureHeight / 2.0f + 8.0f, kFieldWidth + 20.0f, kFailureHeight,
                            {24.0f, kWarningInk, true, platform::TextAlign::Center});
  failure->gameObject()->SetActive(false);
  view->_failureLine = failure->gameObject();
  top -= kFailureHeight;
  auto* send = AddTextButton(engine, "Button_KirimTebakan", content,
                             View_KirimTebakan::kSendCaption, "Art/button_primary", "Art/icon_send",
                             0.0f, top - kButtonHeight / 2.0f, 380.0f, kButtonHeight, 32.0f);
  send->action = "OnButtonKirimClicked";
  send->interactable = false;
  view->Button_KirimTebakan = send;
  view->_sendCaption = send->gameObject()->GetComponentInChildren<platform::Label>();

  view->onTebakanSuksesDikirim.Add(view, [] {
    if (View_TerimaKasih::Instance != nullptr) {
      View_TerimaKasih::Instance->Show();
    } else {
      platform::Log::Debug("riddle sent; no thank-you notice in this scene");
    }
  });
}
