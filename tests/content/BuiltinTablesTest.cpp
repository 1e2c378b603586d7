#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/ContentManager.h"
#include "content/GameContentManager.h"
#include "content/Playability.h"
#include "content/TableReader.h"
#include "core/Economy.h"
#include "platform/Resources.h"

// The tables shipped in data/Database, read as strictly as the game reads them and checked
// for what a player meets: every riddle can be typed and solved, every chapter can be bought.
namespace {

constexpr std::size_t kMinChapters = 5;
// Two pages of the stage selection per chapter.
constexpr std::size_t kRiddlesPerChapter = 60;
// Coins for the first solve of a stage, from the game's own table; the completion bonus comes
// on top, once per chapter.
constexpr int64_t kFirstSolveCoins = kEconomy.firstStageSolveCoins;
constexpr std::string_view kAdminSender = "ADMIN";

// Read through the resource names the game itself uses, so a renamed file fails here too.
std::string ReadBuiltin(std::string_view resource) {
  const std::filesystem::path file =
      std::filesystem::path(DORIMBA_SOURCE_DIR) / "data" / (std::string(resource) + ".json");
  std::optional<std::string> text = platform::Resources::ReadFile(file);
  if (!text) ADD_FAILURE() << "cannot read the built-in table " << file;
  return text.value_or("");
}

std::string Name(const PuzzleTebakanClass& riddle) {
  return "chapter " + std::to_string(riddle._chapterId) + " stage " + std::to_string(riddle._id) +
         " (\"" + riddle._answer + "\")";
}

int32_t LetterCount(std::string_view answer) {
  return static_cast<int32_t>(
      std::count_if(answer.begin(), answer.end(), [](char c) { return c != ' '; }));
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class BuiltinTables : public testing::Test {
 protected:
  void SetUp() override {
    try {
      quiz = LoadPuzzleData(ReadBuiltin(GameContentManager::kQuizResource));
      chapters = LoadChapterData(ReadBuiltin(GameContentManager::kChapterResource));
    } catch (const TableError& error) {
      FAIL() << "a built-in table does not parse: " << error.what();
    }
  }

  std::map<int32_t, std::size_t> RiddlesPerChapter() const {
    std::map<int32_t, std::size_t> counts;
    for (const PuzzleTebakanClass& riddle : quiz) ++counts[riddle._chapterId];
    return counts;
  }

  std::vector<PuzzleTebakanClass> quiz;
  std::vector<ChapterDataClass> chapters;
};

TEST_F(BuiltinTables, EveryRiddleIsPlayable) {
  const std::vector<PlayabilityFault> faults = CheckPuzzlePlayability(quiz, chapters.size());
  for (const PlayabilityFault& fault : faults) ADD_FAILURE() << fault.message;
  EXPECT_TRUE(faults.empty());
}

TEST_F(BuiltinTables, ChapterTableCanBeSold) {
  const std::vector<PlayabilityFault> faults = CheckChapterTable(chapters);
  for (const PlayabilityFault& fault : faults) ADD_FAILURE() << fault.message;
  EXPECT_TRUE(faults.empty());
  // The saved unlock key names a chapter by its id; ids follow the menu order from 1.
  for (std::size_t position = 0; position < chapters.size(); ++position) {
    EXPECT_EQ(chapters[position]._id, static_cast<int32_t>(position + 1))
        << "chapter at position " << position;
  }
}

TEST_F(BuiltinTables, EnoughChaptersEachWithEnoughRiddles) {
  EXPECT_GE(chapters.size(), kMinChapters);
  const std::map<int32_t, std::size_t> counts = RiddlesPerChapter();
  ASSERT_FALSE(counts.empty());
  // The quiz table and the chapter table describe the same chapters: none empty, none extra.
  EXPECT_EQ(counts.rbegin()->first + 1, static_cast<int32_t>(chapters.size()));
  for (std::size_t chapter = 0; chapter < chapters.size(); ++chapter) {
    const auto found = counts.find(static_cast<int32_t>(chapter));
    const std::size_t count = found == counts.end() ? 0 : found->second;
    EXPECT_EQ(count, kRiddlesPerChapter) << "chapter " << chapter;
  }
}

TEST_F(BuiltinTables, AnswersAreUpperCaseAndNotSolvedByTheOpeningLetter) {
  for (const PuzzleTebakanClass& riddle : quiz) {
    EXPECT_EQ(riddle._answer, UpperCase(riddle._answer)) << Name(riddle) << " is not upper case";
    // The opening letter is given away at load, so a one-letter answer would solve itself.
    EXPECT_GE(LetterCount(riddle._answer), 2) << Name(riddle);
  }
}

// Random mode plays every chapter in one shuffled order, so an answer repeated in another
// chapter would meet the player twice; the per-chapter check does not see that.
TEST_F(BuiltinTables, NoAnswerRepeatsAcrossChapters) {
  std::map<std::string, const PuzzleTebakanClass*> seen;
  for (const PuzzleTebakanClass& riddle : quiz) {
    const auto [first, inserted] = seen.emplace(UpperCase(riddle._answer), &riddle);
    EXPECT_TRUE(inserted) << Name(riddle) << " repeats " << Name(*first->second);
  }
}

TEST_F(BuiltinTables, BothKindsOfOpeningLetterAppear) {
  std::size_t fixedLetters = 0;
  for (const PuzzleTebakanClass& riddle : quiz) {
    if (riddle._type < kRandomLetterType) ++fixedLetters;
  }
  EXPECT_GT(fixedLetters, 0u);
  EXPECT_LT(fixedLetters, quiz.size()) << "no riddle opens with a random letter";
}

// The built-in riddles are the game's own: a player's name belongs only on a riddle that
// player sent in, through a downloaded table. "Admin" or "ADMIN " would be shown as a name.
TEST_F(BuiltinTables, EveryBuiltInRiddleIsSignedByTheGame) {
  for (const PuzzleTebakanClass& riddle : quiz) {
    EXPECT_EQ(riddle._pengirim, kAdminSender) << Name(riddle);
  }
}

// Each chapter button names its theme, so that a player sees what the next chapter holds.
TEST_F(BuiltinTables, EveryChapterHasATheme) {
  std::map<std::string, std::size_t> seen;
  for (std::size_t position = 0; position < chapters.size(); ++position) {
    const std::string& theme = chapters[position]._tema;
    EXPECT_FALSE(theme.empty()) << "chapter at position " << position;
    const auto [first, inserted] = seen.emplace(theme, position);
    EXPECT_TRUE(inserted) << "chapters " << first->second << " and " << position << " share \""
                          << theme << "\"";
  }
}

// Solving every stage of a chapter once pays for about one more chapter: enough for the next,
// but not for the next two, so that a goal stays ahead.
TEST_F(BuiltinTables, OneChapterSolvedBuysTheNextButNotTwo) {
  const std::map<int32_t, std::size_t> counts = RiddlesPerChapter();
  std::vector<int64_t> earned;
  for (std::size_t position = 0; position < chapters.size(); ++position) {
    const auto found = counts.find(static_cast<int32_t>(position));
    const int64_t stages = found == counts.end() ? 0 : static_cast<int64_t>(found->second);
    earned.push_back(stages * kFirstSolveCoins + chapters[position]._completeBonus);
    // The table's own note of what a chapter pays.
    EXPECT_EQ(chapters[position]._totalBonus, earned.back()) << "chapter at position " << position;
  }
  for (std::size_t position = 1; position < chapters.size(); ++position) {
    EXPECT_LE(chapters[position]._cost, earned[position - 1]) << "chapter at position " << position;
    if (position + 1 < chapters.size()) {
      EXPECT_LT(earned[position - 1],
                int64_t{chapters[position]._cost} + chapters[position + 1]._cost)
          << "chapter at position " << position - 1 << " pays for the next two";
    }
  }
}

// A chapter is bought with coins; solving every stage of the cheaper chapters must pay for
// it, or a player who plays stages only could never open it.
TEST_F(BuiltinTables, EveryChapterPriceIsEarnedByTheChaptersBeforeIt) {
  const std::map<int32_t, std::size_t> counts = RiddlesPerChapter();
  int64_t earned = 0;
  for (std::size_t position = 0; position < chapters.size(); ++position) {
    EXPECT_LE(chapters[position]._cost, earned) << "chapter at position " << position;
    const auto found = counts.find(static_cast<int32_t>(position));
    const int64_t stages = found == counts.end() ? 0 : static_cast<int64_t>(found->second);
    earned += stages * kFirstSolveCoins + chapters[position]._completeBonus;
  }
}

TEST_F(BuiltinTables, OlderPuzzleTableParsesAndRepeatsQuizRiddles) {
  std::vector<PuzzleClass> older;
  try {
    older = LoadPuzzleClassData(ReadBuiltin(ContentManager::kResource));
  } catch (const TableError& error) {
    FAIL() << "the older puzzle table does not parse: " << error.what();
  }
  ASSERT_FALSE(older.empty());
  for (const PuzzleClass& record : older) {
    const auto twin = std::find_if(quiz.begin(), quiz.end(), [&](const PuzzleTebakanClass& riddle) {
      return riddle._chapterId == record._chapterId && riddle._id == record._id;
    });
    ASSERT_NE(twin, quiz.end()) << "chapter " << record._chapterId << " stage " << record._id;
    EXPECT_EQ(record._answer, twin->_answer) << Name(*twin);
    EXPECT_EQ(record._question, twin->_question) << Name(*twin);
    EXPECT_EQ(record._type, twin->_type) << Name(*twin);
  }
}

// docs/economy.md tells players and editors what the game pays; it drifted from the code
// once (it held only for a player who never played random mode). Its tables are read here
// and held to the game's own table and to the chapter table.
std::vector<std::vector<std::string>> MarkdownRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.size() < 2 || line.front() != '|' || line.find("---") != std::string::npos) continue;
    std::vector<std::string> cells;
    std::size_t at = 1;
    while (at < line.size()) {
      const std::size_t bar = line.find('|', at);
      if (bar == std::string::npos) break;
      std::string cell = line.substr(at, bar - at);
      cell.erase(0, cell.find_first_not_of(' '));
      cell.erase(cell.find_last_not_of(' ') + 1);
      cells.push_back(cell);
      at = bar + 1;
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::string ReadEconomyDoc() {
  const std::filesystem::path file =
      std::filesystem::path(DORIMBA_SOURCE_DIR) / "docs" / "economy.md";
  std::optional<std::string> text = platform::Resources::ReadFile(file);
  if (!text) ADD_FAILURE() << "cannot read " << file;
  return text.value_or("");
}

TEST(EconomyDoc, EveryFigureOfTheGamesTableIsWrittenAsTheCodeHasIt) {
  const std::map<std::string, int32_t> table = {
      {"`startingHints`", kEconomy.startingHints},
      {"`startingCoins`", kEconomy.startingCoins},
      {"`correctAnswerHints`", kEconomy.correctAnswerHints},
      {"`randomSolveCoins`", kEconomy.randomSolveCoins},
      {"`firstStageSolveCoins`", kEconomy.firstStageSolveCoins},
      {"`repeatStageSolveCoins`", kEconomy.repeatStageSolveCoins},
      {"`chapterBonusPlayedAbove`", kEconomy.chapterBonusPlayedAbove},
      {"`letterCostHints`", kEconomy.letterCostHints},
      {"`coinVideoHints`", kEconomy.coinVideoHints},
      {"`hintVideoLetters`", kEconomy.hintVideoLetters},
      {"`rewardEventHints`", kEconomy.rewardEventHints},
      {"`dailySolveCoins`", kEconomy.dailySolveCoins},
  };
  std::map<std::string, int32_t> written;
  for (const auto& row : MarkdownRows(ReadEconomyDoc())) {
    if (row.size() >= 2 && table.contains(row[0])) written[row[0]] = std::stoi(row[1]);
  }
  for (const auto& [field, value] : table) {
    ASSERT_TRUE(written.contains(field)) << field << " is missing from docs/economy.md";
    EXPECT_EQ(written[field], value) << field;
  }
}

TEST_F(BuiltinTables, TheEconomyDocsChapterTableIsTheChapterTable) {
  const std::map<int32_t, std::size_t> counts = RiddlesPerChapter();
  std::vector<std::vector<std::string>> levels;
  for (auto& row : MarkdownRows(ReadEconomyDoc())) {
    if (row.size() == 6 && row[0].rfind("LEVEL ", 0) == 0) levels.push_back(std::move(row));
  }
  ASSERT_EQ(levels.size(), chapters.size());
  // What is left over carries on: each chapter is bought as soon as the one before is solved.
  int64_t left = 0;
  for (std::size_t position = 0; position < chapters.size(); ++position) {
    const auto& row = levels[position];
    const auto found = counts.find(static_cast<int32_t>(position));
    const int64_t stages = found == counts.end() ? 0 : static_cast<int64_t>(found->second);
    const int64_t earned = stages * kFirstSolveCoins + chapters[position]._completeBonus;
    EXPECT_EQ(row[0], "LEVEL " + std::to_string(position + 1));
    EXPECT_EQ(std::stoll(row[2]), chapters[position]._cost) << row[0] << " price";
    EXPECT_EQ(std::stoll(row[3]), chapters[position]._completeBonus) << row[0] << " bonus";
    EXPECT_EQ(std::stoll(row[4]), earned) << row[0] << " coins from its stages";
    if (position + 1 < chapters.size()) {
      left += earned - chapters[position + 1]._cost;
      EXPECT_EQ(std::stoll(row[5]), left) << row[0] << " coins left";
    }
  }
}

}  // namespace
