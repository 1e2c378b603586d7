#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "community/LinkRow.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SaveFolder.h"
#include "platform/Widgets.h"
#include "services/Button_GPG.h"
#include "services/Button_GPGAchievements.h"
#include "services/GPGSIds.h"
#include "services/GamesServiceScreens.h"
#include "services/GooglePlayServiceController.h"
#include "services/LocalGamesService.h"
#include "services/ServicesScene.h"

namespace {
using platform::Engine;
using platform::GameObject;
namespace Log = platform::Log;

const platform::ConfigSetting kGamesService{
    "games.service", platform::SettingType::Text, "local",
    "games service in use: \"local\" signs in to a local profile kept in the save folder"};
const platform::ConfigSetting kLocalSignIn{
    "games.localSignIn", platform::SettingType::Boolean, "true",
    "whether the local games profile accepts the player's sign-in"};

constexpr const char* kProfileFileName = "games-profile.json";
constexpr const char* kLeaderboardTitle = "Tebakan Terjawab";

// What the player reads about each achievement, lowest threshold first.
struct AchievementText {
  const platform::ConfigSetting* id;
  const char* title;
};
constexpr AchievementText kAchievementTexts[] = {
    {&GPGSIds::achievement_boleh_juga, "Boleh Juga"},
    {&GPGSIds::achievement_hmmm_ok, "Hmmm, Oke"},
    {&GPGSIds::achievement_sepertinya_sudah_mulai_pintar, "Sepertinya Sudah Mulai Pintar"},
    {&GPGSIds::achievement_bisa_jadi, "Bisa Jadi"},
    {&GPGSIds::achievement_pinter_tapi_nggak_pinter_banget, "Pinter Tapi Nggak Pinter Banget"},
};

int32_t ThresholdOf(const platform::ConfigSetting* id) {
  for (const auto& rung : GPGSIds::kLadder) {
    if (rung.id == id) return rung.threshold;
  }
  return 0;
}

std::shared_ptr<games::GamesService> CreateService() {
  const std::string chosen = kGamesService.Text();
  if (chosen != "local") {
    // No other service is linked into a desktop build; the local profile keeps the flow going.
    Log::Error("games service: unknown service '" + chosen +
               "' in games.service; using the local profile");
  }
  games::LocalGamesService::Options options;
  if (!platform::SaveFolder().empty()) options.file = platform::SaveFolder() / kProfileFileName;
  options.acceptSignIn = kLocalSignIn.Boolean();
  for (const auto& text : kAchievementTexts) {
    options.achievements.push_back(
        {text.id->Text(), text.title,
         "Lebih dari " + std::to_string(ThresholdOf(text.id)) + " tebakan benar"});
  }
  options.leaderboards.push_back(
      {GooglePlayServiceController::kLeaderboardIdSetting.Text(), kLeaderboardTitle});
  return std::make_shared<games::LocalGamesService>(std::move(options));
}

GameObject* Box(Engine& engine, const std::string& name, GameObject* parent, float width,
                float height) {
  GameObject* object = engine.CreateObject(name, parent);
  object->width = width;
  object->height = height;
  return object;
}

constexpr float kButtonSide = 96.0f;

// The sign-in button hides itself once the player is signed in; the row then closes the gap
// it leaves (and opens it again should the button come back).
class RowReflow : public platform::Component {
 protected:
  void OnEnable() override { Reflow(); }
  void OnDisable() override { Reflow(); }

 private:
  void Reflow() {
    GameObject* row = gameObject()->Parent();
    if (auto* links = row != nullptr ? row->GetComponent<LinkRow>() : nullptr) links->Arrange();
  }
};

platform::Button* MakeRoundButton(Engine& engine, const std::string& name, GameObject* parent,
                                  const char* action) {
  GameObject* object = Box(engine, name, parent, kButtonSide, kButtonSide);
  auto* image = object->AddComponent<platform::Image>();
  image->picture = "Art/button_round";
  image->cornerRadius = kButtonSide / 2.0f;
  auto* button = object->AddComponent<platform::Button>();
  button->action = action;
  return button;
}

void AddIcon(Engine& engine, GameObject* button, const char* picture) {
  const float side = kButtonSide * 0.6f;
  Box(engine, button->Name() + "/icon", button, side, side)
      ->AddComponent<platform::Image>()
      ->picture = picture;
}

// The games buttons of the title screen, after the support links: sign-in, achievements,
// leaderboard. Round buttons keep the row short enough for the support buttons' captions.
std::vector<GameObject*> BuildTitleButtons(Engine& engine, GameObject* links) {
  auto* signIn = MakeRoundButton(engine, "title/links/Masuk", links, "TryLogin");
  auto* caption =
      Box(engine, "title/links/Masuk/label", signIn->gameObject(), kButtonSide, kButtonSide - 24.0f)
          ->AddComponent<platform::Label>();
  caption->SetText("Masuk");
  caption->fontSize = 24.0f;
  caption->wrap = false;
  // Regular weight: in bold the word reached into the round button's border.
  caption->bold = false;
  caption->color = {1.0f, 1.0f, 1.0f, 1.0f};
  auto* gpg = signIn->gameObject()->AddComponent<Button_GPG>();
  signIn->onClick.Add(gpg, [gpg] { gpg->TryLogin(); });
  signIn->gameObject()->AddComponent<RowReflow>();

  auto* trophy = MakeRoundButton(engine, "title/links/Pencapaian", links, "ShowAchievement");
  AddIcon(engine, trophy->gameObject(), "Art/icon_trophy");
  auto* achievements = trophy->gameObject()->AddComponent<Button_GPGAchievements>();
  trophy->onClick.Add(achievements, [achievements] { achievements->ShowAchievement(); });

  auto* board = MakeRoundButton(engine, "title/links/PapanSkor", links, "ShowLeaderboard");
  AddIcon(engine, board->gameObject(), "Art/icon_leaderboard");
  board->onClick.Add(links, [] {
    auto* controller = GooglePlayServiceController::Instance;
    if (controller == nullptr) {
      Log::Debug("games service: no controller; the leaderboard button does nothing");
      return;
    }
    // The score goes up first and its acceptance opens the board; a signed-out player is
    // asked to sign in instead, and presses again.
    if (GooglePlayServiceController::IsAuthenticated()) {
      controller->SubmitLeaderboard();
    } else {
      controller->Login();
    }
  });
  return {signIn->gameObject(), trophy->gameObject(), board->gameObject()};
}

// A row of our own, centred, for a container that does not arrange its buttons itself.
void LayOutRow(const std::vector<GameObject*>& row) {
  constexpr float kGap = 12.0f;
  float total = kGap * static_cast<float>(row.empty() ? 0 : row.size() - 1);
  for (GameObject* object : row) total += object->width;
  float left = -total / 2.0f;
  for (GameObject* object : row) {
    object->localPosition = {left + object->width / 2.0f, 0.0f, 0.0f};
    left += object->width + kGap;
  }
}
}  // namespace

void BuildGamesService(platform::Engine& engine, platform::GameObject*) {
  // A rebuilt game scene finds the run's controller still alive: the new one shares its
  // service and removes itself when it wakes.
  auto* running = GooglePlayServiceController::Instance;
  auto service = running != nullptr ? running->Service() : CreateService();
  // A root object, so that it can outlive the scene.
  engine.CreateObject("GooglePlayServiceController")
      ->AddComponent<GooglePlayServiceController>(std::move(service));
}

void BuildGamesServiceOverlay(platform::Engine& engine, const GameSceneHandles& handles) {
  platform::GameObject* canvas = handles.canvas;
  auto* controller = GooglePlayServiceController::Instance;
  if (controller == nullptr) {
    Log::Error("games service: no controller in the scene; no games screens or buttons");
    return;
  }
  if (auto local = std::dynamic_pointer_cast<games::LocalGamesService>(controller->Service())) {
    GamesServiceScreens::Build(engine, canvas, std::move(local));
  }

  GameObject* links = handles.titleLinks;
  if (links == nullptr) {
    Log::Error("games service: no title link row handed on; title buttons left out");
    return;
  }
  const auto buttons = BuildTitleButtons(engine, links);
  // The support links' row places every button when it starts, ours included.
  if (links->GetComponent<LinkRow>() == nullptr) LayOutRow(buttons);
}
