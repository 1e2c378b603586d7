#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/MenuFixture.h"
#include "platform/FocusNavigator.h"
#include "platform/KeyRouter.h"
#include "play/UI_GAME.h"

namespace {
using platform::Key;

// The game played from the keyboard alone: Tab and the arrows move the focus ring, Return
// and Space press, letters type.
class KeyboardNavigation : public MenuFixture {
 protected:
  // Empty when nothing has the focus.
  std::string Focus() const { return State()["focus"].get<std::string>(); }
  void KeyPress(Key key) {
    engine->Keys().KeyDown(key);
    RunFrames(1);
  }
  // Records the focus after each key, so the starting point is not in the list and back() is where
  // the walk ended.
  std::vector<std::string> Walk(Key key, int steps) {
    std::vector<std::string> visited;
    for (int i = 0; i < steps; ++i) {
      KeyPress(key);
      visited.push_back(Focus());
    }
    return visited;
  }
};

TEST_F(KeyboardNavigation, OnTheTitleTabGoesRowByRowFromTheBackButtonToTheLinks) {
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  EXPECT_EQ(Focus(), "");
  const auto order = Walk(Key::Tab, 9);
  EXPECT_EQ(order, (std::vector<std::string>{"BackToGame", "ToggleSound", "OpenSettings",
                                             "chapter/0", "chapter/1", "chapter/2",
                                             "ButtonRandomMode", "PlayDaily", "OpenStats"}));
  // Then the link row, and round again to the start.
  std::vector<std::string> rest;
  for (std::string id = (KeyPress(Key::Tab), Focus()); id != "BackToGame" && rest.size() < 20;
       id = (KeyPress(Key::Tab), Focus())) {
    rest.push_back(id);
  }
  ASSERT_FALSE(rest.empty());
  ASSERT_LT(rest.size(), 20u);
  for (const auto& id : rest) EXPECT_EQ(id.rfind("title/links/", 0), 0u) << id;
  EXPECT_EQ(Walk(Key::ShiftTab, 1).back(), rest.back());
}

TEST_F(KeyboardNavigation, ArrowsMoveBetweenChapterButtonsAndBetweenStageButtons) {
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  Walk(Key::Tab, 4);
  ASSERT_EQ(Focus(), "chapter/0");
  // Two columns: the third chapter sits alone under them, centred; "Main Acak" stands straight
  // under the first column, "Tebakan Harian" nearer the middle.
  EXPECT_EQ(Walk(Key::Right, 1).back(), "chapter/1");
  EXPECT_EQ(Walk(Key::Left, 1).back(), "chapter/0");
  EXPECT_EQ(Walk(Key::Down, 1).back(), "ButtonRandomMode");
  EXPECT_EQ(Walk(Key::Right, 2), (std::vector<std::string>{"PlayDaily", "OpenStats"}));
  EXPECT_EQ(Walk(Key::Left, 1).back(), "PlayDaily");
  EXPECT_EQ(Walk(Key::Up, 2), (std::vector<std::string>{"chapter/2", "chapter/0"}));
  // Return opens the focused chapter's stages; there the arrows walk the stage grid.
  KeyPress(Key::Return);
  ASSERT_EQ(GameController::_curScene, GAME_SCENE::SCENE_STAGE_MENU);
  EXPECT_EQ(Focus(), "");  // the chapter button went with its screen
  KeyPress(Key::Down);
  EXPECT_EQ(Focus(), "BackButton");
  EXPECT_EQ(Walk(Key::Down, 1).back(), "stage/0");
  EXPECT_EQ(Walk(Key::Right, 2), (std::vector<std::string>{"stage/1", "stage/2"}));
  EXPECT_EQ(Walk(Key::Left, 1).back(), "stage/1");
  KeyPress(Key::Space);
  EXPECT_FALSE(Visible("stages"));
  EXPECT_EQ(UI_GAME::Instance->_tstage->Text(), "STAGE 1-2");
}

TEST_F(KeyboardNavigation,
       EnterPressesTheFocusedButtonAndTheSettingsPopupKeepsTheFocusUntilItCloses) {
  StartSmallGame();
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  Walk(Key::Tab, 3);
  ASSERT_EQ(Focus(), "OpenSettings");
  KeyPress(Key::Return);
  ASSERT_TRUE(Visible("settingsPopup"));
  EXPECT_EQ(Focus(), "SoundOn");
  EXPECT_EQ(Walk(Key::Tab, 8), (std::vector<std::string>{
                                   "SoundOff", "TextSizeNormal", "TextSizeBesar", "MotionNormal",
                                   "MotionKurangi", "OpenTransfer", "CloseSettings", "SoundOn"}));
  EXPECT_EQ(Walk(Key::Down, 2), (std::vector<std::string>{"TextSizeNormal", "MotionNormal"}));
  KeyPress(Key::Right);
  KeyPress(Key::Space);
  EXPECT_EQ(State()["settings"]["motion"], "Kurangi");
  EXPECT_EQ(Focus(), "MotionKurangi");
  EXPECT_EQ(Walk(Key::Down, 2), (std::vector<std::string>{"OpenTransfer", "CloseSettings"}));
  KeyPress(Key::Return);
  EXPECT_FALSE(Visible("settingsPopup"));
  EXPECT_EQ(Focus(), "OpenSettings");
  // The back key closes it as well, and the focus still comes back.
  KeyPress(Key::Return);
  ASSERT_TRUE(Visible("settingsPopup"));
  PressBackKey();
  EXPECT_FALSE(Visible("settingsPopup"));
  EXPECT_EQ(Focus(), "OpenSettings");
}

TEST_F(KeyboardNavigation, OnThePuzzleScreenTabSkipsTheLetterKeysAndLettersStillType) {
  StartSmallGame();
  ASSERT_EQ(GameController::_curScene, GAME_SCENE::SCENE_INGAME);
  const auto order = Walk(Key::Tab, 8);
  EXPECT_EQ(order, (std::vector<std::string>{
                       "button/ButtonBackToStageMenu", "button/ShowExitDialog", "button/AskFriend",
                       "button/ShowDialogUseCoinForHint", "_videoAnim", "button/ShowSendTebakan",
                       "_buttonSkip", "button/ButtonBackToStageMenu"}));
  // Typing goes on as before, with the ring where it was.
  const std::string answer = UI_GAME::Instance->_answer;
  const int before = static_cast<int>(State()["puzzle"]["entered"].get<std::string>().size());
  KeyPress(static_cast<Key>(answer[1] - 'A'));
  EXPECT_GT(static_cast<int>(State()["puzzle"]["entered"].get<std::string>().size()), before);
  EXPECT_EQ(Focus(), "button/ButtonBackToStageMenu");
  // The exit popup takes the focus on its safe answer (Enter in a hurry must not quit);
  // Escape closes it and gives the focus back.
  Walk(Key::Tab, 1);
  ASSERT_EQ(Focus(), "button/ShowExitDialog");
  KeyPress(Key::Space);
  ASSERT_TRUE(Visible("_ShowExitInGamePopUp"));
  EXPECT_EQ(Focus(), "exit/HideExitDialog");
  EXPECT_EQ(Walk(Key::Tab, 2),
            (std::vector<std::string>{"exit/KeluarGame", "exit/HideExitDialog"}));
  PressBackKey();
  EXPECT_FALSE(Visible("_ShowExitInGamePopUp"));
  EXPECT_EQ(Focus(), "button/ShowExitDialog");
}

// Regression: after any Tab the focus stayed on the header's back arrow when a riddle was
// solved, so Return left the riddle instead of continuing. The solved panel takes the focus
// on its continue button, from nothing focused and from the back arrow alike.
TEST_F(KeyboardNavigation, ASolvedRiddleFocusesItsContinueButtonAndReturnContinues) {
  StartSmallGame();
  for (const int tabs : {0, 1}) {
    SCOPED_TRACE(tabs == 0 ? "nothing focused" : "focus on the back arrow");
    Walk(Key::Tab, tabs);
    if (tabs == 1) ASSERT_EQ(Focus(), "button/ButtonBackToStageMenu");
    std::string letters;
    for (char letter : UI_GAME::Instance->_answer) {
      if (letter != ' ') letters += letter;
    }
    for (std::size_t i = 0; i < letters.size(); ++i) {
      if (UI_GAME::Instance->_indexKeys[i] == 0)
        KeyPress(static_cast<Key>(letters[i] - 'A'));  // not given away
    }
    ASSERT_TRUE(Visible("_keteranganBox"));
    EXPECT_EQ(Focus(), "button/ButtonLanjutaja");
    const std::string solved = State()["puzzle"]["question"].get<std::string>();
    KeyPress(Key::Return);
    EXPECT_FALSE(Visible("_keteranganBox"));
    EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_INGAME);
    EXPECT_NE(State()["puzzle"]["question"].get<std::string>(), solved);
    EXPECT_EQ(Focus(), "");
  }
}

// Regression: Escape opened the exit dialog with the focus on "Ya, keluar", so Escape then
// Enter quit. It opens on "Batal"; Escape again closes it; nothing quits.
TEST_F(KeyboardNavigation, EscapeThenEnterNeverQuits) {
  StartSmallGame();
  PressBackKey();
  ASSERT_TRUE(Visible("_ShowExitInGamePopUp"));
  EXPECT_EQ(Focus(), "exit/HideExitDialog");
  KeyPress(Key::Return);
  EXPECT_FALSE(Visible("_ShowExitInGamePopUp"));
  EXPECT_FALSE(engine->QuitRequested());
  PressBackKey();
  ASSERT_TRUE(Visible("_ShowExitInGamePopUp"));
  PressBackKey();
  EXPECT_FALSE(Visible("_ShowExitInGamePopUp"));
  EXPECT_FALSE(engine->QuitRequested());
}

// The dialogs that spend open on the answer that spends nothing.
TEST_F(KeyboardNavigation, ASpendingDialogOpensOnItsSafeAnswer) {
  StartSmallGame();
  ASSERT_TRUE(Press("button/ShowDialogUseCoinForHint"));
  EXPECT_EQ(Focus(), "useCoin/HideDialogUseCoinForHint");
  const int32_t hints = GameController::_hint;
  KeyPress(Key::Return);
  EXPECT_FALSE(Visible("_ShowUseCoinPopUp"));
  EXPECT_EQ(GameController::_hint, hints);

  // A chapter's price offer as well.
  GameController::_point = 10000;
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  ASSERT_TRUE(Press("chapter/1"));
  ASSERT_TRUE(Visible("purchasePrompt"));
  EXPECT_EQ(Focus(), "CancelPuchaseChapter");
  KeyPress(Key::Return);
  EXPECT_FALSE(Visible("purchasePrompt"));
  EXPECT_EQ(GameController::_point, 10000);
}

}  // namespace
