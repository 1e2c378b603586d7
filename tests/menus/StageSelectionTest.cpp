#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "content/GameContentManager.h"
#include "core/SaveDataManager.h"
#include "menus/MenuFixture.h"
#include "menus/ResourceDictionary.h"
#include "menus/StageButton.h"
#include "menus/UIChapterSelect.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "play/UI_GAME.h"

namespace {

class StageSelectionTest : public MenuFixture {
 protected:
  void OpenChapter(int32_t chapter) {
    GameController::_chapterSelect = chapter;
    ChangeScreen(GAME_SCENE::SCENE_STAGE_MENU);
  }
  void AddPicture(const std::string& name) {
    std::filesystem::create_directories(dataDir / "GambarAnjing");
    std::ofstream(dataDir / "GambarAnjing" / (name + ".svg")) << "<svg xmlns='http://www.w3.org/2000/svg'/>";
  }
  StageButton* Stage(int index) { return Get<StageButton>("stage/" + std::to_string(index)); }
};

TEST_F(StageSelectionTest, EveryRiddleOfTheChapterIsShownInStageOrder) {
  StartSmallGame();
  OpenChapter(2);
  EXPECT_TRUE(Visible("stages"));
  EXPECT_FALSE(Visible("title"));
  EXPECT_EQ(Text("stages/title"), "LEVEL 3");
  EXPECT_EQ(State()["stages"], 3);
  EXPECT_EQ(engine->FindById("stage/3"), nullptr);
  // The table lists this chapter as stages 3, 1, 2 at list indexes 5, 6, 7.
  const struct {
    int stage, listIndex;
    const char* picture;
  } expected[] = {{1, 6, "anjing01.png"}, {2, 7, "anjing02.png"}, {3, 5, "anjing03.png"}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    StageButton* button = Stage(k);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->_chapter, 2);
    EXPECT_EQ(button->_stage, expected[k].stage);
    EXPECT_EQ(button->_stageId, expected[k].listIndex);
    EXPECT_EQ(Text("stage/" + std::to_string(k) + "/number"), std::to_string(expected[k].stage));
  }
  EXPECT_EQ(UIChapterSelect::PictureNameFor(0), "anjing01.png");
  EXPECT_EQ(UIChapterSelect::PictureNameFor(11), "anjing12.png");
  EXPECT_EQ(UIChapterSelect::PictureNameFor(12), "anjing01.png");

  // A shorter chapter reuses the buttons and hides the rest.
  OpenChapter(1);
  EXPECT_EQ(State()["stages"], 2);
  EXPECT_FALSE(Visible("stage/2"));
  EXPECT_EQ(Text("stages/title"), "LEVEL 2");
}

struct LockCase {
  const char* name;
  std::vector<std::string> storedUnlocks;  // riddle flags of chapter 0 set in an earlier run
  std::vector<bool> pressable;             // stages 1, 2, 3
  friend void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }
};

class StageLockTest : public StageSelectionTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(StageLockTest, RiddlesNotYetOpenedAreLockedAndCannotBePressed) {
  const LockCase& c = GetParam();
  for (const auto& key : c.storedUnlocks) Store().SetInt(key, 1);
  StartSmallGame();
  OpenChapter(0);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const std::string id = "stage/" + std::to_string(k);
    // SetContent opens every button it fills; the lock comes on top of that.
    EXPECT_EQ(Stage(k)->_isUnlocked, 1);
    EXPECT_EQ(Get<platform::Button>(id)->interactable, c.pressable[k]);
    EXPECT_EQ(Visible(id + "/lock"), !c.pressable[k]);
    if (!c.pressable[k]) {
      platform::Audio::ClearHistory();
      const int32_t stageBefore = GameController::_StageSelect;
      EXPECT_FALSE(Press(id));
      EXPECT_TRUE(Sounds().empty());
      EXPECT_EQ(GameController::_StageSelect, stageBefore);
      EXPECT_TRUE(Visible("stages"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    SavedProgress, StageLockTest,
    ::testing::Values(LockCase{"FirstRunOpensOnlyTheFirstStage", {}, {true, false, false}},
                      LockCase{"ASolvedFirstStageOpensTheSecond",
                               {SaveDataManager::PuzzleUnlockedKey(0, 2)},
                               {true, true, false}},
                      LockCase{"AnOpenedThirdStageSkipsNothingElse",
                               {SaveDataManager::PuzzleUnlockedKey(0, 3)},
                               {true, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FillCase {
  const char* imageName;
  int32_t isComplete;
  const char* picture;  // what the content image shows ("" = no picture)
  bool star;
};

TEST_F(StageSelectionTest, SetContentLoadsThePictureAndColoursByCompletion) {
  UseTables(SmallQuiz(), SmallChapters());
  AddPicture("kucing");
  AddPicture("a");
  StartGameScene();
  OpenChapter(0);
  StageButton* button = Stage(0);
  ASSERT_NE(button, nullptr);

  const FillCase cases[] = {
      {"kucing.png", 1, "GambarAnjing/kucing", true},
      {"a.png.png", 2, "GambarAnjing/a", false},  // 2 is not "completed"
      {"kucing", 0, "GambarAnjing/kucing", false},
      {"tidakada.png", 1, "", true},  // a missing picture is no error
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.imageName);
    button->SetContent(1, 3, 42, c.isComplete, 0, c.imageName);
    EXPECT_EQ(button->_chapter, 1);
    EXPECT_EQ(button->_stage, 3);
    EXPECT_EQ(button->_stageId, 42);
    EXPECT_EQ(button->_isComplete, c.isComplete);
    EXPECT_EQ(button->_isUnlocked, 1);
    EXPECT_EQ(button->_contentImage->picture, c.picture);
    EXPECT_EQ(button->_contentImage->gameObject()->localScale, (platform::Vec3{2.0f, 2.0f, 2.0f}));
    EXPECT_EQ(Visible("stage/0/star"), c.star);
    EXPECT_EQ(button->_buttonImage->color,
              c.star ? StageButton::kCompletedButtonColor : StageButton::kPlainButtonColor);
    EXPECT_EQ(button->_contentImage->color,
              c.star ? StageButton::kCompletedPictureTint : StageButton::kUncompletedPictureTint);
  }
  EXPECT_EQ(StageButton::PicturePath(".png.pngx.png"), "GambarAnjing/x");
}

TEST_F(StageSelectionTest, APressOnAFilledButtonChoosesTheStageInCasualModeAndAnnouncesThePuzzleScreen) {
  StartSmallGame();
  OpenChapter(0);
  StageButton* button = Stage(0);
  button->SetContent(1, 3, 42, 1, 0, "kucing.png");
  GameController::_curGameMode = GAME_MODE::RANDOM;
  const int32_t chapterBefore = GameController::_chapterSelect;
  SceneChangeRecorder recorder;
  recorder.Listen();
  platform::Audio::ClearHistory();

  button->ButtonPressed();
  EXPECT_EQ(GameController::_StageSelect, 3);
  EXPECT_EQ(GameController::_puzzleSelectId, 42);
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::CASUAL);
  EXPECT_EQ(GameController::_chapterSelect, chapterBefore);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"sfxConfirm"});
  EXPECT_EQ(recorder.scenes, std::vector<GAME_SCENE>{GAME_SCENE::SCENE_INGAME});
  // Raised directly: the recorded screen value stays the stage menu's, but its panel hides.
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_STAGE_MENU);
  EXPECT_FALSE(Visible("stages"));

  // A button that was never filled stays closed.
  recorder.scenes.clear();
  button->_isUnlocked = 0;
  button->ButtonPressed();
  EXPECT_TRUE(recorder.scenes.empty());
}

TEST_F(StageSelectionTest, TheRandomPictureOffsetStaysWithinMinusOneHundredToNinetyNine) {
  StartSmallGame();
  OpenChapter(0);
  StageButton* button = Stage(0);
  platform::Random::Seed(20240611);
  float low = 1000.0f, high = -1000.0f;
  constexpr int kFills = 4000;  // 8000 draws over 200 values: both ends turn up
  for (int i = 0; i < kFills; ++i) {
    button->SetContent(0, 1, 0, 0, 1, "anjing01.png");
    const platform::Vec3 at = button->_contentImage->gameObject()->localPosition;
    ASSERT_EQ(at.x, static_cast<float>(static_cast<int>(at.x)));
    ASSERT_EQ(at.z, 0.0f);
    low = std::min({low, at.x, at.y});
    high = std::max({high, at.x, at.y});
  }
  EXPECT_EQ(low, -100.0f);
  EXPECT_EQ(high, 99.0f);
}

TEST_F(StageSelectionTest, AStagePressPlaysThatRiddleLabelledWithTheNumbersOnTheButton) {
  StartSmallGame();
  ASSERT_NE(UI_GAME::Instance, nullptr);
  OpenChapter(2);
  ASSERT_TRUE(Press("stage/0"));  // stage 1 of the third chapter, list index 6
  RunFrames(1);
  EXPECT_FALSE(Visible("stages"));
  EXPECT_TRUE(Visible("UI_GAME"));
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::CASUAL);
  EXPECT_EQ(GameController::_puzzleSelectId, 6);
  EXPECT_EQ(UI_GAME::Instance->_answer, "ULAR");
  EXPECT_EQ(UI_GAME::Instance->_tstage->Text(), "STAGE 3-1");
}

TEST_F(StageSelectionTest, BackButtonReturnsToTheChapterMenu) {
  StartSmallGame();
  OpenChapter(0);
  platform::Audio::ClearHistory();
  SceneChangeRecorder recorder;
  recorder.Listen();
  ASSERT_TRUE(Press("BackButton"));
  EXPECT_EQ(recorder.soundsAtChange, std::vector<std::vector<std::string>>{{"sfxCancel"}});
  RunFrames(1);
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_TITLE);
  EXPECT_TRUE(Visible("title"));
  EXPECT_FALSE(Visible("stages"));
  EXPECT_EQ(State()["stages"], 0);
}

TEST_F(StageSelectionTest, ALongChapterIsPagedThirtyStagesAtATime) {
  std::string quiz = "[";
  for (int id = 1; id <= 35; ++id) quiz += (id > 1 ? "," : "") + Riddle(0, id, "KATA");
  quiz += "]";
  UseTables(quiz, SmallChapters());
  StartGameScene();
  OpenChapter(0);
  EXPECT_EQ(State()["stages"], UIChapterSelect::kStagesPerPage);
  EXPECT_EQ(Text("stages/page"), "1/2");
  EXPECT_FALSE(Get<platform::Button>("stages/previous")->interactable);
  EXPECT_TRUE(Visible("stage/29"));
  EXPECT_FALSE(Visible("stage/30"));
  ASSERT_TRUE(Press("stages/next"));
  EXPECT_EQ(State()["stages"], 5);
  EXPECT_TRUE(Visible("stage/34"));
  EXPECT_FALSE(Visible("stage/0"));
  EXPECT_FALSE(Get<platform::Button>("stages/next")->interactable);
  // Stages of the second page take the first page's places.
  EXPECT_EQ(Find("stage/30")->localPosition, Find("stage/0")->localPosition);
}

class ResourceDictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("dorimba-resources-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Teks");
    platform::Resources::SetDataDir(folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    platform::Resources::SetDataDir(DORIMBA_SOURCE_DIR "/data");
  }
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(folder / relative) << text;
  }
  // The cache lives for the process: every test uses paths of its own.
  std::string Path(const std::string& name) const {
    return "Teks/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + name;
  }
  std::filesystem::path folder;
};

TEST_F(ResourceDictionaryTest, APathWithNothingIsLoadedOnceAndStaysNothing) {
  const std::string path = Path("missing");
  EXPECT_EQ(ResourceDictionary::Load<TextResource>(path), nullptr);
  const std::size_t cached = ResourceDictionary::CachedCount();
  // The resource turns up later; the cache does not look again.
  Write(path + ".txt", "baru");
  EXPECT_EQ(ResourceDictionary::Load<TextResource>(path), nullptr);
  EXPECT_EQ(ResourceDictionary::CachedCount(), cached);
}

TEST_F(ResourceDictionaryTest, AFoundResourceIsReadOnceAndSharedByEveryRequest) {
  const std::string path = Path("found");
  Write(path + ".txt", "pertama");
  auto first = ResourceDictionary::Load<TextResource>(path);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text, "pertama");
  Write(path + ".txt", "kedua");
  auto second = ResourceDictionary::Load<TextResource>(path);
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->text, "pertama");
}

TEST_F(ResourceDictionaryTest, AskingForAnotherKindThanWasLoadedFails) {
  const std::string path = Path("both");
  Write(path + ".txt", "teks");
  Write(path + ".svg", "<svg/>");
  ASSERT_NE(ResourceDictionary::Load<TextResource>(path), nullptr);
  EXPECT_EQ(ResourceDictionary::Load<PictureResource>(path), nullptr);
  const std::string picture = Path("picture");
  Write(picture + ".png", "png");
  auto loaded = ResourceDictionary::Load<PictureResource>(picture);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->file.filename(), std::filesystem::path(picture).filename().string() + ".png");
}

}  // namespace

// The stage picture, at twice its size and a random offset, slid under the stage number and
// the star of a solved stage, which cut pieces out of it. Wherever it lands it now stays on the
// tile and clear of both.
TEST_F(StageSelectionTest, TheStagePictureStaysClearOfTheNumberAndTheStarAtEveryOffset) {
  UseTables(SmallQuiz(), SmallChapters());
  AddPicture("kucing");
  StartGameScene();
  OpenChapter(0);
  StageButton* button = Stage(0);
  ASSERT_NE(button, nullptr);
  auto overlap = [](const platform::Rect& a, const platform::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  const platform::Rect tile = platform::CanvasRect(*button->gameObject());
  const platform::Rect number = platform::CanvasRect(*button->_stageLabel->gameObject()->Parent());
  const platform::Rect star = platform::CanvasRect(*button->_starImage->gameObject());
  for (int fill = 0; fill < 400; ++fill) {
    button->SetContent(0, 1, 0, 1, 1, "kucing.png");
    const platform::Rect picture = platform::CanvasRect(*button->_contentImage->gameObject());
    ASSERT_FALSE(overlap(picture, number)) << "fill " << fill;
    ASSERT_FALSE(overlap(picture, star)) << "fill " << fill;
    ASSERT_GE(picture.x, tile.x);
    ASSERT_LE(picture.x + picture.width, tile.x + tile.width);
    ASSERT_GE(picture.y, tile.y);
    ASSERT_LE(picture.y + picture.height, tile.y + tile.height);
    // Big enough to tell the dogs apart.
    ASSERT_GE(picture.width, 50.0f);
  }
}
