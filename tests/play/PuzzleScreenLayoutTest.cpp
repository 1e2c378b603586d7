#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/GameController.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"
#include "play/InputTextClass.h"
#include "play/PuzzleLayout.h"
#include "play/PuzzleNotice.h"
#include "play/PuzzleScreenFixture.h"
#include "play/UI_GAME.h"

namespace {
constexpr float kCanvasWidth = 720.0f;
constexpr float kCanvasHeight = 1280.0f;
constexpr float kTolerance = 0.5f;

bool Inside(const platform::Rect& inner, const platform::Rect& outer) {
  return inner.x >= outer.x - kTolerance && inner.y >= outer.y - kTolerance &&
         inner.x + inner.width <= outer.x + outer.width + kTolerance &&
         inner.y + inner.height <= outer.y + outer.height + kTolerance;
}

bool Overlap(const platform::Rect& a, const platform::Rect& b) {
  return a.x < b.x + b.width - kTolerance && b.x < a.x + a.width - kTolerance &&
         a.y < b.y + b.height - kTolerance && b.y < a.y + a.height - kTolerance;
}

std::string Describe(const platform::Rect& rect) {
  return "[" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
         std::to_string(rect.width) + ", " + std::to_string(rect.height) + "]";
}

const platform::Rect kCanvas{0.0f, 0.0f, kCanvasWidth, kCanvasHeight};
}  // namespace

class PuzzleScreenLayoutTest : public PuzzleScreenFixture {
 protected:
  platform::Rect RectOf(const std::string& id) {
    auto* object = Find(id);
    return object != nullptr ? platform::CanvasRect(*object) : platform::Rect{};
  }

  // Every visible object under `id` that draws something or takes a press.
  std::vector<platform::Rect> RectsUnder(const std::string& id) {
    std::vector<platform::Rect> rects;
    auto* root = Find(id);
    if (root == nullptr) return rects;
    engine->ForEachObject([&](platform::GameObject& object) {
      if (!object.ActiveInHierarchy() || object.width <= 0.0f || object.height <= 0.0f) return;
      for (auto* node = &object; node != nullptr; node = node->Parent()) {
        if (node == root) {
          rects.push_back(platform::CanvasRect(object));
          return;
        }
      }
    });
    return rects;
  }

  // Shows the riddle at `index` as a stage, the way the stage selection does.
  void ShowRiddle(int32_t index) {
    GameController::_puzzleSelectId = index;
    GameController::_chapterSelect = Content()._items[static_cast<std::size_t>(index)]._chapterId;
    GameController::_StageSelect = Content()._items[static_cast<std::size_t>(index)]._id;
    Screen().StartStage();
  }

  void TypeTheAnswer() {
    const std::string answer = Screen()._answer;
    for (std::size_t k = 0; k < answer.size() && !Screen()._entryClosed; ++k) {
      if (Screen()._indexKeys[k] == 0) Screen().KeyDown(std::string(1, answer[k]));
    }
  }

  // Checks the rows of the riddle on screen; returns the widest row's width on the canvas.
  void CheckRows(const std::string& answer) {
    SCOPED_TRACE(answer);
    auto& screen = Screen();
    ASSERT_EQ(screen._inputBoxList.size(), screen._inputHintBoxList.size());
    ASSERT_FALSE(screen._inputBoxList.empty());
    std::map<int, std::pair<float, float>> rows;  // top edge → left and right edges
    float boxWidth = 0.0f;
    float top = kCanvasHeight;
    float bottom = 0.0f;
    for (std::size_t k = 0; k < screen._inputBoxList.size(); ++k) {
      const platform::Rect box = platform::CanvasRect(*screen._inputBoxList[k]->gameObject());
      const platform::Rect hint = platform::CanvasRect(*screen._inputHintBoxList[k]->gameObject());
      EXPECT_TRUE(Inside(box, kCanvas)) << "box " << k << " leaves the canvas: " << Describe(box);
      // The given letters stand in their own boxes: the hint row lies exactly over the answer row.
      EXPECT_NEAR(hint.x, box.x, 0.01f) << "box " << k;
      EXPECT_NEAR(hint.y, box.y, 0.01f) << "box " << k;
      EXPECT_NEAR(hint.width, box.width, 0.01f) << "box " << k;
      if (screen._indexKeys[k] == 1) {
        auto* given = screen._inputHintBoxList[k];
        EXPECT_TRUE(given->_answerBox->Enabled()) << "given letter " << k << " is not shown";
        EXPECT_EQ(given->_tText->Text(), std::string(1, screen._answer[k]));
        EXPECT_TRUE(Inside(platform::CanvasRect(*given->_tText->gameObject()), box))
            << "letter " << k;
      }
      auto& row = rows.try_emplace(static_cast<int>(std::lround(box.y)), box.x, box.x + box.width)
                      .first->second;
      row.first = std::min(row.first, box.x);
      row.second = std::max(row.second, box.x + box.width);
      boxWidth = box.width;
      top = std::min(top, box.y);
      bottom = std::max(bottom, box.y + box.height);
    }
    float widest = 0.0f;
    for (const auto& [y, edges] : rows) widest = std::max(widest, edges.second - edges.first);
    // The widest row fills 90 % of the width, unless the boxes reached their ceiling or the
    // rows their height.
    const bool ceiling = std::abs(boxWidth - UI_GAME::kMaxBoxWidth) < 0.05f;
    const bool tall = std::abs((bottom - top) - UI_GAME::kRowsHeight) < 0.05f;
    if (!ceiling && !tall) EXPECT_NEAR(widest, UI_GAME::kRowsFillWidth, kTolerance);
    EXPECT_LE(widest, UI_GAME::kRowsFillWidth + kTolerance);
    EXPECT_LE(boxWidth, UI_GAME::kMaxBoxWidth + 0.05f);
    EXPECT_LE(bottom - top, UI_GAME::kRowsHeight + kTolerance);
    // Nothing else of the screen lies under a box.
    for (const std::string& other : {"questionBox", "_buttons", "_dorimbaSpine", "keyboard"}) {
      for (const platform::Rect& rect : RectsUnder(other)) {
        for (auto* answerBox : screen._inputBoxList) {
          const platform::Rect box = platform::CanvasRect(*answerBox->gameObject());
          EXPECT_FALSE(Overlap(box, rect))
              << other << " " << Describe(rect) << " overlaps a box " << Describe(box);
        }
      }
    }
  }

  void CheckSolvedPanel(const std::string& answer) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(Screen()._entryClosed);
    const platform::Rect panel = RectOf("_keteranganBox/panel");
    EXPECT_TRUE(Inside(panel, kCanvas));
    for (auto* box : Screen()._inputBoxList) {
      EXPECT_FALSE(Overlap(panel, platform::CanvasRect(*box->gameObject())))
          << "the explanation covers a box " << Describe(platform::CanvasRect(*box->gameObject()));
    }
    // The banner is laid out whether or not an ad fills it.
    EXPECT_FALSE(Overlap(panel, RectOf("ad/banner")))
        << Describe(panel) << " under " << Describe(RectOf("ad/banner"));
    // No key of the hidden keyboard or other control shows beside the panel.
    EXPECT_TRUE(RectsUnder("keyboard").empty());
  }
};

// Every riddle of the table the game is built with, whatever it holds: the boxes stay on the
// canvas and clear of the other controls, a given letter sits in its own box, the widest row
// fills the width as chosen, and the solved panel hides no box and lies above the banner.
TEST_F(PuzzleScreenLayoutTest, EveryBuiltInRiddleIsLaidOutInsideTheCanvasAndClearOfTheSolvedPanel) {
  StartGameScene();
  ASSERT_NE(UI_GAME::Instance, nullptr);
  const int32_t count = static_cast<int32_t>(Content()._items.size());
  ASSERT_GT(count, 0);
  for (int32_t index = 0; index < count; ++index) {
    ShowRiddle(index);
    RunFrames(1);
    const std::string answer = Content()._items[static_cast<std::size_t>(index)]._answer;
    ASSERT_EQ(Screen()._shownPuzzle, index);
    CheckRows(answer);
    TypeTheAnswer();
    CheckSolvedPanel(answer);
    if (HasFailure()) break;  // one riddle's report is enough to mend the layout
  }
}

struct RowsCase {
  const char* name;
  const char* answer;
  std::size_t rows;
};

const RowsCase kRowsCases[] = {
    {"ShortestWordReachesTheCeiling", "HIU", 1},
    {"OneLongRow", "KEMBANG API", 1},
    {"TwoRows", "PEMADAM KEBAKARAN", 2},
    {"ThreeRows", "ABCDEFGHIJ ABCDEFGHIJ ABCDEFGHIJ ABCDE", 3},
    {"FirstRowEmpty", "ABCDEFGHIJKLMNOP", 2},
};

class PuzzleRowsTest : public PuzzleScreenLayoutTest,
                       public ::testing::WithParamInterface<RowsCase> {};

// One, two and three rows of short and long answers keep their row spacing and the rules above.
TEST_P(PuzzleRowsTest, RowsFitTheCanvasAndKeepTheirSpacing) {
  StartWith({Riddle(0, 1, GetParam().answer, 1)});
  CheckRows(GetParam().answer);
  const AnswerLayout layout = LayOutAnswer(GetParam().answer);
  EXPECT_EQ(layout.rows.size(), GetParam().rows);
  // Spacing between rows: the layout's step times both scales.
  const float scale = Screen()._answerRows->localScale.y * Screen()._inputContainer->localScale.y;
  const auto& boxes = Screen()._inputBoxList;
  const platform::Rect first = platform::CanvasRect(*boxes.front()->gameObject());
  const platform::Rect last = platform::CanvasRect(*boxes.back()->gameObject());
  const std::size_t filled = static_cast<std::size_t>(std::count_if(
      layout.rows.begin(), layout.rows.end(), [](const std::string& row) { return !row.empty(); }));
  EXPECT_NEAR(last.y - first.y, kRowStep * scale * static_cast<float>(filled - 1), 0.05f);
  // The containers keep their own scale.
  EXPECT_FLOAT_EQ(Screen()._inputContainer->localScale.x,
                  ContainerScale(std::string(GetParam().answer).size()));
  EXPECT_FLOAT_EQ(Screen()._inputContainerHint->localScale.x,
                  Screen()._inputContainer->localScale.x);
}

INSTANTIATE_TEST_SUITE_P(Answers, PuzzleRowsTest, ::testing::ValuesIn(kRowsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A given letter used to be drawn in a separate row far above the answer row, so players typed
// it again and the cursor silently stepped over it (CICAK with I given, typed C-I-C-A-K, read
// CIICA). Now the given letter is in its own answer box and the next box is marked.
TEST_F(PuzzleScreenLayoutTest, GivenLetterStandsInItsBoxAndTheNextBoxIsMarked) {
  StartWith({Riddle(0, 1, "CICAK", 2)});
  auto focused = [&] {
    std::vector<int> marked;
    for (std::size_t k = 0; k < Screen()._inputBoxList.size(); ++k) {
      if (Screen()._inputBoxList[k]->Focused()) marked.push_back(static_cast<int>(k));
    }
    return marked;
  };
  EXPECT_EQ(focused(), std::vector<int>{0});
  Type("C");
  // The cursor stepped over the given I: the mark is on the third box.
  EXPECT_EQ(focused(), std::vector<int>{2});
  EXPECT_EQ(AnswerRow(), (std::vector<std::string>{"C", "I", "", "", ""}));
  Press("key/delete");
  EXPECT_EQ(focused(), std::vector<int>{0});
  Type("CCAK");
  EXPECT_TRUE(Screen()._entryClosed);
  EXPECT_EQ(Screen()._tAnswer->Text(), "CICAK");
  // Entry is closed: no box waits for a letter.
  EXPECT_TRUE(focused().empty());
}

// While a solved riddle's explanation showed, "Beli huruf" spent 5 hints revealing nothing of
// use and "Lewati" passed over the next riddle unseen. Now only the continue button and the
// header's back and exit buttons take a press.
TEST_F(PuzzleScreenLayoutTest, SolvedRiddleLeavesOnlyContinueBackAndExitPressable) {
  StartWith({Riddle(0, 1, "ABC", 1), Riddle(0, 2, "DEF", 1)});
  Type(Screen()._answer.substr(1));
  ASSERT_TRUE(Screen()._entryClosed);
  const int32_t hints = GameController::_hint;
  const int32_t position = Screen()._pz;
  for (const std::string& id : {"button/ShowDialogUseCoinForHint", "_videoAnim",
                                "button/ShowSendTebakan", "_buttonSkip", "key/A", "key/delete"}) {
    auto* button = Find(id)->GetComponent<platform::Button>();
    EXPECT_FALSE(button->Press()) << id << " took a press while the explanation shows";
  }
  EXPECT_EQ(GameController::_hint, hints);
  EXPECT_EQ(Screen()._pz, position);
  EXPECT_TRUE(State()["popups"].empty());
  for (const std::string& id : {"button/ButtonBackToStageMenu", "button/ShowExitDialog"}) {
    EXPECT_EQ(engine->CoveringBlocker(*Find(id)), nullptr) << id << " is covered";
  }
  Press("button/ButtonLanjutaja");
  EXPECT_FALSE(Screen()._entryClosed);
  // The next riddle takes presses again.
  Press("_buttonSkip");
}

// A wrong entry was shown by a red flash and the sad mascot only. Now both rows shake and a
// line says it, for two seconds; a right answer takes the line away at once.
TEST_F(PuzzleScreenLayoutTest, AWrongEntryShakesBothRowsAndSaysSo) {
  StartWith({Riddle(0, 1, "BAKSO", 1)});
  auto* shake = Screen()._animWrong->gameObject();
  for (auto* container : {Screen()._inputContainer, Screen()._inputContainerHint}) {
    EXPECT_EQ(container->Parent(), shake);
  }
  ASSERT_NE(Screen()._wrongNotice, nullptr);
  EXPECT_FALSE(Screen()._wrongNotice->Showing());
  Type("QQQQ");
  EXPECT_EQ(Screen()._animWrong->CurrentState(), "WrongAnswer");
  EXPECT_TRUE(Screen()._wrongNotice->Showing());
  EXPECT_EQ(Screen()._wrongNotice->Text(), "Belum tepat, coba lagi!");
  RunFrames(static_cast<uint64_t>(UI_GAME::kWrongNoticeSeconds * 60.0f) + 2);
  EXPECT_FALSE(Screen()._wrongNotice->Showing());
  // Wrong again, then mended before the line is gone.
  Press("key/delete");
  Type("Q");
  EXPECT_TRUE(Screen()._wrongNotice->Showing());
  for (int k = 0; k < 4; ++k) Press("key/delete");
  Type("AKSO");
  EXPECT_TRUE(Screen()._entryClosed);
  EXPECT_FALSE(Screen()._wrongNotice->Showing());
}
