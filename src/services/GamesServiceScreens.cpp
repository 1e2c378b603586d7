/*
 * Draws the local games service's achievements and leaderboard pages on one shared popup. Build
 * creates the objects once, hidden, and stores the pointers that later updates need in the
 * component; Awake then makes that component the service's presenter. A Present call copies the
 * current unlock states or best score into the existing labels and ends in Show, which sizes the
 * panel, picks the page and takes over the back key. CloseScreen hides the popup and gives the key
 * back. _showing tells whether a screen is open, and so when the key has to be taken or returned.
 */
#include "services/GamesServiceScreens.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/AndroidBackButtonHandler.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/Inspector.h"
#include "platform/Log.h"
#include "platform/SceneKit.h"
#include "platform/Sound.h"
#include "platform/Widgets.h"

namespace {
using platform::Color;
using platform::Engine;
using platform::GameObject;

constexpr float kCanvasWidth = platform::canvas::kWidth;
constexpr float kCanvasHeight = platform::canvas::kBaseHeight;
constexpr float kPanelWidth = 640.0f;
constexpr float kPanelHeight = 1000.0f;
// The leaderboard holds one row; its panel is shorter.
constexpr float kLeaderboardPanelHeight = 620.0f;
// Distance of the close button's centre from the panel's top and right edges. The button is 80
// wide, so 56 leaves 16 units between its edge and the panel's.
constexpr float kCloseInset = 56.0f;
constexpr float kRowWidth = 580.0f;
constexpr float kRowHeight = 130.0f;
// Row centres are measured from the panel's centre and go down by kRowStep: five rows sit at 250,
// 100, -50, -200 and -350. Rows are 130 high, so 20 units stay free between neighbours, and the
// fifth ends at -415, inside the panel's lower edge at -500. A sixth would be centred on that
// edge.
constexpr float kFirstRowY = 250.0f;
constexpr float kRowStep = 150.0f;

using platform::kit::kInk;
using platform::kit::MakeLabel;
constexpr Color kMutedInk{0.42f, 0.38f, 0.35f, 1.0f};
constexpr Color kUnlockedRow{1.0f, 0.90f, 0.62f, 1.0f};
constexpr Color kLockedRow{0.88f, 0.86f, 0.84f, 1.0f};
constexpr Color kUnlockedIcon{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kLockedIcon{0.55f, 0.53f, 0.52f, 1.0f};
constexpr Color kUnlockedStatus{0.20f, 0.52f, 0.18f, 1.0f};

// The two texts for the line under the score row; PresentLeaderboard picks one by whether the
// profile has a score yet.
constexpr const char* kNoScoreNote =
    "Belum ada skor. Jawab tebakan dengan benar, lalu buka papan ini lagi.";
constexpr const char* kScoreNote = "Skor terbaikmu: jumlah tebakan yang sudah kamu jawab benar.";

GameObject* Box(Engine& engine, const std::string& name, GameObject* parent, float x, float y,
                float width, float height) {
  return platform::kit::MakeObject(engine, name, parent, x, y, width, height);
}

// Returns the image so that a caller can keep it and change its picture or colour later, as the
// achievement rows do.
platform::Image* Picture(GameObject* object, const char* picture, Color color = {1, 1, 1, 1},
                         float cornerRadius = 0.0f) {
  auto* image = object->AddComponent<platform::Image>();
  image->picture = picture;
  image->color = color;
  image->cornerRadius = cornerRadius;
  return image;
}

// Creates one row for each achievement the service lists at this moment. Titles and descriptions
// are fixed here, while everything that depends on progress is filled in by PresentAchievements.
// That method matches rows to achievements by index, so rows must be appended in the service's
// order.
void BuildAchievementsPage(Engine& engine, GameObject* page, GamesServiceScreens& screens) {
  using platform::TextAlign;
  MakeLabel(engine, "games/achievements/title", page, "Pencapaian", 0.0f, 420.0f, 460.0f, 70.0f,
            {44.0f, kInk, true, platform::TextAlign::Center});
  MakeLabel(engine, "games/achievements/subtitle", page,
            "Jawab tebakan dengan benar untuk membuka semuanya", 0.0f, 352.0f, 580.0f, 64.0f,
            {24.0f, kMutedInk, false, TextAlign::Center});
  const auto& achievements = screens._service->Achievements();
  for (std::size_t index = 0; index < achievements.size(); ++index) {
    const std::string name = "games/achievement/" + std::to_string(index);
    GameObject* row = Box(engine, name, page, 0.0f,
                          kFirstRowY - kRowStep * static_cast<float>(index), kRowWidth, kRowHeight);
    GamesServiceScreens::AchievementRow parts;
    // A new row has the locked look and an empty status; PresentAchievements sets the real state
    // before the page is shown.
    parts.background = Picture(row, "", kLockedRow, 20.0f);
    parts.icon =
        Picture(Box(engine, name + "/icon", row, -kRowWidth / 2.0f + 60.0f, 0.0f, 76.0f, 76.0f),
                "Art/icon_lock");
    // Offsets are from the row's centre. The row's left edge is at -290 and the icon covers -268
    // to -192, so text starts at -170 and runs 440 units to 270, 20 short of the right edge.
    // Labels are placed by their centre, which is why each one is put at kTextLeft + kTextWidth /
    // 2 = 50.
    constexpr float kTextLeft = -kRowWidth / 2.0f + 120.0f;
    constexpr float kTextWidth = kRowWidth - 140.0f;
    parts.title = MakeLabel(engine, name + "/title", row, achievements[index].title,
                            kTextLeft + kTextWidth / 2.0f, 32.0f, kTextWidth, 50.0f,
                            {28.0f, kInk, true, TextAlign::Left});
    // The description and the status have a line each: side by side they would be too small.
    parts.line = MakeLabel(engine, name + "/line", row, achievements[index].description,
                           kTextLeft + kTextWidth / 2.0f, -10.0f, kTextWidth, 34.0f,
                           {24.0f, kMutedInk, false, TextAlign::Left});
    parts.status = MakeLabel(engine, name + "/status", row, "", kTextLeft + kTextWidth / 2.0f,
                             -44.0f, kTextWidth, 32.0f, {24.0f, kMutedInk, true, TextAlign::Left});
    screens._achievementRows.push_back(parts);
  }
}

void BuildLeaderboardPage(Engine& engine, GameObject* page, GamesServiceScreens& screens) {
  using platform::TextAlign;
  // The page is centred on the panel, so its top edge is at 310. Measuring down from there puts
  // the title at 230, the column headings at 80, the score row at -10 and the note at -140.
  constexpr float kTop = kLeaderboardPanelHeight / 2.0f;
  MakeLabel(engine, "games/leaderboard/title", page, "Papan Skor", 0.0f, kTop - 80.0f, 460.0f,
            70.0f, {44.0f, kInk, true, platform::TextAlign::Center});
  screens._leaderboardTitle =
      MakeLabel(engine, "games/leaderboard/name", page, "", 0.0f, kTop - 145.0f, 560.0f, 50.0f,
                {26.0f, kMutedInk, false, TextAlign::Center});
  constexpr float kHeadY = kTop - 230.0f;
  MakeLabel(engine, "games/leaderboard/head/rank", page, "Peringkat", -220.0f, kHeadY, 140.0f,
            40.0f, {24.0f, kMutedInk, true, TextAlign::Center});
  MakeLabel(engine, "games/leaderboard/head/player", page, "Pemain", -20.0f, kHeadY, 220.0f, 40.0f,
            {24.0f, kMutedInk, true, TextAlign::Left});
  MakeLabel(engine, "games/leaderboard/head/score", page, "Skor", 210.0f, kHeadY, 140.0f, 40.0f,
            {24.0f, kMutedInk, true, TextAlign::Right});

  // The row is centred at x 0, so its labels can use the same x offsets as the headings and the
  // columns line up. The score and its heading also share a width of 140, which puts the right
  // edge of both at 280.
  GameObject* row =
      Box(engine, "games/leaderboard/row", page, 0.0f, kHeadY - 90.0f, kRowWidth, 110.0f);
  Picture(row, "", kUnlockedRow, 20.0f);
  // The board lists the local profile alone, so rank and player are fixed texts and only the score
  // changes.
  MakeLabel(engine, "games/leaderboard/row/rank", row, "1", -220.0f, 0.0f, 100.0f, 60.0f,
            {40.0f, kInk, true, platform::TextAlign::Center});
  MakeLabel(engine, "games/leaderboard/row/player", row, "Kamu", -20.0f, 0.0f, 220.0f, 60.0f,
            {32.0f, kInk, true, TextAlign::Left});
  screens._scoreLabel = MakeLabel(engine, "games/leaderboard/row/score", row, "", 210.0f, 0.0f,
                                  140.0f, 60.0f, {36.0f, kInk, true, TextAlign::Right});
  screens._scoreRow = row;
  screens._leaderboardNote =
      MakeLabel(engine, "games/leaderboard/note", page, "", 0.0f, kHeadY - 220.0f, 540.0f, 100.0f,
                {24.0f, kMutedInk, false, TextAlign::Center});
}
}  // namespace

// The service must not be null here, because the achievement rows are built from its list. The
// returned component belongs to the root object under the canvas.
GamesServiceScreens* GamesServiceScreens::Build(platform::Engine& engine,
                                                platform::GameObject* canvas,
                                                std::shared_ptr<games::LocalGamesService> service) {
  // The holder stays active so that the component wakes with the scene and takes the
  // presenter's place; only the overlay shows and hides.
  GameObject* root = engine.CreateObject("games", canvas);
  auto* screens = root->AddComponent<GamesServiceScreens>();
  // Has to be set before the pages are built, since they read the achievement list through it, and
  // before Awake, which registers with it.
  screens->_service = std::move(service);

  GameObject* overlay = Box(engine, "games/overlay", root, 0.0f, 0.0f, kCanvasWidth, kCanvasHeight);
  Picture(overlay, "", {0.05f, 0.06f, 0.10f, 0.85f});
  platform::FillHeight(overlay);
  // The screens take every touch: nothing under them can be pressed, and the backdrop is a
  // button that does nothing, so a press on it never reaches the game below.
  overlay->blocksInputBelow = true;
  overlay->AddComponent<platform::Button>();
  screens->_overlay = overlay;

  GameObject* panel = Box(engine, "games/panel", overlay, 0.0f, 20.0f, kPanelWidth, kPanelHeight);
  Picture(panel, "Art/popup_panel", {1, 1, 1, 1}, 28.0f);
  screens->_panel = panel;

  screens->_achievementsPage =
      Box(engine, "games/achievements", panel, 0.0f, 0.0f, kPanelWidth, kPanelHeight);
  BuildAchievementsPage(engine, screens->_achievementsPage, *screens);
  screens->_leaderboardPage =
      Box(engine, "games/leaderboard", panel, 0.0f, 0.0f, kPanelWidth, kLeaderboardPanelHeight);
  BuildLeaderboardPage(engine, screens->_leaderboardPage, *screens);

  // The position given here is provisional: Show moves the button to the corner, because the
  // panel's height depends on the page.
  GameObject* close = Box(engine, "games/close", panel, 0.0f, 0.0f, 80.0f, 80.0f);
  screens->_close = close;
  Picture(close, "Art/button_round", {1, 1, 1, 1}, 40.0f);
  Picture(Box(engine, "games/close/icon", close, 0.0f, 0.0f, 44.0f, 44.0f), "Art/icon_close");
  auto* closeButton = close->AddComponent<platform::Button>();
  closeButton->action = "CloseGamesScreen";
  closeButton->onClick.Add(screens, [screens] { screens->CloseScreen(); });
  screens->_closeButton = closeButton;

  // Hidden last, once everything under it exists; Show turns it on again.
  overlay->SetActive(false);
  return screens;
}

// The service is shared and can outlive the scene. The presenter is cleared only while it is still
// this object, so screens built since then keep their place.
GamesServiceScreens::~GamesServiceScreens() {
  platform::Inspector::Unregister(this);
  if (_service && _service->CurrentPresenter() == this) _service->SetPresenter(nullptr);
}

// Becomes the presenter and publishes the open screen to the inspector. The callback captures
// this, so the destructor has to unregister it.
void GamesServiceScreens::Awake() {
  if (_service) _service->SetPresenter(this);
  platform::Inspector::Register(this, [this](nlohmann::json& state) {
    switch (_showing) {
      case Showing::None:
        state["gamesScreen"] = "none";
        break;
      case Showing::Achievements:
        state["gamesScreen"] = "achievements";
        break;
      case Showing::Leaderboard:
        state["gamesScreen"] = "leaderboard";
        break;
    }
  });
}

// Rereads every unlock state on each opening, so achievements earned since the last one show up
// without rebuilding the rows.
void GamesServiceScreens::PresentAchievements() {
  const auto& achievements = _service->Achievements();
  // Bounded by both lists, so a difference in length leaves the surplus untouched instead of
  // reading past an end.
  for (std::size_t index = 0; index < _achievementRows.size() && index < achievements.size();
       ++index) {
    const bool unlocked = _service->IsUnlocked(achievements[index].id);
    AchievementRow& row = _achievementRows[index];
    row.background->color = unlocked ? kUnlockedRow : kLockedRow;
    row.icon->picture = unlocked ? "Art/icon_trophy" : "Art/icon_lock";
    row.icon->color = unlocked ? kUnlockedIcon : kLockedIcon;
    row.title->color = unlocked ? kInk : kMutedInk;
    row.status->SetText(unlocked ? "Terbuka" : "Terkunci");
    row.status->color = unlocked ? kUnlockedStatus : kMutedInk;
  }
  Show(Showing::Achievements);
}

// Fills the board for the leaderboard passed in, then shows it. Without a score the row disappears
// and the note tells the player how to get one.
void GamesServiceScreens::PresentLeaderboard(
    const games::LocalGamesService::LeaderboardInfo& leaderboard) {
  _leaderboardTitle->SetText(leaderboard.title);
  const auto best = _service->BestScore(leaderboard.id);
  // The test is whether a score exists, not its value: a best score of 0 still shows the row with
  // "0".
  _scoreRow->SetActive(best.has_value());
  _scoreLabel->SetText(best ? std::to_string(*best) : "");
  _leaderboardNote->SetText(best ? kScoreNote : kNoScoreNote);
  Show(Showing::Leaderboard);
}

// Common end of both Present calls. It also works while the other page is open: panel, close
// button and pages are set afresh from the argument.
void GamesServiceScreens::Show(Showing showing) {
  // Only the first opening takes the key. A second TakeBackKey would clear the remembered button,
  // find the close button already registered and so have nothing to give back.
  if (_showing == Showing::None) TakeBackKey();
  _showing = showing;
  _panel->height = showing == Showing::Leaderboard ? kLeaderboardPanelHeight : kPanelHeight;
  // Keeps the button in the panel's top right corner. x is 320 - 56 = 264 on both pages; y is 500
  // - 56 = 444 for achievements and 310 - 56 = 254 for the shorter leaderboard.
  _close->localPosition = {kPanelWidth / 2.0f - kCloseInset, _panel->height / 2.0f - kCloseInset,
                           0.0f};
  _achievementsPage->SetActive(showing == Showing::Achievements);
  _leaderboardPage->SetActive(showing == Showing::Leaderboard);
  _overlay->SetActive(true);
  platform::Audio::Play("sfxPopUp");
}

// Does nothing when no screen is open, so a repeated call neither plays the sound again nor
// touches the back key.
void GamesServiceScreens::CloseScreen() {
  if (_showing == Showing::None) return;
  _showing = Showing::None;
  _overlay->SetActive(false);
  ReturnBackKey();
  platform::Audio::Play("sfxCancel");
}

// While a screen shows, the back key closes it instead of acting on the screen below.
void GamesServiceScreens::TakeBackKey() {
  platform::Button* previous = AndroidBackButtonHandler::ActionButton();
  // Cleared first, because ReturnBackKey may have stopped early last time and left an old button
  // here.
  _previousBackKey.Reset();
  // The close button is never remembered as its own predecessor; otherwise closing would hand the
  // key to a button on the hidden overlay.
  if (previous != nullptr && previous != _closeButton)
    _previousBackKey = platform::ObjectRef(previous->gameObject());
  AndroidBackButtonHandler::RegisterActionButton(_closeButton);
}

// Undoes TakeBackKey, but only while the close button still holds the key, so that a button
// registered in the meantime is not pushed out.
void GamesServiceScreens::ReturnBackKey() {
  if (AndroidBackButtonHandler::ActionButton() != _closeButton) return;  // someone took it since
  // Given back only if its object still lives.
  AndroidBackButtonHandler::RegisterActionButton(_previousBackKey.Get<platform::Button>());
  _previousBackKey.Reset();
}
