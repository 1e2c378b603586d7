// Draws every screen and popup of the game with the software renderer and writes them as PNG
// files for review, at both text sizes (the "Besar" pictures in the folder "besar") and, at
// Normal, on taller phones and a tablet (the folders "aspect-9x19.5", "aspect-9x21", "aspect-3x4"),
// with a list of texts cut short, running off the card they stand on or, at Normal, drawn
// smaller than 24 units (faults: the exit status is 1) and of buttons something lies over (a note).
//
//   render_screens [OUTPUT_FOLDER]      (default: ./screens)

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/App.h"
#include "content/GameContentManager.h"
#include "core/GameController.h"
#include "core/GameTypes.h"
#include "core/PlayerSettings.h"
#include "platform/Animator.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/FocusNavigator.h"
#include "platform/Input.h"
#include "platform/InstallOffer.h"
#include "platform/KeyRouter.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Screen.h"
#include "platform/SettingsStore.h"
#include "platform/Widgets.h"
#include "platform/headless/HeadlessRunner.h"
#include "platform/sdl/SdlOffscreen.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlReview.h"
#include "play/MascotRig.h"
#include "play/PuzzleLayout.h"
#include "play/UI_GAME.h"

namespace {
constexpr GAME_SCENE kScreens[] = {GAME_SCENE::SCENE_INGAME,     GAME_SCENE::SCENE_TITLE,
                                   GAME_SCENE::SCENE_STAGE_MENU, GAME_SCENE::SCENE_SETTING,
                                   GAME_SCENE::SCENE_WINNING,    GAME_SCENE::SCENE_HINT,
                                   GAME_SCENE::SCENE_SHOP,       GAME_SCENE::SCENE_RATE_US,
                                   GAME_SCENE::SCENE_SHARE,      GAME_SCENE::SCENE_EXIT};

// A browser that installs only from its own menu, as Safari on iPhone and iPad.
class MenuOnlyInstallOffer final : public platform::InstallOffer {
 public:
  State Current() override { return State::ManualOnly; }
  bool Ask() override { return false; }
};

// No text a player reads is drawn smaller than this at Normal.
constexpr float kSmallestTextUnits = 24.0f;

struct Review {
  platform::Engine& engine;
  platform::HeadlessRunner& runner;
  platform::sdl::Offscreen& offscreen;
  std::filesystem::path folder;
  bool checkSmallText{true};
  int written{0};
  int problems{0};

  void Shoot(const std::string& name) {
    offscreen.Render(engine);
    std::string error;
    const auto file = folder / (name + ".png");
    if (!offscreen.SavePng(file, &error)) {
      std::printf("FAILED %s: %s\n", name.c_str(), error.c_str());
      ++problems;
      return;
    }
    ++written;
    std::printf("%-44s %6zu colours\n", file.filename().string().c_str(),
                offscreen.DistinctColours());
    for (const auto& cut : platform::sdl::FindCutText(offscreen.Drawer().Fonts(), engine, false)) {
      std::printf("  text cut short: %s \"%s\"\n", cut.id.c_str(), cut.text.c_str());
      ++problems;
    }
    if (checkSmallText) {
      for (const auto& small :
           platform::sdl::FindSmallText(offscreen.Drawer().Fonts(), engine, kSmallestTextUnits)) {
        std::printf("  text smaller than %.0f: %s \"%s\"\n", kSmallestTextUnits, small.id.c_str(),
                    small.text.c_str());
        ++problems;
      }
    }
    for (const auto& off : platform::sdl::FindTextOffItsCard(offscreen.Drawer().Fonts(), engine)) {
      std::printf("  text off its card: %s \"%s\"\n", off.id.c_str(), off.text.c_str());
      ++problems;
    }
    // A note, not a fault: a box shown over buttons (the explanation) covers them on purpose.
    for (const auto& id : platform::sdl::FindCoveredButtons(engine))
      std::printf("  note, button covered: %s\n", id.c_str());
  }
};

std::string FileName(std::string id) {
  for (char& c : id) {
    if (c == '/' || c == '#' || c == ' ') c = '_';
  }
  return id;
}

// Types the riddle's answer on the on-screen keys (`wrong` types other letters instead).
void TypeAnswer(platform::Engine& engine, bool wrong) {
  UI_GAME* screen = UI_GAME::Instance;
  if (screen == nullptr) return;
  std::string letters;
  for (char c : screen->_answer) {
    if (c != ' ') letters += c;
  }
  for (std::size_t i = 0; i < letters.size() && i < screen->_indexKeys.size(); ++i) {
    if (screen->_indexKeys[i] != 0) continue;  // revealed: the cursor steps over it
    char letter = letters[i];
    if (wrong) letter = letter == 'Q' ? 'X' : 'Q';
    if (auto* key = engine.FindById(std::string("key/") + letter)) {
      if (auto* button = key->GetComponent<platform::Button>()) button->Press();
    }
  }
}

// Every screen, popup and state of play at one text size, into `folder`, from a fresh store.
struct Outcome {
  int written{0};
  int problems{0};
  bool ok{true};
};

// A screen's proportions as pixels of the picture (its safe area is the whole of it).
struct Aspect {
  const char* name;
  int width;
  int height;
};
constexpr Aspect kPhone916{"9x16", 720, 1280};
// Taller phones, and a tablet, wider than the canvas.
constexpr Aspect kOtherAspects[] = {{"9x19.5", 720, 1560}, {"9x21", 720, 1680}, {"3x4", 960, 1280}};

Outcome ReviewEverything(const std::filesystem::path& folder, TextSize size,
                         const Aspect& aspect = kPhone916) {
  platform::Screen::SetSize(static_cast<float>(aspect.width), static_cast<float>(aspect.height));
  platform::Screen::SetSafeArea(
      {0.0f, 0.0f, static_cast<float>(aspect.width), static_cast<float>(aspect.height)});
  platform::InstallSettings(platform::SettingsStore::InMemory());
  platform::Settings().SetInt(PlayerSettings::kTextSizeKey, static_cast<int32_t>(size));
  platform::Random::Seed(20240601);
  const bool checkSmallText = size == TextSize::Normal;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  platform::sdl::Offscreen offscreen(aspect.width, aspect.height);
  if (!offscreen.Ok()) {
    std::fprintf(stderr, "render_screens: %s\n", offscreen.Error().c_str());
    return {0, 0, false};
  }
  if (!offscreen.TextReady())
    std::fprintf(stderr, "render_screens: no font; labels are left out\n");
  platform::Engine engine;
  platform::HeadlessRunner runner(engine);
  RegisterScenes(engine);
  Review review{engine, runner, offscreen, folder, checkSmallText};

  engine.LoadSceneImmediately(0);
  runner.RunFrames(2);
  review.Shoot("scene_0_permission");
  // A desktop asks for no permissions and passes on at once; the disclaimer a phone shows first
  // is drawn on a simulated phone that has granted nothing yet.
  platform::Config::Set("permissions.bridge", "\"simulated\"");
  platform::Config::Set("permissions.simulated.granted", "[]");
  engine.LoadSceneImmediately(0);
  runner.RunFrames(2);
  review.Shoot("scene_0_permission_disclaimer");
  platform::Config::Set("permissions.bridge", "\"desktop\"");
  engine.LoadSceneImmediately(1);
  runner.RunFrames(2);
  review.Shoot("scene_1_loading");
  engine.LoadSceneImmediately(2);
  runner.RunFrames(30);

  // Each screen value, and what it shows.
  std::set<std::string> shownByScreens;
  for (GAME_SCENE screen : kScreens) {
    GameController::Instance->UpdateScene(screen);
    runner.RunFrames(20);
    review.Shoot("screen_" + std::to_string(static_cast<int>(screen)) + "_" +
                 std::string(ToString(screen)));
    engine.ForEachObject([&](platform::GameObject& object) {
      if (object.ActiveInHierarchy()) shownByScreens.insert(object.Id());
    });
  }

  // Every popup each screen can open, opened on its own.
  std::set<std::string> opened;
  for (GAME_SCENE screen : kScreens) {
    GameController::Instance->UpdateScene(screen);
    runner.RunFrames(5);
    for (platform::GameObject* panel : platform::sdl::FindHiddenPanels(engine)) {
      const std::string id = panel->Id();
      if (shownByScreens.contains(id) || !opened.insert(id).second) continue;
      panel->SetActive(true);
      runner.RunFrames(12);
      review.Shoot("popup_" + FileName(id));
      if (engine.FindById(id) == panel) panel->SetActive(false);
      runner.RunFrames(2);
    }
  }

  // The title as Safari on an iPhone shows it: the one-time hint on how to install.
  platform::SetInstallation(std::make_unique<MenuOnlyInstallOffer>());
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
  runner.RunFrames(2);
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_TITLE);
  runner.RunFrames(20);
  review.Shoot("title_install_hint");
  platform::SetInstallation(nullptr);

  // The keyboard focus ring, moved there by the keys as a player would: a chapter button, the
  // settings popup opened with Return, a stage button and a tool button of the puzzle screen.
  auto key = [&](platform::Key pressed, int times = 1) {
    for (int i = 0; i < times; ++i) {
      engine.Keys().KeyDown(pressed);
      runner.RunFrames(1);
    }
  };
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_TITLE);
  runner.RunFrames(5);
  key(platform::Key::Tab, 4);
  runner.RunFrames(15);
  review.Shoot("focus_title_chapter");
  key(platform::Key::ShiftTab);
  key(platform::Key::Return);
  runner.RunFrames(15);
  review.Shoot("focus_settings_popup");
  key(platform::Key::Escape);
  key(platform::Key::Left, 3);
  key(platform::Key::Down);
  key(platform::Key::Return);
  runner.RunFrames(15);
  key(platform::Key::Down, 2);
  runner.RunFrames(15);
  review.Shoot("focus_stage");
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
  runner.RunFrames(5);
  key(platform::Key::Tab, 3);
  runner.RunFrames(15);
  review.Shoot("focus_puzzle_tool");
  engine.Focus().Clear();

  // The riddle in play: a wrong entry, then solved, and the mascot in every costume.
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
  runner.RunFrames(5);
  TypeAnswer(engine, true);
  runner.RunFrames(12);
  review.Shoot("play_wrong_answer");
  if (auto* remove = engine.FindById("key/delete")) {
    for (int i = 0; i < 40; ++i) remove->GetComponent<platform::Button>()->Press();
  }
  TypeAnswer(engine, false);
  runner.RunFrames(20);
  review.Shoot("play_solved");
  if (UI_GAME::Instance != nullptr && UI_GAME::Instance->_dorimbaSpine != nullptr) {
    auto* spine = UI_GAME::Instance->_dorimbaSpine;
    auto* animator = spine->gameObject()->GetComponent<platform::Animator>();
    if (auto* lanjut = engine.FindById("button/ButtonLanjutaja"))
      lanjut->GetComponent<platform::Button>()->Press();
    runner.RunFrames(5);
    for (std::string_view skin : mascot::kSkinNames) {
      spine->SetSkin(skin);
      if (animator != nullptr) animator->Play("dorimbaIdle");
      runner.RunFrames(3);
      review.Shoot("mascot_" + std::string(skin));
    }
    if (animator != nullptr) {
      animator->SetInteger("aksiLucu", 0);
      animator->SetTrigger("triggerAksi");
      runner.RunFrames(30);
      review.Shoot("mascot_action_wave");
      animator->SetInteger("aksiLucu", 1);
      animator->SetTrigger("triggerAksi");
      runner.RunFrames(50);
      review.Shoot("mascot_action_spin");
    }
  }

  // The shortest and the longest answers of the built-in table, and one of three rows, before
  // and after solving.
  if (UI_GAME::Instance != nullptr && GameContentManager::Instance != nullptr &&
      !GameContentManager::Instance->_items.empty()) {
    auto& items = GameContentManager::Instance->_items;
    std::size_t shortest = 0;
    std::size_t longest = 0;
    std::size_t twoRows = items.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i]._answer.size() < items[shortest]._answer.size()) shortest = i;
      if (items[i]._answer.size() > items[longest]._answer.size()) longest = i;
      if (twoRows == items.size() && LayOutAnswer(items[i]._answer).rows.size() == 2) twoRows = i;
    }
    auto shoot = [&](std::size_t index, const std::string& name) {
      GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
      GameController::_puzzleSelectId = static_cast<int32_t>(index);
      GameController::_chapterSelect = items[index]._chapterId;
      GameController::_StageSelect = items[index]._id;
      UI_GAME::Instance->StartStage();
      runner.RunFrames(30);
      review.Shoot("rows_" + name);
      TypeAnswer(engine, false);
      runner.RunFrames(40);
      review.Shoot("rows_" + name + "_solved");
    };
    shoot(shortest, "shortest");
    shoot(longest, "longest");
    if (twoRows < items.size() && twoRows != longest) shoot(twoRows, "two_rows");
    // No built-in answer needs three rows; one riddle is shown with such an answer (in memory
    // only) to see the tallest layout.
    const std::string kept = items[shortest]._answer;
    items[shortest]._answer = "KERETA API CEPAT JAKARTA BANDUNG WHOOSH";
    shoot(shortest, "three_rows");
    items[shortest]._answer = kept;
  }
  return {review.written, review.problems, true};
}
}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = argc > 1 ? argv[1] : "screens";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "render_screens: cannot create %s: %s\n", folder.string().c_str(),
                 error.message().c_str());
    return 2;
  }
  platform::Log::SetQuiet(true);
  std::string configError;
  platform::Config::LoadFile(platform::Resources::DataDir() / "config.json", &configError);
  platform::Config::Set("network.forceOffline", "true");

  const Outcome normal = ReviewEverything(folder, TextSize::Normal);
  if (!normal.ok) return 2;
  // The same pictures with the larger text: nothing may spill there either.
  const Outcome besar = ReviewEverything(folder / "besar", TextSize::Besar);
  if (!besar.ok) return 2;
  int written = normal.written + besar.written;
  int problems = normal.problems + besar.problems;
  // Every screen again on taller phones and on a tablet ("aspect-9x21", ...).
  for (const Aspect& aspect : kOtherAspects) {
    const Outcome other =
        ReviewEverything(folder / (std::string("aspect-") + aspect.name), TextSize::Normal, aspect);
    if (!other.ok) return 2;
    written += other.written;
    problems += other.problems;
  }
  std::printf("%d pictures in %s, %d problems\n", written, folder.string().c_str(), problems);
  return problems == 0 ? 0 : 1;
}
