#if DORIMBA_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "content/GameContentManager.h"
#include "core/GameController.h"
#include "core/GameTypes.h"
#include "core/PlayerSettings.h"
#include "core/ProgressCode.h"
#include "menus/TransferPopup.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/TransferChannel.h"
#include "platform/Widgets.h"
#include "platform/sdl/SdlOffscreen.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlReview.h"
#include "play/MascotRig.h"
#include "play/UI_GAME.h"
#include "support/GameSceneFixture.h"
#include "support/LogCapture.h"

namespace {
namespace fs = std::filesystem;
using platform::sdl::Offscreen;

// A picture of the game is not blank when it holds more than a handful of colours.
constexpr std::size_t kMinimumColours = 200;

fs::path TempFolder(const std::string& name) {
  const fs::path folder =
      fs::temp_directory_path() / ("dorimba-render-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The PNG on disk decodes to a picture of the canvas's size.
void ExpectCanvasPng(const fs::path& file) {
  // An ASSERT in this helper ends only the helper: the calling test is marked as failed but goes
  // on with its next step.
  ASSERT_TRUE(fs::exists(file)) << file;
  SDL_Surface* picture = IMG_Load(file.string().c_str());
  ASSERT_NE(picture, nullptr) << IMG_GetError();
  // EXPECT rather than ASSERT from here on, so that a picture of the wrong size still reaches
  // SDL_FreeSurface.
  EXPECT_EQ(picture->w, 720);
  EXPECT_EQ(picture->h, 1280);
  SDL_FreeSurface(picture);
}

class GameSceneRendering : public GameSceneFixture {
 protected:
  void SetUp() override {
    GameSceneFixture::SetUp();
    offscreen = std::make_unique<Offscreen>();
    if (!offscreen->Ok() || !offscreen->TextReady())
      GTEST_SKIP() << "no software renderer or no font: " << offscreen->Error();
    folder = TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    offscreen.reset();
    if (!folder.empty()) fs::remove_all(folder);
    GameSceneFixture::TearDown();
  }

  // Draws the current frame and writes it; returns its number of colours.
  std::size_t Shoot(const std::string& name) {
    // GoogleTest's ASSERT macros compile only in functions returning void, and this one returns a
    // count, so a failed draw is noted and the remaining steps still run.
    EXPECT_TRUE(offscreen->Render(*engine));
    std::string error;
    const fs::path file = folder / (name + ".png");
    EXPECT_TRUE(offscreen->SavePng(file, &error)) << error;
    ExpectCanvasPng(file);
    return offscreen->DistinctColours();
  }

  std::unique_ptr<Offscreen> offscreen;
  fs::path folder;
};

TEST_F(GameSceneRendering, EveryScreenAndEveryPopupItCanOpenIsDrawnWithoutError) {
  StartGameScene();
  RunFrames(10);
  // At both text sizes nothing is cut short; at Normal nothing is smaller than 24 units.
  for (const TextSize size : {TextSize::Normal, TextSize::Besar}) {
    PlayerSettings::SetTextSize(size);
    const std::string sizeName(PlayerSettings::Name(size));
    std::set<std::string> opened;
    auto checkText = [&](const std::string& where) {
      auto& fonts = offscreen->Drawer().Fonts();
      for (const auto& cut : platform::sdl::FindCutText(fonts, *engine, false)) {
        ADD_FAILURE() << sizeName << ", in " << where << ": " << cut.id << " \"" << cut.text
                      << "\" is cut short";
      }
      // Regression: "8/60" ran into its card's border and "Lewati" to the screen's edge.
      for (const auto& off : platform::sdl::FindTextOffItsCard(fonts, *engine)) {
        ADD_FAILURE() << sizeName << ", in " << where << ": " << off.id << " \"" << off.text
                      << "\" runs off its card";
      }
      if (size != TextSize::Normal) return;
      for (const auto& small : platform::sdl::FindSmallText(fonts, *engine, 24.0f)) {
        ADD_FAILURE() << "in " << where << ": " << small.id << " \"" << small.text
                      << "\" is smaller than 24";
      }
    };
    for (int value = 0; value <= static_cast<int>(GAME_SCENE::SCENE_EXIT); ++value) {
      const auto screen = static_cast<GAME_SCENE>(value);
      GameController::Instance->UpdateScene(screen);
      RunFrames(3);
      EXPECT_GT(Shoot(sizeName + "_screen_" + std::to_string(value)), kMinimumColours)
          << ToString(screen);
      checkText(std::string(ToString(screen)));
      for (platform::GameObject* panel : platform::sdl::FindHiddenPanels(*engine)) {
        const std::string id = panel->Id();
        if (!opened.insert(id).second) continue;
        panel->SetActive(true);
        RunFrames(2);
        EXPECT_GT(Shoot(sizeName + "_popup_" + std::to_string(opened.size())), kMinimumColours)
            << id;
        checkText(id);
        if (engine->FindById(id) == panel) panel->SetActive(false);
      }
    }
    // The seven popups of the puzzle screen, the settings popup, the report reasons and the transfer
    // popup are among them.
    for (const char* popup :
         {"_ShowAdsPopUp", "_ShowUseCoinPopUp", "_ShowAdsUnavailablePopUp", "_ShowInsufficientCoin",
          "_ShowExitInGamePopUp", "_ShowReview", "_ShowKirimTebakan", "settingsPopup",
          "laporkan/popup", "transferPopup"}) {
      EXPECT_TRUE(opened.contains(popup)) << popup;
    }
  }
}

// The longest lines of moving progress fit their places at both text sizes: the browser's
// warning in the settings, a refusal, the preview beside the current progress.
TEST_F(GameSceneRendering, TheTransferPopupsLongestLinesFitAtBothTextSizes) {
  class RefusedStorage final : public platform::TransferChannel {
   public:
    bool CopyText(std::string_view) override { return true; }
    std::optional<std::string> OfferFile(std::string_view, std::string_view, const fs::path&,
                                         std::string&) override {
      return std::nullopt;
    }
    bool CanPickFile() const override { return true; }
    void PickFile() override {}
    std::optional<ReceivedFile> TakeReceivedFile() override { return std::nullopt; }
    Durability StorageDurability() const override { return Durability::MayBeCleared; }
    void AskLastingStorage() override {}
  };
  platform::SetTransfer(std::make_unique<RefusedStorage>());
  platform::Settings().SetInt("save_point", 123456);
  for (int chapter = 1; chapter <= 6; chapter += 2)
    platform::Settings().SetInt("save_chapter_unlock" + std::to_string(chapter), 1);
  StartGameScene();
  RunFrames(3);
  for (const TextSize size : {TextSize::Normal, TextSize::Besar}) {
    PlayerSettings::SetTextSize(size);
    GameController::Instance->UpdateScene(GAME_SCENE::SCENE_TITLE);
    RunFrames(2);
    engine->FindById("OpenSettings")->GetComponent<platform::Button>()->Press();
    engine->FindById("OpenTransfer")->GetComponent<platform::Button>()->Press();
    auto* popup = TransferPopup::Instance;
    ASSERT_NE(popup, nullptr);
    popup->CheckInput(ProgressCode::detail::Frame(ProgressCode::kVersion + 1, {0}));
    RunFrames(2);
    Shoot(std::string(PlayerSettings::Name(size)) + "_refusal");
    popup->CheckInput(popup->Code());
    RunFrames(2);
    ASSERT_TRUE(popup->HasPendingImport());
    EXPECT_GT(Shoot(std::string(PlayerSettings::Name(size)) + "_preview"), kMinimumColours);
    auto& fonts = offscreen->Drawer().Fonts();
    for (const auto& cut : platform::sdl::FindCutText(fonts, *engine, false)) {
      ADD_FAILURE() << PlayerSettings::Name(size) << ": " << cut.id << " \"" << cut.text
                    << "\" is cut short";
    }
    if (size == TextSize::Normal) {
      for (const auto& small : platform::sdl::FindSmallText(fonts, *engine, 24.0f)) {
        // The header's counters are the puzzle screen's own business.
        if (!small.id.starts_with("transfer/") && !small.id.starts_with("settings/")) continue;
        ADD_FAILURE() << small.id << " \"" << small.text << "\" is smaller than 24";
      }
    }
    popup->Close();
    engine->FindById("CloseSettings")->GetComponent<platform::Button>()->Press();
  }
  platform::SetTransfer(nullptr);
}

TEST_F(GameSceneRendering, BesarDrawsTheQuestionAboutAQuarterLargerAndLeavesTheLettersAsTheyAre) {
  StartGameScene();
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
  RunFrames(2);
  auto& fonts = offscreen->Drawer().Fonts();
  // A short question, so that neither size needs to shrink it.
  auto* question = engine->FindById("_tPertanyaan")->GetComponent<platform::Label>();
  question->SetText("Apa itu?");
  const auto* key = engine->FindById("key/A/label")->GetComponent<platform::Label>();
  const platform::GameObject* box = nullptr;
  engine->ForEachObject([&](platform::GameObject& object) {
    if (box == nullptr && object.Name() == "answerBox/letter" && object.ActiveInHierarchy())
      box = &object;
  });
  ASSERT_NE(box, nullptr);
  const auto* letter = box->GetComponent<platform::Label>();
  const int questionNormal = platform::sdl::LayoutLabelOnCanvas(fonts, *question).fontPixels;
  const int keyNormal = platform::sdl::LayoutLabelOnCanvas(fonts, *key).fontPixels;
  const float letterNormal = platform::DrawnFontSize(*letter);
  const auto* field = engine->FindById("kirim/Nama")->GetComponent<platform::InputField>();
  const float fieldNormal = platform::DrawnFontSize(*field);
  PlayerSettings::SetTextSize(TextSize::Besar);
  // What a player types into the riddle form grows with the rest of the popup's text.
  EXPECT_FLOAT_EQ(platform::DrawnFontSize(*field), fieldNormal * PlayerSettings::kBesarTextScale);
  const int questionBesar = platform::sdl::LayoutLabelOnCanvas(fonts, *question).fontPixels;
  EXPECT_NEAR(static_cast<float>(questionBesar), questionNormal * PlayerSettings::kBesarTextScale,
              1.0f);
  EXPECT_EQ(platform::sdl::LayoutLabelOnCanvas(fonts, *key).fontPixels, keyNormal);
  EXPECT_EQ(platform::DrawnFontSize(*letter), letterNormal);
  // The drawn picture changes with it, at once.
  const std::size_t besarColours = Shoot("besar");
  PlayerSettings::SetTextSize(TextSize::Normal);
  EXPECT_EQ(platform::sdl::LayoutLabelOnCanvas(fonts, *question).fontPixels, questionNormal);
  EXPECT_GT(besarColours, kMinimumColours);
}

TEST_F(GameSceneRendering, ThePuzzleScreenShowsItsTextsAndEveryButtonCanBeReached) {
  StartGameScene();
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
  RunFrames(5);
  EXPECT_GT(Shoot("puzzle"), kMinimumColours);
  EXPECT_TRUE(platform::sdl::FindCoveredButtons(*engine).empty());
  // The question box holds dark text on its light panel: the question really is drawn.
  const platform::GameObject* question = engine->FindById("_tPertanyaan");
  ASSERT_NE(question, nullptr);
  ASSERT_FALSE(question->GetComponent<platform::Label>()->Text().empty());
  const platform::sdl::Placement box = platform::sdl::PlacementOf(*question);
  std::size_t dark = 0;
  for (int y = static_cast<int>(640 - box.y - box.height / 2);
       y < static_cast<int>(640 - box.y + box.height / 2); ++y) {
    for (int x = static_cast<int>(360 + box.x - box.width / 2);
         x < static_cast<int>(360 + box.x + box.width / 2); ++x) {
      const uint32_t pixel = offscreen->Pixel(x, y);
      if (((pixel >> 16) & 0xFF) < 90 && ((pixel >> 8) & 0xFF) < 90 && (pixel & 0xFF) < 120) ++dark;
    }
  }
  EXPECT_GT(dark, 500u);
}

// Regression: shrink-to-fit brought long questions back to the Normal size at Besar, pixel
// for pixel. The question takes its whole box but the sender's line (when a sender shows), so
// at Besar a question of four lines is drawn at the full larger size, and no built-in question
// is drawn smaller than at Normal or cut short.
TEST_F(GameSceneRendering, BesarWrapsLongQuestionsToMoreLinesBeforeShrinkingThem) {
  StartGameScene();
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
  RunFrames(2);
  ASSERT_NE(UI_GAME::Instance, nullptr);
  auto& fonts = offscreen->Drawer().Fonts();
  auto* question = engine->FindById("_tPertanyaan")->GetComponent<platform::Label>();
  const std::string fourLines =
      "Apa yang matang di mulut orang sekampung, padahal tidak tumbuh di pohon?";
  PlayerSettings::SetTextSize(TextSize::Besar);
  const int asked = static_cast<int>(platform::DrawnFontSize(*question) + 0.5f);
  UI_GAME::Instance->_tPengirim->SetText("");
  UI_GAME::Instance->FitQuestion();
  question->SetText(fourLines);
  const platform::sdl::TextLayout alone = platform::sdl::LayoutLabelOnCanvas(fonts, *question);
  EXPECT_EQ(alone.fontPixels, asked) << alone.lines.size() << " lines of " << alone.lineHeight
                                     << " in " << question->gameObject()->height;
  EXPECT_GE(alone.lines.size(), 4u);
  // With a sender's line under it the same question has less room and may shrink, but stays
  // whole.
  UI_GAME::Instance->_tPengirim->SetText("Budi");
  UI_GAME::Instance->FitQuestion();
  const platform::sdl::TextLayout withSender = platform::sdl::LayoutLabelOnCanvas(fonts, *question);
  EXPECT_LE(withSender.fontPixels, alone.fontPixels);
  EXPECT_FALSE(withSender.truncated);

  const auto& items = GameContentManager::Instance->_items;
  ASSERT_GE(items.size(), 100u);
  std::vector<int> normal;
  for (const TextSize size : {TextSize::Normal, TextSize::Besar}) {
    PlayerSettings::SetTextSize(size);
    for (std::size_t i = 0; i < items.size(); ++i) {
      GameController::_curGameMode = GAME_MODE::CASUAL;
      GameController::_puzzleSelectId = static_cast<int32_t>(i);
      UI_GAME::Instance->LoadPuzzle();
      const platform::sdl::TextLayout layout = platform::sdl::LayoutLabelOnCanvas(fonts, *question);
      if (size == TextSize::Normal) {
        normal.push_back(layout.fontPixels);
        continue;
      }
      EXPECT_GE(layout.fontPixels, normal[i])
          << "riddle " << i << ": \"" << question->Text() << "\"";
      EXPECT_FALSE(layout.truncated) << "riddle " << i;
    }
  }
  PlayerSettings::SetTextSize(TextSize::Normal);
}

// Every riddle of the built-in table, loaded into the puzzle screen: its question, explanation
// and sender fit their boxes without being cut short, at either text size.
TEST_F(GameSceneRendering, NoRiddleTextSpillsOutOfItsBox) {
  StartGameScene();
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
  RunFrames(2);
  ASSERT_NE(UI_GAME::Instance, nullptr);
  const auto& items = GameContentManager::Instance->_items;
  ASSERT_GE(items.size(), 100u);
  auto& fonts = offscreen->Drawer().Fonts();
  int checked = 0;
  for (const TextSize size : {TextSize::Normal, TextSize::Besar}) {
    PlayerSettings::SetTextSize(size);
    for (std::size_t i = 0; i < items.size(); ++i) {
      GameController::_curGameMode = GAME_MODE::CASUAL;
      GameController::_puzzleSelectId = static_cast<int32_t>(i);
      UI_GAME::Instance->LoadPuzzle();
      for (const char* id : {"_tPertanyaan", "_tKeterangan", "_tPengirim", "_tstage"}) {
        const platform::GameObject* object = engine->FindById(id);
        ASSERT_NE(object, nullptr) << id;
        const auto* label = object->GetComponent<platform::Label>();
        const platform::sdl::TextLayout layout = platform::sdl::LayoutLabelOnCanvas(fonts, *label);
        EXPECT_FALSE(layout.truncated) << id << " of riddle " << i << " at "
                                       << PlayerSettings::Name(size) << ": " << label->Text();
        EXPECT_LE(layout.Width(), static_cast<int>(object->width)) << id << " of riddle " << i;
        EXPECT_LE(layout.Height(), static_cast<int>(object->height)) << id << " of riddle " << i;
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, static_cast<int>(items.size()) * 4 * 2);
  // The letter boxes of the last riddle are on the canvas.
  RunFrames(1);
  engine->ForEachObject([&](platform::GameObject& object) {
    if (object.Name() != "answerBox" || !object.ActiveInHierarchy()) return;
    const platform::sdl::Placement box = platform::sdl::PlacementOf(object);
    EXPECT_GE(box.x - box.width / 2, -360.0f);
    EXPECT_LE(box.x + box.width / 2, 360.0f);
  });
}

TEST_F(GameSceneRendering, TheAutomationScreenshotWritesThePictureOfTheCurrentFrame) {
  StartGameScene();
  AutomationDriver driver(*engine, *runner);
  const fs::path file = folder / "shot.png";
  const std::string answer =
      driver.Handle(R"({"cmd":"screenshot","path":")" + file.string() + "\"}");
  EXPECT_NE(answer.find("\"ok\":true"), std::string::npos) << answer;
  ExpectCanvasPng(file);
  EXPECT_NE(driver.Handle(R"({"cmd":"screenshot"})").find("\"ok\":false"), std::string::npos);
  const std::string unwritable =
      driver.Handle(R"({"cmd":"screenshot","path":"/nonexistent-folder/x.png"})");
  EXPECT_NE(unwritable.find("\"ok\":false"), std::string::npos) << unwritable;
}

// A small tree drawn by the renderer on its own.
class TreeRendering : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::SetDataDir(DORIMBA_SOURCE_DIR "/data");
    offscreen = std::make_unique<Offscreen>();
    if (!offscreen->Ok() || !offscreen->TextReady())
      GTEST_SKIP() << "no software renderer or no font";
    canvas = engine.CreateObject("Canvas");
    canvas->width = 720.0f;
    canvas->height = 1280.0f;
    auto* background = Box("background", canvas, 0.0f, 0.0f, 720.0f, 1280.0f);
    background->AddComponent<platform::Image>()->color = {0.2f, 0.4f, 0.8f, 1.0f};
  }
  platform::GameObject* Box(std::string name, platform::GameObject* parent, float x, float y,
                            float width, float height) {
    auto* object = engine.CreateObject(std::move(name), parent);
    object->localPosition = {x, y, 0.0f};
    object->width = width;
    object->height = height;
    return object;
  }
  // The colour at a canvas point (origin at the centre, y up).
  uint32_t At(float x, float y) const {
    return offscreen->Pixel(static_cast<int>(360 + x), static_cast<int>(640 - y)) & 0xFFFFFFu;
  }

  // Declared before the offscreen canvas and therefore destroyed after it, so the canvas never
  // outlives the tree it has drawn.
  platform::Engine engine;
  std::unique_ptr<Offscreen> offscreen;
  platform::GameObject* canvas{nullptr};
};

// The review's check of text against its card, on a small tree: what stands inside passes;
// a line that may not wrap and is wider than its card, a right-aligned count that runs into
// the card's rounded side, and text off the canvas are listed; a caption hung under its
// button is judged against what holds the button.
TEST_F(TreeRendering, TextOffItsCardIsListedAndTextOnItIsNot) {
  struct Case {
    const char* id;
    float x, y, width;
    platform::TextAlign align;
    bool wrap;
    const char* text;
    bool listed;
  };
  auto* card = Box("card", canvas, 0.0f, 300.0f, 300.0f, 120.0f);
  card->AddComponent<platform::Image>()->cornerRadius = 28.0f;
  auto* button = Box("button", canvas, 0.0f, -100.0f, 96.0f, 96.0f);
  button->AddComponent<platform::Image>();
  const Case cases[] = {
      {"inside", 0.0f, 0.0f, 260.0f, platform::TextAlign::Center, true, "8/60", false},
      {"tooWide", 0.0f, -30.0f, 500.0f, platform::TextAlign::Center, false,
       "Sebuah baris yang panjang sekali", true},
      {"intoTheSide", 0.0f, 30.0f, 298.0f, platform::TextAlign::Right, false, "60/60 terjawab",
       true},
  };
  for (const Case& c : cases) {
    auto* label = Box(c.id, card, c.x, c.y, c.width, 40.0f)->AddComponent<platform::Label>();
    label->SetText(c.text);
    label->fontSize = 28.0f;
    label->align = c.align;
    label->wrap = c.wrap;
  }
  auto* caption =
      Box("caption", button, 0.0f, -82.0f, 116.0f, 40.0f)->AddComponent<platform::Label>();
  caption->SetText("Lewati");
  caption->fontSize = 24.0f;
  auto* edge = Box("edge", canvas, 400.0f, -400.0f, 200.0f, 40.0f)->AddComponent<platform::Label>();
  edge->SetText("Lewati");
  edge->fontSize = 24.0f;
  edge->align = platform::TextAlign::Left;
  std::set<std::string> listed;
  for (const auto& off : platform::sdl::FindTextOffItsCard(offscreen->Drawer().Fonts(), engine))
    listed.insert(off.id);
  for (const Case& c : cases) EXPECT_EQ(listed.contains(c.id), c.listed) << c.id;
  EXPECT_FALSE(listed.contains("caption"));
  EXPECT_TRUE(listed.contains("edge"));
}

TEST_F(TreeRendering, AMissingPictureIsARoundedBoxInItsTint) {
  auto* box = Box("box", canvas, 100.0f, 200.0f, 200.0f, 100.0f);
  auto* image = box->AddComponent<platform::Image>();
  image->picture = "Art/no_such_picture";
  image->color = {1.0f, 0.0f, 0.0f, 1.0f};
  offscreen->Render(engine);
  // The box covers x from 0 to 200 and y from 150 to 250. The second point below lies one unit
  // inside its top left corner, the third ten units above its top edge.
  EXPECT_EQ(At(100.0f, 200.0f), 0xFF0000u);
  EXPECT_EQ(At(100.0f - 99.0f, 200.0f + 49.0f), 0x3366CCu);  // the corner is cut round
  EXPECT_EQ(At(100.0f, 200.0f + 60.0f), 0x3366CCu);
}

// A picture over the limit is rasterised with fewer pixels but still fills its whole place,
// and looks like the full-density one apart from softer edges.
TEST_F(TreeRendering, APictureOverTheLimitIsDrawnFromFewerPixelsOverItsWholePlace) {
  auto* picture = Box("picture", canvas, 0.0f, 0.0f, 720.0f, 1280.0f);
  picture->AddComponent<platform::Image>()->picture = "Art/bg_game";
  offscreen->Render(engine);
  std::vector<uint32_t> full;
  for (int y = 0; y < 1280; y += 4) {
    for (int x = 0; x < 720; x += 4) full.push_back(offscreen->Pixel(x, y) & 0xFFFFFFu);
  }
  Offscreen limited;
  ASSERT_TRUE(limited.Ok());
  limited.Drawer().SetLargePictureLimit(720 * 1280 / 4);
  limited.Render(engine);
  std::size_t index = 0;
  std::size_t differing = 0;
  double difference = 0.0;
  for (int y = 0; y < 1280; y += 4) {
    for (int x = 0; x < 720; x += 4, ++index) {
      const uint32_t a = full[index];
      const uint32_t b = limited.Pixel(x, y) & 0xFFFFFFu;
      ASSERT_NE(b, 0x3366CCu) << "the background shows through at " << x << "," << y;
      int most = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                       static_cast<int>((b >> shift) & 0xFF)));
      }
      difference += most;
      if (most > 0) ++differing;
    }
  }
  EXPECT_LT(difference / static_cast<double>(full.size()), 3.0);
  EXPECT_GT(differing, 0u)
      << "the limited picture is the full-density one: the limit had no effect";
}

// A picture declaring a size that cannot be drawn crashed the game at every start. It is drawn
// as nothing (not even the box of a missing picture), at every size it is asked at, and said in
// one log line.
TEST_F(TreeRendering, APictureDeclaringAnUndrawableSizeIsDrawnEmptyWithOneLogLine) {
  const fs::path data = TempFolder("undrawable");
  fs::copy(DORIMBA_SOURCE_DIR "/data/fonts", data / "fonts");
  fs::create_directories(data / "Art");
  std::ofstream(data / "Art" / "extreme.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='1e30' height='1e-30'><rect width='9' height='9' fill='#f00'/></svg>";
  platform::Resources::SetDataDir(data);
  test_support::LogCapture log;
  auto* box = Box("box", canvas, 100.0f, 200.0f, 200.0f, 100.0f);
  auto* image = box->AddComponent<platform::Image>();
  image->picture = "Art/extreme";
  image->color = {1.0f, 0.0f, 0.0f, 1.0f};
  for (const float width : {200.0f, 260.0f, 330.0f}) {
    box->width = width;
    offscreen->Render(engine);
    EXPECT_EQ(At(100.0f, 200.0f), 0x3366CCu) << "something was drawn at width " << width;
  }
  int lines = 0;
  for (const std::string& line : log.Lines("error"))
    lines += line.find("Art/extreme") != std::string::npos ? 1 : 0;
  EXPECT_EQ(lines, 1) << log.Text();
  platform::Resources::SetDataDir(DORIMBA_SOURCE_DIR "/data");
  fs::remove_all(data);
}

// Window sizes come and go, each with rasters of its own; textures were dropped by age only, so
// 2,400 sizes held 740 MB on the page (the desktop's grew to 78 MB in one session). What is
// held stays under the byte limit, and the picture of the current size is still drawn.
TEST_F(TreeRendering, TexturesHeldStayUnderTheirByteLimitWhateverSizesComeAndGo) {
  constexpr std::size_t kLimit = 6u * 1024u * 1024u;
  offscreen->Drawer().SetTextureByteLimit(kLimit);
  auto* box = Box("picture", canvas, 0.0f, 0.0f, 300.0f, 400.0f);
  box->AddComponent<platform::Image>()->picture = "Art/bg_game";
  std::size_t most = 0;
  for (int step = 0; step < 40; ++step) {
    box->width = 300.0f + 9.0f * step;
    box->height = 400.0f + 11.0f * step;
    offscreen->Render(engine);
    const auto& frame = offscreen->Drawer().LastFrame();
    most = std::max(most, frame.textureBytes);
    EXPECT_LE(frame.textureBytes, kLimit) << "at size " << box->width << " x " << box->height;
    EXPECT_NE(At(0.0f, 0.0f), 0x3366CCu) << "the picture is not drawn at step " << step;
  }
  EXPECT_GT(most, kLimit / 2) << "the sizes never came near the limit: the test shows nothing";
}

TEST_F(TreeRendering, YPointsUpAndParentsScaleTheirChildren) {
  auto* parent = Box("parent", canvas, 0.0f, 300.0f, 0.0f, 0.0f);
  parent->localScale = {2.0f, 2.0f, 1.0f};
  Box("child", parent, 50.0f, 0.0f, 40.0f, 40.0f)->AddComponent<platform::Image>()->color = {0, 1,
                                                                                             0, 1};
  offscreen->Render(engine);
  EXPECT_EQ(At(100.0f, 300.0f), 0x00FF00u);  // 50 units out at twice the scale
  EXPECT_EQ(At(100.0f, 300.0f + 38.0f), 0x00FF00u);
  EXPECT_EQ(At(100.0f, -300.0f), 0x3366CCu);
  engine.FindById("child")->SetActive(false);
  offscreen->Render(engine);
  EXPECT_EQ(At(100.0f, 300.0f), 0x3366CCu);
}

TEST_F(TreeRendering, AnUnchangedLabelIsRenderedOnceAndAChangedOneAgain) {
  auto* object = Box("label", canvas, 0.0f, 0.0f, 400.0f, 100.0f);
  auto* label = object->AddComponent<platform::Label>();
  label->SetText("Tebak-tebakan");
  offscreen->Render(engine);
  // At least one, since the first frame may make other textures besides the label's. After the
  // later change of text exactly one is expected.
  EXPECT_GE(offscreen->Drawer().LastFrame().texturesMade, 1u);
  offscreen->Render(engine);
  label->color = {1.0f, 0.0f, 0.0f, 1.0f};  // a new colour needs no new text
  offscreen->Render(engine);
  EXPECT_EQ(offscreen->Drawer().LastFrame().texturesMade, 0u);
  label->SetText("Tebak lagi");
  offscreen->Render(engine);
  EXPECT_EQ(offscreen->Drawer().LastFrame().texturesMade, 1u);
}

// Regression: drawing only what changed must give the same picture as drawing everything.
TEST_F(TreeRendering, RedrawingOnlyWhatChangedGivesTheSamePictureAsAFullDraw) {
  auto* mascot = Box("mascot", canvas, -100.0f, 0.0f, 200.0f, 260.0f);
  auto* skeleton = mascot->AddComponent<platform::SkeletonAnimation>();
  // The skeleton's animation, a box that moves and is then hidden, and a text that changes now and
  // then each leave behind an old area that has to be drawn over.
  skeleton->SetRig(::mascot::Rig());
  skeleton->SetSkin("dorimba_batik");
  mascot->AddComponent<platform::Animator>()->Play("DorimbaBenar");
  auto* moving = Box("moving", canvas, 0.0f, -300.0f, 80.0f, 80.0f);
  moving->AddComponent<platform::Image>()->cornerRadius = 10.0f;
  auto* text = Box("text", canvas, 0.0f, 400.0f, 500.0f, 100.0f);
  text->AddComponent<platform::Label>()->SetText("0");
  Offscreen fresh;
  for (int frame = 0; frame < 30; ++frame) {
    engine.Step(1.0f / 60.0f);
    // Moves 7 units a frame. Thirty frames reach only 29 * 7 = 203, so the box does not wrap
    // round.
    moving->localPosition.x = static_cast<float>(frame * 7 % 300);
    if (frame % 10 == 0) text->GetComponent<platform::Label>()->SetText(std::to_string(frame));
    // From here on the box's last place must be filled with the background again; a leftover would
    // show in the comparison below.
    if (frame == 20) moving->SetActive(false);
    offscreen->Render(engine);
  }
  // Shows that the last frame really was a partial draw; otherwise the comparison would hold two
  // full draws against each other.
  EXPECT_LT(offscreen->Drawer().LastFrame().redrawnFraction, 0.5);
  fresh.Drawer().SetIncremental(false);
  // The engine has not been stepped since the last frame, so both canvases show the same moment.
  // This one has drawn nothing before and can hold no remains.
  fresh.Render(engine);
  std::size_t different = 0;
  for (int y = 0; y < 1280; ++y) {
    for (int x = 0; x < 720; ++x) different += offscreen->Pixel(x, y) != fresh.Pixel(x, y);
  }
  EXPECT_EQ(different, 0u);
}

TEST_F(TreeRendering, AnimatorStatesChangeHowTheirObjectIsDrawn) {
  auto* row = Box("row", canvas, 0.0f, 0.0f, 0.0f, 0.0f);
  auto* animator = row->AddComponent<platform::Animator>();
  // The animator sits on the row, which has no image of its own; its effect has to reach this
  // child. The image keeps its default tint, white, so any colour seen later comes from the
  // animation.
  Box("box", row, 0.0f, 0.0f, 100.0f, 100.0f)->AddComponent<platform::Image>();
  offscreen->Render(engine);
  EXPECT_EQ(At(0.0f, 0.0f), 0xFFFFFFu);
  animator->Play("WrongAnswer");
  // Early enough to catch the flash; the sixty steps further down add a whole second, by which
  // time it must be over.
  engine.Step(0.04f);
  offscreen->Render(engine);
  const uint32_t flashed = At(0.0f, 0.0f);
  EXPECT_GT((flashed >> 16) & 0xFF, 200u);
  EXPECT_LT((flashed >> 8) & 0xFF, 200u);  // red flash
  for (int i = 0; i < 60; ++i) engine.Step(1.0f / 60.0f);
  offscreen->Render(engine);
  EXPECT_EQ(At(0.0f, 0.0f), 0xFFFFFFu);  // over: as before
}

// Less motion drops the movement, not the colours that carry meaning: a wrong answer stands
// still but red while its clip lasts, and a greyed button stays grey.
TEST_F(TreeRendering, WithLessMotionAWrongAnswerDoesNotShakeButStaysRedAndAGreyedButtonStaysGrey) {
  engine.SetPresentation({1.0f, true});
  auto* row = Box("row", canvas, 0.0f, 0.0f, 0.0f, 0.0f);
  auto* animator = row->AddComponent<platform::Animator>();
  Box("box", row, 0.0f, 0.0f, 100.0f, 100.0f)->AddComponent<platform::Image>();
  animator->Play("WrongAnswer");
  engine.Step(0.04f);
  offscreen->Render(engine);
  const uint32_t red = At(0.0f, 0.0f);
  EXPECT_EQ((red >> 16) & 0xFF, 0xFFu);
  EXPECT_LT((red >> 8) & 0xFF, 0x80u);
  EXPECT_EQ(At(-49.0f, 0.0f), red);  // not moved sideways
  EXPECT_EQ(At(49.0f, 0.0f), red);
  engine.Step(1.0f);
  offscreen->Render(engine);
  EXPECT_EQ(At(0.0f, 0.0f), 0xFFFFFFu);  // white again once the clip is over
  animator->Play("videoButtonIdle");
  engine.Step(0.04f);
  offscreen->Render(engine);
  EXPECT_LT((At(0.0f, 0.0f) >> 16) & 0xFF, 200u);
}

TEST_F(TreeRendering, EveryMascotPartIsDrawnInEveryCostume) {
  auto* mascot = Box("mascot", canvas, 0.0f, 0.0f, 400.0f, 520.0f);
  auto* skeleton = mascot->AddComponent<platform::SkeletonAnimation>();
  skeleton->SetRig(::mascot::Rig());
  std::set<uint32_t> bellies;
  for (std::string_view skin : mascot::kSkinNames) {
    skeleton->SetSkin(skin);
    offscreen->Render(engine);
    EXPECT_GT(offscreen->Drawer().LastFrame().items, 10u) << skin;
    // A set keeps equal colours once, so its size is the number of costumes that can be told apart
    // at this point.
    bellies.insert(At(0.0f, -90.0f));  // the middle of the body shows the costume
    // The built-in shapes of every part are drawable too.
    for (const auto& part : mascot::kParts) {
      const std::string svg = mascot::FallbackSvg(skin, part.name);
      // An empty text means that there is no built-in shape for this part in this costume, so
      // there is nothing to decode.
      if (svg.empty()) continue;
      // The stream reads from the string's own memory without copying it, so svg must live until
      // the stream is closed.
      SDL_RWops* stream = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
      SDL_Surface* surface = IMG_LoadSizedSVG_RW(stream, 64, 64);
      // IMG_LoadSizedSVG_RW leaves the stream open, so it is closed here, whether or not the load
      // worked.
      SDL_RWclose(stream);
      EXPECT_NE(surface, nullptr) << skin << " " << part.name;
      SDL_FreeSurface(surface);
    }
  }
  EXPECT_GE(bellies.size(), 4u);
}

}  // namespace
#endif
