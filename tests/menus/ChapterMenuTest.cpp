/*
 * Drives the title's chapter list through a running game: how its buttons are filled, how coins
 * buy a locked chapter, and how presses lead on to the stage menu or the puzzle screen. A test
 * that needs saved values or its own tables sets them first, then starts the game, goes to
 * SCENE_TITLE and presses objects by name. After a press that changes the screen it runs a frame
 * before looking at what is visible. Outcomes are compared across the shown texts, the static game
 * state and the store. Button names and _chapterSelect count chapters from 0, ChapterUnlockKey and
 * the captions from 1.
 */
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "content/GameContentManager.h"
#include "core/SaveDataManager.h"
#include "menus/LevelClass.h"
#include "menus/MenuFixture.h"
#include "menus/UIGameManager.h"
#include "play/UI_GAME.h"

namespace {

class ChapterMenuTest : public MenuFixture {};

// Covers the three sources of an unlocked chapter's look: chapter/0 is free, chapter/1 has its
// flag saved under key 2, and chapter/2 has neither and stays locked.
TEST_F(ChapterMenuTest, TitleShowsOneButtonPerChapterFilledFromTheTableAndSavedFlags) {
  // The second chapter was bought in an earlier run.
  Store().SetInt(SaveDataManager::ChapterUnlockKey(2), 1);
  // This one flag is what makes the progress line below read 1 of 3.
  Store().SetInt(SaveDataManager::PuzzleCompleteKey(0, 1), 1);
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);

  // Exactly three buttons, chapter/0 to chapter/2, so an object named chapter/3 must not exist.
  ASSERT_EQ(UIGameManager::Instance->_levelList.size(), 3u);
  EXPECT_EQ(engine->FindById("chapter/3"), nullptr);
  const struct {
    const char* caption;
    const char* price;
    bool locked;
  } expected[] = {{"LEVEL 1", "0", false}, {"LEVEL 2", "50", false}, {"LEVEL 3", "90", true}};
  for (int i = 0; i < 3; ++i) {
    const std::string id = "chapter/" + std::to_string(i);
    SCOPED_TRACE(id);
    EXPECT_TRUE(Visible(id));
    // The price text is written even when it is hidden: chapter/0 holds "0" in a label that is not
    // visible.
    EXPECT_EQ(Text(id + "/_label"), expected[i].caption);
    EXPECT_EQ(Text(id + "/_labelCost"), expected[i].price);
    // Regression: the price was a part of the lock overlay and vanished with it. A chapter
    // that costs nothing shows no price "0".
    EXPECT_EQ(Visible(id + "/_labelCost"), std::string(expected[i].price) != "0");
    EXPECT_EQ(Visible(id + "/_lock"), expected[i].locked);
  }
  // Nothing was saved for either counter, so these are the values of a first start: 50 hints and
  // no coins.
  EXPECT_EQ(Text("_thintMenu"), "50");
  EXPECT_EQ(Text("_tpointMenu"), "0");
  EXPECT_TRUE(Visible("title/links"));
  // Unlocked chapters tell how far the player got; the first riddle was solved before.
  EXPECT_EQ(Text("chapter/0/progress"), "1/3 terjawab");
  EXPECT_TRUE(Visible("chapter/1/progress"));
  // The third chapter is locked, so it has no progress line.
  EXPECT_FALSE(Visible("chapter/2/progress"));
}

// Each chapter button names its theme under the caption, locked or not; a chapter the table
// gives no theme shows no theme line at all (not an empty one left over from before).
TEST_F(ChapterMenuTest, EachChapterButtonShowsItsThemeUnderItsCaption) {
  std::string chapters = SmallChapters();
  // The trailing comma is part of the search text, so "ID":1 cannot match the beginning of a
  // longer number such as 10.
  const std::string first = "\"ID\":1,";
  const std::string third = "\"ID\":3,";
  // replace() throws when it is given npos, so a changed table format has to stop the test here,
  // with the table printed.
  ASSERT_NE(chapters.find(first), std::string::npos) << chapters;
  ASSERT_NE(chapters.find(third), std::string::npos);
  // The theme goes in right behind the ID, and the ID text is put back with it. Chapter 2 is left
  // alone as the case without a theme.
  chapters.replace(chapters.find(first), first.size(), first + " \"Tema\": \"Dunia Hewan\",");
  chapters.replace(chapters.find(third), third.size(), third + " \"Tema\": \"Main Kata\",");
  UseTables(SmallQuiz(), chapters);
  StartGameScene();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);

  EXPECT_EQ(Text("chapter/0/_label"), "LEVEL 1");
  EXPECT_EQ(Text("chapter/0/theme"), "Dunia Hewan");
  EXPECT_TRUE(Visible("chapter/0/theme"));
  EXPECT_FALSE(Visible("chapter/1/theme"));
  EXPECT_EQ(Text("chapter/2/theme"), "Main Kata");
  EXPECT_TRUE(Visible("chapter/2/theme"));
  // The theme stands below the caption.
  EXPECT_LT(Find("chapter/0/theme")->localPosition.y, Find("chapter/0/_label")->localPosition.y);
}

// One purchase attempt: the coins at the start, whether they suffice, and the coins left. PrintTo
// makes GoogleTest report the name instead of the raw bytes of the struct.
struct PurchaseCase {
  const char* name;
  int32_t coins;
  bool bought;
  int32_t coinsAfter;
  friend void PrintTo(const PurchaseCase& c, std::ostream* out) { *out << c.name; }
};

class ChapterPurchaseTest : public MenuFixture,
                            public ::testing::WithParamInterface<PurchaseCase> {};

// The second chapter costs 50: exactly 50 coins buy it, 49 leave everything as it was.
TEST_P(ChapterPurchaseTest, PurchaseOfTheSecondChapter) {
  const PurchaseCase& c = GetParam();
  // Saved before the start, so the game comes up with these coins, as if they were earned in an
  // earlier run.
  Store().SetInt(SaveDataManager::kPointKey, c.coins);
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);

  // Pressing a locked chapter selects it and opens the prompt, but the scene stays SCENE_TITLE.
  // The price waits in _cost until the purchase.
  ASSERT_TRUE(Press("chapter/1"));
  EXPECT_EQ(GameController::_chapterSelect, 1);
  EXPECT_EQ(UIGameManager::Instance->_cost, 50);
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_TITLE);
  EXPECT_TRUE(Visible("purchasePrompt"));
  EXPECT_EQ(Text("purchasePrompt/offer"),
            "Buka LEVEL 2 seharga 50 koin? Koinmu: " + std::to_string(c.coins));
  EXPECT_EQ(Visible("purchasePrompt/shortfall"), !c.bought);
  EXPECT_EQ(Get<platform::Button>("PurchaseChapter")->interactable, c.bought);
  nlohmann::json state = State();
  EXPECT_EQ(state["menu"]["pendingCost"], 50);
  EXPECT_EQ(state["menu"]["purchasePromptOpen"], true);

  // Drops the sounds of the press above, so that what is counted below belongs to the purchase
  // alone.
  test_support::PlayedSounds().clear();
  // The operation itself, whatever the prompt allows.
  UIGameManager::Instance->PurchaseChapter();
  RunFrames(1);

  EXPECT_EQ(GameController::_point, c.coinsAfter);
  // The default of -1 tells a stored 0 from a missing key, which matters when 50 coins pay for a
  // price of 50.
  EXPECT_EQ(Store().GetInt(SaveDataManager::kPointKey, -1), c.coinsAfter);
  EXPECT_EQ(GameContentManager::Instance->_chapterItems[1]._unlocked, c.bought ? 1 : 0);
  EXPECT_EQ(Visible("chapter/1/_lock"), !c.bought);
  // Bought or not, the caption and the price stay.
  EXPECT_EQ(Text("chapter/1/_label"), "LEVEL 2");
  EXPECT_EQ(Text("chapter/1/_labelCost"), "50");
  EXPECT_TRUE(Visible("chapter/1/_labelCost"));
  EXPECT_EQ(UIGameManager::Instance->_levelList[1]->_unlocked, c.bought ? 1 : 0);
  if (c.bought) {
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sfxConfirm"});
    EXPECT_EQ(Store().GetInt(SaveDataManager::ChapterUnlockKey(2), -1), 1);
    EXPECT_EQ(Text("_tpointMenu"), std::to_string(c.coinsAfter));
    EXPECT_EQ(Text("_thintMenu"), "50");
  } else {
    EXPECT_TRUE(Sounds().empty());
    // A refused purchase must not write the flag at all, not even as 0.
    EXPECT_FALSE(Store().HasKey(SaveDataManager::ChapterUnlockKey(2)));
    EXPECT_EQ(Text("_tpointMenu"), std::to_string(c.coins));
    // The prompt still tells the player why nothing happens.
    EXPECT_TRUE(Visible("purchasePrompt/shortfall"));
  }
}

// The names become part of the test names, so they hold letters only. With 70 coins the price of
// 50 leaves 20, which shows that the price is subtracted and the balance not just cleared.
INSTANTIATE_TEST_SUITE_P(Coins, ChapterPurchaseTest,
                         ::testing::Values(PurchaseCase{"FiftyCoinsBuyIt", 50, true, 0},
                                           PurchaseCase{"FortyNineCoinsDoNothing", 49, false, 49},
                                           PurchaseCase{"SeventyCoinsLeaveTwenty", 70, true, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// Goes the player's way through the prompt's own button, where the parameterised test calls
// PurchaseChapter directly.
TEST_F(ChapterMenuTest,
       BuyingThroughThePromptUnlocksTheChapterClosesThePromptAndTheNextPressOpensIt) {
  // 95 coins cover the price of 90 and leave the 5 checked below.
  Store().SetInt(SaveDataManager::kPointKey, 95);
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);

  ASSERT_TRUE(Press("chapter/2"));
  EXPECT_EQ(Text("purchasePrompt/offer"), "Buka LEVEL 3 seharga 90 koin? Koinmu: 95");
  ASSERT_TRUE(Press("PurchaseChapter"));
  RunFrames(1);
  EXPECT_FALSE(Visible("purchasePrompt"));
  EXPECT_FALSE(Visible("chapter/2/_lock"));
  EXPECT_EQ(Text("_tpointMenu"), "5");
  EXPECT_EQ(Store().GetInt(SaveDataManager::ChapterUnlockKey(3), 0), 1);
  // Every chapter's flag is stored, the untouched ones with their values.
  EXPECT_EQ(Store().GetInt(SaveDataManager::ChapterUnlockKey(2), -1), 0);

  // The same button now takes the other path: the chapter is unlocked, so the press opens its
  // stage menu instead of the prompt.
  ASSERT_TRUE(Press("chapter/2"));
  RunFrames(1);
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_STAGE_MENU);
  EXPECT_TRUE(Visible("stages"));
  EXPECT_EQ(Text("stages/title"), "LEVEL 3");
}

// _cost is written when a locked chapter is pressed. Neither cancelling nor opening an unlocked
// chapter resets it, so 90 remains visible in the state after both.
TEST_F(ChapterMenuTest,
       CancellingThePromptKeepsThePendingPriceAndAnUnlockedChapterLeavesItAsItWas) {
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  ASSERT_TRUE(Press("chapter/2"));
  ASSERT_TRUE(Press("CancelPuchaseChapter"));
  EXPECT_FALSE(Visible("purchasePrompt"));
  EXPECT_EQ(UIGameManager::Instance->_cost, 90);
  EXPECT_EQ(State()["menu"]["purchasePromptOpen"], false);

  ASSERT_TRUE(Press("chapter/0"));
  RunFrames(1);
  EXPECT_EQ(GameController::_chapterSelect, 0);
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_STAGE_MENU);
  EXPECT_EQ(UIGameManager::Instance->_cost, 90);
  EXPECT_EQ(State()["menu"]["pendingCost"], 90);
}

// The two buttons differ in order, and the recorder shows it by keeping the sounds already played
// at each scene change. ButtonRandomMode has no sfxConfirm in that snapshot but one afterwards;
// BackToGame already has sfxCancel in it.
TEST_F(ChapterMenuTest,
       ButtonRandomModeAnnouncesTheScreenBeforeItsSoundAndBackToGamePlaysItsSoundFirst) {
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  // Starts from another mode, so that RANDOM below can only come from the press.
  GameController::_curGameMode = GAME_MODE::CASUAL;
  SceneChangeRecorder recorder;
  recorder.Listen();

  test_support::PlayedSounds().clear();
  ASSERT_TRUE(Press("ButtonRandomMode"));
  ASSERT_EQ(recorder.scenes, std::vector<GAME_SCENE>{GAME_SCENE::SCENE_INGAME});
  EXPECT_EQ(std::count(recorder.soundsAtChange[0].begin(), recorder.soundsAtChange[0].end(),
                       "sfxConfirm"),
            0);
  EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), "sfxConfirm"), 1);
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::RANDOM);
  RunFrames(1);
  EXPECT_FALSE(Visible("title"));

  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  // Both lists are emptied together, so that entry 0 of each belongs to the BackToGame press and
  // not to the change back to the title.
  recorder.scenes.clear();
  recorder.soundsAtChange.clear();
  test_support::PlayedSounds().clear();
  ASSERT_TRUE(Press("BackToGame"));
  ASSERT_EQ(recorder.scenes, std::vector<GAME_SCENE>{GAME_SCENE::SCENE_INGAME});
  EXPECT_EQ(recorder.soundsAtChange[0], std::vector<std::string>{"sfxCancel"});
}

// PrintTo shows the number, so a failing case is named by its input.
struct RomanCase {
  int32_t number;
  const char* roman;
  friend void PrintTo(const RomanCase& c, std::ostream* out) { *out << c.number; }
};

class RomanNumeralTest : public ::testing::TestWithParam<RomanCase> {};

TEST_P(RomanNumeralTest, ToRoman) {
  EXPECT_EQ(LevelClass::ToRoman(GetParam().number), GetParam().roman);
}

// Zero and negative numbers have no numeral and give an empty text; INT32_MIN is included because
// its negation does not fit in 32 bits. 1994 combines the subtractive pairs: M, CM, XC, IV. From
// 4000 on, M simply repeats.
INSTANTIATE_TEST_SUITE_P(Table, RomanNumeralTest,
                         ::testing::Values(RomanCase{0, ""}, RomanCase{-3, ""},
                                           RomanCase{INT32_MIN, ""}, RomanCase{1, "I"},
                                           RomanCase{4, "IV"}, RomanCase{9, "IX"},
                                           RomanCase{14, "XIV"}, RomanCase{40, "XL"},
                                           RomanCase{90, "XC"}, RomanCase{400, "CD"},
                                           RomanCase{1994, "MCMXCIV"}, RomanCase{3999, "MMMCMXCIX"},
                                           RomanCase{4000, "MMMM"}));

// Regression: a recursive conversion needs one call per "M" and overflows the stack long
// before the largest number.
TEST(RomanNumeral, TheLargestNumberIsWrittenWithoutRunningOutOfStack) {
  const std::string roman = LevelClass::ToRoman(INT32_MAX);
  const std::size_t thousands = static_cast<std::size_t>(INT32_MAX / 1000);
  // substr() below throws when its start lies past the end, so the length is checked first.
  ASSERT_GT(roman.size(), thousands);
  // The first character other than M sits at index 2147483, so exactly that many M stand before
  // it.
  EXPECT_EQ(roman.find_first_not_of('M'), thousands);
  EXPECT_EQ(roman.substr(thousands), "DCXLVII");  // 2147483647 = 2147483 thousands + 647
}

// Arguments of one SetUp call and what the button must show for them. The caption's number is id +
// 1.
struct SetUpCase {
  int32_t id, cost, unlocked;
  const char* caption;
  const char* price;
  bool lockShown;
};

// Calls SetUp directly with values the tables would hardly hold. A price of 0 or less is written
// but hidden, and INT32_MAX as id needs a caption number that no longer fits in 32 bits.
TEST_F(ChapterMenuTest, SetUpWritesCaptionPriceAndLock) {
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  const SetUpCase cases[] = {
      {0, 25, 0, "LEVEL 1", "25", true},   {2, 0, 1, "LEVEL 3", "0", false},
      {1, 40, 2, "LEVEL 2", "40", true},  // only exactly 1 means unlocked
      {9, -5, -1, "LEVEL 10", "-5", true}, {INT32_MAX, 7, 1, "LEVEL 2147483648", "7", false},
  };
  // One button serves all cases, so each SetUp must overwrite what the case before left. Its
  // object keeps the name chapter/0 whatever id it is given.
  LevelClass* button = UIGameManager::Instance->_levelList[0];
  for (const SetUpCase& c : cases) {
    SCOPED_TRACE(c.caption);
    button->SetUp(c.id, c.cost, c.unlocked);
    EXPECT_EQ(button->_id, c.id);
    EXPECT_EQ(button->_cost, c.cost);
    EXPECT_EQ(button->_unlocked, c.unlocked);
    EXPECT_EQ(Text("chapter/0/_label"), c.caption);
    EXPECT_EQ(Text("chapter/0/_labelCost"), c.price);
    EXPECT_EQ(Visible("chapter/0/_labelCost"), c.cost > 0);
    EXPECT_EQ(Visible("chapter/0/_lock"), c.lockShown);
  }
}

TEST_F(ChapterMenuTest, CountersFollowTheCurrencyEventAndTheHintCountIsStored) {
  StartSmallGame();
  GameController::AddPoint(12);
  // The hint count is assigned directly; the event that follows has to bring it to the label and
  // into the store.
  GameController::_hint = 7;
  EventManager::UpdateUICurrencyMethod();
  EXPECT_EQ(Text("_tpointMenu"), "12");
  EXPECT_EQ(Text("_thintMenu"), "7");
  EXPECT_EQ(Store().GetInt(SaveDataManager::kHintKey, -1), 7);
}

// 30 coins fall short of the price of 50, and 20 more reach it exactly. No frame runs after
// AddPoint, so the open prompt has to be refreshed within that call.
TEST_F(ChapterMenuTest, TheOfferFollowsTheCoinsWhileThePromptIsOpen) {
  Store().SetInt(SaveDataManager::kPointKey, 30);
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  ASSERT_TRUE(Press("chapter/1"));
  EXPECT_FALSE(Get<platform::Button>("PurchaseChapter")->interactable);
  GameController::AddPoint(20);
  EXPECT_EQ(Text("purchasePrompt/offer"), "Buka LEVEL 2 seharga 50 koin? Koinmu: 50");
  EXPECT_TRUE(Get<platform::Button>("PurchaseChapter")->interactable);
  EXPECT_FALSE(Visible("purchasePrompt/shortfall"));
}

TEST_F(ChapterMenuTest, ManyChaptersShrinkTheGridNotTheButtons) {
  std::string chapters = "[";
  // Builds IDs 1 to 11 with prices 10 to 110, with a comma before each entry but the first.
  for (int i = 1; i <= 11; ++i) chapters += (i > 1 ? "," : "") + Chapter(i, i * 10);
  chapters += "]";
  UseTables(SmallQuiz(), chapters);
  StartGameScene();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  ASSERT_EQ(UIGameManager::Instance->_levelList.size(), 11u);
  // The container is scaled down while each button keeps its own scale of 1, so the whole grid
  // shrinks evenly.
  EXPECT_LT(Find("title/chapters")->localScale.x, 1.0f);
  for (LevelClass* level : UIGameManager::Instance->_levelList) {
    EXPECT_EQ(level->gameObject()->localScale.x, 1.0f);
  }
  // The odd one out sits in the middle of its row.
  EXPECT_EQ(Find("chapter/10")->localPosition.x, 0.0f);
  EXPECT_EQ(Text("chapter/10/_label"), "LEVEL 11");
}

}  // namespace

namespace {

// A stage riddle is on the puzzle screen when the player goes back to the title and picks
// random mode: the puzzle screen must not go on showing the stage under a random-mode flag.
TEST_F(ChapterMenuTest, RandomModeAfterAStageLoadsARiddleOfTheShuffledOrder) {
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  ASSERT_TRUE(Press("chapter/0"));
  RunFrames(1);
  ASSERT_TRUE(Press("stage/0"));
  RunFrames(1);
  // Makes sure a stage riddle really was loaded; otherwise the label check at the end would say
  // nothing about a leftover stage.
  ASSERT_EQ(UI_GAME::Instance->_tstage->Text(), "STAGE 1-1");
  // Takes the way back in two steps, from the puzzle screen to the stage menu and then by
  // BackButton to the title.
  UI_GAME::Instance->ButtonBackToStageMenu();
  RunFrames(1);
  ASSERT_TRUE(Visible("stages"));
  ASSERT_TRUE(Press("BackButton"));
  RunFrames(1);
  ASSERT_TRUE(Press("ButtonRandomMode"));
  RunFrames(1);
  EXPECT_EQ(GameController::_curGameMode, GAME_MODE::RANDOM);
  // The label must have been rewritten: with the mode flag alone changed, it would still read
  // STAGE 1-1.
  EXPECT_EQ(UI_GAME::Instance->_tstage->Text(), "RANDOM MODE");
  EXPECT_FALSE(Visible("title"));
}

}  // namespace
