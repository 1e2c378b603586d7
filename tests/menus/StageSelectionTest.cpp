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
  // The stage selection of `chapter`, bought first when it is locked.
  void OpenChapter(int32_t chapter) {
    GameContentManager::Instance->_chapterItems.at(static_cast<std::size_t>(chapter))._unlocked = 1;
    GameController::_chapterSelect = chapter;
    ChangeScreen(GAME_SCENE::SCENE_STAGE_MENU);
  }
  // Types the riddle on the puzzle screen to its end, through the on-screen keys.
  void Solve() {
    const UI_GAME& screen = *UI_GAME::Instance;
    for (std::size_t k = 0; k < screen._answer.size(); ++k) {
      if (screen._indexKeys[k] == 0) {
        ASSERT_TRUE(Press(std::string("key/") + screen._answer[k]));
      }
    }
    ASSERT_TRUE(screen._benar);
  }
  void AddPicture(const std::string& name) {
    std::filesystem::create_directories(dataDir / "GambarAnjing");
    std::ofstream(dataDir / "GambarAnjing" / (name + ".svg"))
        << "<svg xmlns='http://www.w3.org/2000/svg'/>";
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

TEST_F(StageSelectionTest, AFreshSavePlaysTheSixthStageOfTheFreeChapter) {
  // Regression: stages not yet reached wore a lock and refused the press, although every
  // button the stage selection fills can be pressed.
  StartGameScene();  // the built-in tables, nothing saved
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  ASSERT_TRUE(Press("chapter/0"));
  RunFrames(1);
  ASSERT_GE(State()["stages"].get<int>(), 6);
  for (int k = 0; k < State()["stages"].get<int>(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(Get<platform::Button>("stage/" + std::to_string(k))->interactable);
    EXPECT_EQ(engine->FindById("stage/" + std::to_string(k) + "/lock"), nullptr);
  }
  const StageButton* sixth = Stage(5);
  ASSERT_EQ(sixth->_stage, 6);
  const auto& riddle =
      GameContentManager::Instance->_items.at(static_cast<std::size_t>(sixth->_stageId));
  ASSERT_EQ(riddle._unlocked, 0) << "the sixth stage has not been reached on a fresh save";

  ASSERT_TRUE(Press("stage/5"));
  RunFrames(1);
  EXPECT_FALSE(Visible("stages"));
  EXPECT_EQ(UI_GAME::Instance->_shownPuzzle, sixth->_stageId);
  EXPECT_EQ(UI_GAME::Instance->_tstage->Text(), "STAGE 1-6");
  Solve();
  EXPECT_EQ(GameController::_point, 10);  // a first solve of a stage
  EXPECT_EQ(Store().GetInt(SaveDataManager::PuzzleCompleteKey(0, 6), 0), 1);
}

// Regression: play a stage, go back to the chapter menu, tap a locked chapter, cancel the offer,
// go back to the game and press the back arrow: the stage selection of the chapter that was
// never bought opened, and its stages played and paid coins.
TEST_F(StageSelectionTest, AChapterThatWasNotBoughtShowsAndPlaysNoneOfItsStages) {
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  ASSERT_TRUE(Press("chapter/0"));
  RunFrames(1);
  ASSERT_TRUE(Press("stage/0"));  // KUCING, stage 1 of the free chapter
  RunFrames(1);
  ASSERT_TRUE(Press("button/ButtonBackToStageMenu"));
  RunFrames(1);
  ASSERT_TRUE(Press("BackButton"));
  RunFrames(1);
  ASSERT_TRUE(Press("chapter/2"));               // locked, 90 coins
  EXPECT_EQ(GameController::_chapterSelect, 2);  // recorded before the lock is looked at
  ASSERT_TRUE(Press("CancelPuchaseChapter"));
  ASSERT_TRUE(Press("BackToGame"));
  RunFrames(1);
  EXPECT_EQ(UI_GAME::Instance->_answer, "KUCING");
  ASSERT_TRUE(Press("button/ButtonBackToStageMenu"));
  RunFrames(1);

  // The way back leads to the chapter of the stage that was on screen.
  EXPECT_EQ(GameController::_chapterSelect, 0);
  EXPECT_TRUE(Visible("stages"));
  EXPECT_EQ(Text("stages/title"), "LEVEL 1");
  for (int k = 0; k < State()["stages"].get<int>(); ++k) EXPECT_EQ(Stage(k)->_chapter, 0);
  // Played on to the end of the free chapter, nothing of the third one is touched.
  ASSERT_TRUE(Press("stage/0"));
  RunFrames(1);
  for (int stage = 1; stage <= 3; ++stage) {
    SCOPED_TRACE(stage);
    EXPECT_EQ(UI_GAME::Instance->_tstage->Text(), "STAGE 1-" + std::to_string(stage));
    Solve();
    ASSERT_TRUE(Press("button/ButtonLanjutaja"));
    RunFrames(1);
  }
  EXPECT_EQ(GameController::_point, 30);
  EXPECT_TRUE(Visible("stages"));
  EXPECT_EQ(Text("stages/title"), "LEVEL 1");
  EXPECT_FALSE(Store().HasKey(SaveDataManager::ChapterUnlockKey(3)));
  EXPECT_EQ(GameContentManager::Instance->_chapterItems[2]._unlocked, 0);
  for (const auto& riddle : GameContentManager::Instance->_items) {
    if (riddle._chapterId != 2) continue;
    EXPECT_EQ(riddle._puzzlePlayed, 0);
    EXPECT_EQ(riddle._complete, 0);
  }
}

TEST_F(StageSelectionTest, WhileALockedChapterIsSelectedTheWaysToItsStagesLeadToTheChapterMenu) {
  StartSmallGame();
  OpenChapter(0);
  ASSERT_TRUE(Press("stage/0"));
  RunFrames(1);
  // However it came to be selected, the third chapter is still not bought.
  GameController::_chapterSelect = 2;
  ASSERT_TRUE(Press("button/ButtonBackToStageMenu"));
  RunFrames(1);
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_TITLE);
  EXPECT_TRUE(Visible("title"));
  EXPECT_FALSE(Visible("stages"));

  // Asked for directly, its stage selection shows no stage, and a filled button plays nothing.
  ChangeScreen(GAME_SCENE::SCENE_STAGE_MENU);
  EXPECT_EQ(State()["stages"], 0);
  StageButton* button = Stage(0);  // filled for the free chapter before, hidden now
  ASSERT_NE(button, nullptr);
  button->SetContent(2, 1, 6, 0, 1, "anjing01.png");
  const std::string before = UI_GAME::Instance->_answer;
  UIChapterSelect::PlayStage(*button);
  RunFrames(1);
  EXPECT_EQ(UI_GAME::Instance->_answer, before);
  EXPECT_EQ(GameContentManager::Instance->_items[6]._puzzlePlayed, 0);
}

struct ReviewAnswerCase {
  const char* name;
  const char* button;  // nullptr: the back key
  friend void PrintTo(const ReviewAnswerCase& c, std::ostream* out) { *out << c.name; }
};

class ReviewAfterLastStageTest : public StageSelectionTest,
                                 public ::testing::WithParamInterface<ReviewAnswerCase> {};

// Regression: when the sixth correct answer of a scene was a chapter's last stage, continue
// moved to the stage selection and opened the review prompt underneath it, where the player
// met it only on coming back to the game.
TEST_P(ReviewAfterLastStageTest,
       ThePromptOpensWhereThePlayerIsAndTheStageSelectionFollowsItsAnswer) {
  StartSmallGame();
  for (int answer = 1; answer <= 3; ++answer) {  // three riddles in random mode
    Solve();
    ASSERT_TRUE(Press("button/ButtonLanjutaja"));
  }
  ASSERT_FALSE(Visible("_ShowReview"));
  OpenChapter(0);
  ASSERT_TRUE(Press("stage/0"));
  RunFrames(1);
  for (int stage = 1; stage <= 3; ++stage) {
    Solve();
    ASSERT_TRUE(Press("button/ButtonLanjutaja"));
    RunFrames(1);
  }
  ASSERT_EQ(UI_GAME::Instance->_kirimTebakan, 6);
  EXPECT_TRUE(Visible("_ShowReview"));
  EXPECT_FALSE(Visible("stages"));
  EXPECT_TRUE(State()["puzzle"]["isCorrect"].get<bool>())
      << "the solved stage stays behind the prompt";

  if (GetParam().button != nullptr) {
    EXPECT_TRUE(Press(GetParam().button));
  } else {
    PressBackKey();
  }
  RunFrames(1);
  EXPECT_FALSE(Visible("_ShowReview"));
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_STAGE_MENU);
  EXPECT_TRUE(Visible("stages"));
  EXPECT_EQ(Stage(2)->_isComplete, 1);
  EXPECT_EQ(Store().GetInt(SaveDataManager::PuzzleCompleteKey(0, 3), 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, ReviewAfterLastStageTest,
                         ::testing::Values(ReviewAnswerCase{"Later", "review/HideReview"},
                                           ReviewAnswerCase{"Rate", "review/OnRateUs"},
                                           ReviewAnswerCase{"BackKey", nullptr}),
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

TEST_F(StageSelectionTest,
       APressOnAFilledButtonChoosesTheStageInCasualModeAndAnnouncesThePuzzleScreen) {
  StartSmallGame();
  OpenChapter(0);
  StageButton* button = Stage(0);
  button->SetContent(1, 3, 42, 1, 0, "kucing.png");
  GameController::_curGameMode = GAME_MODE::RANDOM;
  const int32_t chapterBefore = GameController::_chapterSelect;
  SceneChangeRecorder recorder;
  recorder.Listen();
  test_support::PlayedSounds().clear();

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
  test_support::PlayedSounds().clear();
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
  // Regression: the greyed "<" looked as pressable as ">".
  const auto look = [this](const char* id) {
    return Find(id)->GetComponent<platform::Image>()->color;
  };
  EXPECT_LT(look("stages/previous").r, look("stages/next").r);
  EXPECT_TRUE(Visible("stage/29"));
  EXPECT_FALSE(Visible("stage/30"));
  ASSERT_TRUE(Press("stages/next"));
  EXPECT_EQ(State()["stages"], 5);
  EXPECT_TRUE(Visible("stage/34"));
  EXPECT_FALSE(Visible("stage/0"));
  EXPECT_FALSE(Get<platform::Button>("stages/next")->interactable);
  EXPECT_LT(look("stages/next").r, look("stages/previous").r);
  // Stages of the second page take the first page's places.
  EXPECT_EQ(Find("stage/30")->localPosition, Find("stage/0")->localPosition);
}

// Every built-in chapter holds sixty stages: two full pages, the second numbered 31 to 60,
// and coming back from a stage of the second page shows that page again.
TEST_F(StageSelectionTest, EachBuiltInChapterShowsSixtyStagesOnTwoPages) {
  StartGameScene();
  const std::size_t chapterCount = GameContentManager::Instance->_chapterItems.size();
  ASSERT_GE(chapterCount, 1u);
  for (std::size_t chapter = 0; chapter < chapterCount; ++chapter) {
    SCOPED_TRACE(chapter);
    GameController::_StageSelect = 1;
    OpenChapter(static_cast<int32_t>(chapter));
    EXPECT_EQ(State()["stagePages"], 2);
    EXPECT_EQ(State()["stages"], UIChapterSelect::kStagesPerPage);
    EXPECT_EQ(Text("stage/0/number"), "1");
    ASSERT_TRUE(Press("stages/next"));
    EXPECT_EQ(Text("stages/page"), "2/2");
    EXPECT_EQ(State()["stages"], UIChapterSelect::kStagesPerPage);
    EXPECT_EQ(Text("stage/30/number"), "31");
    EXPECT_EQ(Text("stage/59/number"), "60");
    EXPECT_TRUE(Visible("stage/59"));
    ChangeScreen(GAME_SCENE::SCENE_TITLE);
  }
  GameController::_StageSelect = 45;
  OpenChapter(static_cast<int32_t>(chapterCount - 1));
  EXPECT_EQ(State()["stagePage"], 1);
  EXPECT_TRUE(Visible("stage/44"));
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
    return "Teks/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           name;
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
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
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
