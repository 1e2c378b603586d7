/*
 * Feeds small JSON tables, built as raw text, to the quiz, chapter and older puzzle loaders and
 * compares the records or the TableError that comes back. Element, Quiz, Chapter and Table build
 * that text with one element per line, so a test can work out which element and line a fault must
 * name. The parameterised quiz suites run each case through both entries of kQuizReaders: accepted
 * values, faults inside one element, and faults that need a text of their own. The remaining tests
 * cover order, long tables, reuse after a failure, file reading and the chapter table's own rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/TableReader.h"

namespace {

using Changes = std::vector<std::pair<std::string, std::optional<std::string>>>;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Renders one element; each change replaces a key's raw JSON value, removes the key
// (std::nullopt) or, for a key not yet there, appends it.
std::string Element(Fields fields, const Changes& changes) {
  // Changes apply in the order given, each to what the earlier ones left. Removing a key and then
  // adding it again therefore moves it to the end: taking out Id and Jawaban, then adding Jawaban
  // and Id, puts Id after Jawaban. The cases about key order depend on this.
  for (const auto& [key, value] : changes) {
    auto found = std::find_if(fields.begin(), fields.end(),
                              [&](const auto& field) { return field.first == key; });
    if (!value) {
      if (found != fields.end()) fields.erase(found);
    } else if (found != fields.end()) {
      found->second = *value;
    } else {
      // Since a key already there is replaced, changes alone cannot produce the same key twice.
      // The KeyTwice case has to cut off the closing brace of a finished element and append the
      // second key by hand.
      fields.emplace_back(key, *value);
    }
  }
  std::string text = "{";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += ", ";
    // Key and value go in without quoting the value or escaping anything. Callers must bring the
    // quotes of a text themselves, and in return can place invalid JSON such as 03 or [1,,2] in an
    // element.
    text += "\"" + fields[i].first + "\": " + fields[i].second;
  }
  return text + "}";
}

std::string Quiz(const Changes& changes = {}) {
  return Element({{"Id", "1"},
                  {"ChapterId", "0"},
                  {"Jawaban", "\"BATU AKIK\""},
                  {"Pertanyaan", "\"Batu apa yang harganya mahal?\""},
                  {"Type Tebakan", "1"},
                  {"Keterangan", "\"Batu akik bisa mahal sekali.\""},
                  {"Pengirim", "\"ADMIN\""}},
                 changes);
}

// Leaves out "Tema", so an unchanged chapter also stands for an element that names no theme.
std::string Chapter(const Changes& changes = {}) {
  return Element({{"ID", "0"},
                  {"Chapter", "1"},
                  {"Cost", "0"},
                  {"weight", "3"},
                  {"completeBonus", "50"},
                  {"TotalBonus", "70"}},
                 changes);
}

// One element per line after the opening bracket, so element k starts on line k + 2.
std::string Table(const std::vector<std::string>& elements) {
  std::string text = "[\n";
  for (std::size_t i = 0; i < elements.size(); ++i) {
    text += elements[i];
    text += i + 1 < elements.size() ? ",\n" : "\n";
  }
  return text + "]";
}

// The two ways of handing the quiz reader a text: a plain view, which it copies into a padded
// buffer, and a padded text, which it reads where it stands. The quiz cases run both, so the
// two must agree on records and on faults alike.
using QuizReader = std::vector<PuzzleTebakanClass> (*)(const std::string&);
// The lambdas capture nothing, so they convert to the plain function pointer QuizReader. The name
// beside each goes into SCOPED_TRACE, which tells from a failure which of the two readers
// disagreed.
const std::pair<const char*, QuizReader> kQuizReaders[] = {
    {"plain text", [](const std::string& text) { return LoadPuzzleData(std::string_view(text)); }},
    {"padded text", [](const std::string& text) { return LoadPuzzleData(TableText(text)); }},
};

TEST(TableReader, ReadsEveryQuizFieldInArrayOrder) {
  const std::string text = Table({
      Quiz({{"Id", "7"}, {"ChapterId", "2"}, {"Type Tebakan", "10000"}, {"Pengirim", "\"Budi\""}}),
      Quiz({{"Id", "-2147483648"}, {"ChapterId", "2147483647"}, {"Jawaban", "\"kopi\""}}),
  });
  const std::vector<PuzzleTebakanClass> quiz = LoadPuzzleData(text);
  ASSERT_EQ(quiz.size(), 2u);
  EXPECT_EQ(quiz[0]._id, 7);
  EXPECT_EQ(quiz[0]._chapterId, 2);
  EXPECT_EQ(quiz[0]._answer, "BATU AKIK");
  EXPECT_EQ(quiz[0]._question, "Batu apa yang harganya mahal?");
  EXPECT_EQ(quiz[0]._type, 10000);
  EXPECT_EQ(quiz[0]._keterangan, "Batu akik bisa mahal sekali.");
  EXPECT_EQ(quiz[0]._pengirim, "Budi");
  // No key in the element supplies these two fields, so they must come back as 0 and not as
  // leftover memory.
  EXPECT_EQ(quiz[0]._unlocked, 0);
  EXPECT_EQ(quiz[0]._complete, 0);
  // These are the two ends of the 32-bit range and must still be accepted; the first values beyond
  // them, 2147483648 and -2147483649, are refused in the QuizRejectsElement cases.
  EXPECT_EQ(quiz[1]._id, -2147483648);
  EXPECT_EQ(quiz[1]._chapterId, 2147483647);
  EXPECT_EQ(quiz[1]._answer, "kopi");
  EXPECT_EQ(quiz[1]._pengirim, "ADMIN");
}

TEST(TableReader, ReadsEveryChapterField) {
  const std::vector<ChapterDataClass> chapters = LoadChapterData(Table({
      Chapter(),
      Chapter({{"ID", "4"},
               {"Chapter", "5"},
               {"Cost", "250"},
               {"weight", "-1"},
               {"completeBonus", "9"},
               {"TotalBonus", "11"}}),
  }));
  ASSERT_EQ(chapters.size(), 2u);
  EXPECT_EQ(chapters[0]._id, 0);
  EXPECT_EQ(chapters[0]._completeBonus, 50);
  EXPECT_EQ(chapters[1]._id, 4);
  EXPECT_EQ(chapters[1]._chapter, 5);
  EXPECT_EQ(chapters[1]._cost, 250);
  EXPECT_EQ(chapters[1]._weight, -1);
  EXPECT_EQ(chapters[1]._completeBonus, 9);
  EXPECT_EQ(chapters[1]._totalBonus, 11);
  EXPECT_EQ(chapters[1]._unlocked, 0);
}

TEST(TableReader, ReadsEveryFieldOfTheOlderPuzzleTable) {
  // This table has key names of its own, such as NAMA for the answer and Chapter for the chapter
  // id. The second text below drops TypeId and must throw, so a missing key is not quietly read as
  // 0.
  const std::vector<PuzzleClass> puzzles = LoadPuzzleClassData(
      R"([{"ID": 3, "Chapter": 1, "NAMA": "Kucing", "PERTANYAAN": "Hewan apa?", "TypeId": 2}])");
  ASSERT_EQ(puzzles.size(), 1u);
  EXPECT_EQ(puzzles[0]._id, 3);
  EXPECT_EQ(puzzles[0]._chapterId, 1);
  EXPECT_EQ(puzzles[0]._answer, "Kucing");
  EXPECT_EQ(puzzles[0]._question, "Hewan apa?");
  EXPECT_EQ(puzzles[0]._type, 2);
  EXPECT_THROW(
      LoadPuzzleClassData(R"([{"ID": 3, "Chapter": 1, "NAMA": "Kucing", "PERTANYAAN": "?"}])"),
      TableError);
}

TEST(TableReader, EmptyArrayGivesEmptyTable) {
  EXPECT_TRUE(LoadPuzzleData("[]").empty());
  // Blanks and line breaks before, inside and after the brackets still count as an empty table,
  // whereas a text of blanks alone is a fault.
  EXPECT_TRUE(LoadPuzzleData(" \n[ \n]\n ").empty());
  EXPECT_TRUE(LoadChapterData("[]").empty());
  EXPECT_TRUE(LoadPuzzleClassData("[]").empty());
}

TEST(TableReader, IgnoresAByteOrderMarkButNothingElseBeforeTheArray) {
  for (const auto& [how, read] : kQuizReaders) {
    SCOPED_TRACE(how);
    EXPECT_EQ(read("\xEF\xBB\xBF" + Table({Quiz()})).size(), 1u);
    // Two of the mark's three bytes are not a mark, so they count as stray content before the
    // array and the text is refused.
    EXPECT_THROW(read("\xEF\xBB" + Table({Quiz()})), TableError);
  }
}

TEST(TableReader, AQuizFileIsReadIntoAPaddedTextAsItStands) {
  const auto folder = std::filesystem::path(testing::TempDir()) / "table-text";
  std::filesystem::create_directories(folder);
  const auto file = folder / "quiz.json";
  const std::string text =
      "\xEF\xBB\xBF" + Table({Quiz(), Quiz({{"Id", "2"}, {"Jawaban", "\"GARAM\""}})});
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Read opens it. Binary mode keeps line breaks untranslated, so the byte comparison
  // with View below holds on every platform.
  std::ofstream(file, std::ios::binary) << text;

  const std::optional<TableText> read = TableText::Read(file);
  ASSERT_TRUE(read);
  // View still starts with the three bytes of the byte order mark. Skipping them is left to
  // LoadPuzzleData, which must find both elements in this same text.
  EXPECT_EQ(read->View(), text);
  EXPECT_GE(read->Capacity(), text.size() + TableText::kPadding);
  const std::vector<PuzzleTebakanClass> quiz = LoadPuzzleData(*read);
  ASSERT_EQ(quiz.size(), 2u);
  EXPECT_EQ(quiz[1]._answer, "GARAM");

  // A file that is not there gives an empty optional rather than an exception, so callers have to
  // test the result before using it.
  EXPECT_FALSE(TableText::Read(folder / "missing.json"));
  std::filesystem::remove_all(folder);
}

// One quiz element that must be read without a fault: the changes made to the standard element,
// and the answer and question expected after JSON decoding.
struct AcceptCase {
  const char* name;
  Changes changes;
  std::string answer;    // expected _answer
  std::string question;  // expected _question
};

class QuizAccepts : public testing::TestWithParam<AcceptCase> {};

TEST_P(QuizAccepts, StoresTheDecodedValue) {
  const AcceptCase& testCase = GetParam();
  for (const auto& [how, read] : kQuizReaders) {
    SCOPED_TRACE(how);
    const std::vector<PuzzleTebakanClass> quiz = read(Table({Quiz(testCase.changes)}));
    // A wrong size ends the whole test here, because indexing quiz[0] below would be invalid on an
    // empty result; the other reader is then not tried.
    ASSERT_EQ(quiz.size(), 1u);
    EXPECT_EQ(quiz[0]._answer, testCase.answer);
    EXPECT_EQ(quiz[0]._question, testCase.question);
    // Each case leaves Id at 1, even the one that moves it to the end and the one that adds a
    // lower-case "id" holding a text. A different value would mean that a neighbouring key had
    // been mistaken for it.
    EXPECT_EQ(quiz[0]._id, 1);
  }
}

// Has to match the Pertanyaan of Quiz(), without its JSON quotes, as the cases that do not touch
// the question expect exactly this text.
const std::string kQuestion = "Batu apa yang harganya mahal?";

INSTANTIATE_TEST_SUITE_P(
    TableReader, QuizAccepts,
    testing::Values(
        AcceptCase{
            "BlanksAndCaseKept", {{"Jawaban", R"("  batu Akik ")"}}, "  batu Akik ", kQuestion},
        AcceptCase{"EmptyTextAllowed", {{"Jawaban", R"("")"}, {"Pertanyaan", R"("")"}}, "", ""},
        AcceptCase{"EscapesDecoded",
                   {{"Pertanyaan", R"("Kata \"ayam\"\nbaris\\dua\t\/ \u0041")"}},
                   "BATU AKIK",
                   "Kata \"ayam\"\nbaris\\dua\t/ A"},
        AcceptCase{
            "Utf8AndUnicodeEscapesDecoded",
            {{"Pertanyaan",
              "\"Kafe caf\\u00e9, kopi \xE2\x98\x95, tawa \\ud83d\\ude00 \xF0\x9F\x98\x80\""}},
            "BATU AKIK",
            "Kafe caf\xC3\xA9, kopi \xE2\x98\x95, tawa \xF0\x9F\x98\x80 \xF0\x9F\x98\x80"},
        AcceptCase{"FurtherKeysIgnoredWhateverTheyHold",
                   {{"id", "\"lain\""},
                    {"Gambar", R"({"a": [1, 2.5, -3e2, true, false, null, {"b": "\u00e9"}]})"},
                    {"Catatan", "null"}},
                   "BATU AKIK",
                   kQuestion},
        AcceptCase{"EscapedKeyMatchesItsDecodedName",
                   {{"Jawaban", std::nullopt}, {"J\\u0061waban", R"("KOPI")"}},
                   "KOPI",
                   kQuestion},
        AcceptCase{"KeysInAnyOrder",
                   {{"Id", std::nullopt},
                    {"Jawaban", std::nullopt},
                    {"Jawaban", R"("KOPI")"},
                    {"Id", "1"}},
                   "KOPI",
                   kQuestion}),
    [](const testing::TestParamInfo<AcceptCase>& info) { return std::string(info.param.name); });

// Both elements keep Id 1 and ChapterId 0. The reader must neither merge nor refuse them, and the
// answers show that the order of the text is kept.
TEST(TableReader, KeepsRiddlesWithTheSameChapterAndIdInTextOrder) {
  const std::vector<PuzzleTebakanClass> quiz = LoadPuzzleData(Table({
      Quiz({{"Jawaban", R"("PERTAMA")"}}),
      Quiz({{"Jawaban", R"("KEDUA")"}}),
  }));
  ASSERT_EQ(quiz.size(), 2u);
  EXPECT_EQ(quiz[0]._answer, "PERTAMA");
  EXPECT_EQ(quiz[1]._answer, "KEDUA");
  EXPECT_EQ(quiz[0]._id, quiz[1]._id);
  EXPECT_EQ(quiz[0]._chapterId, quiz[1]._chapterId);
}

// A fault inside one element: the faulty element stands between two good ones, so it is
// element 1 and starts on line 3.
struct ElementFaultCase {
  const char* name;
  std::string element;  // raw text of the faulty element
  std::string key;      // key the error must name ("" for none)
  std::string problem;  // part of the problem text
};

class QuizRejectsElement : public testing::TestWithParam<ElementFaultCase> {};

TEST_P(QuizRejectsElement, NamingElementKeyAndLine) {
  const ElementFaultCase& testCase = GetParam();
  // The good element in front proves that the index and line are counted and not just left at
  // their starting values. The good one behind it makes sure the fault is not simply the end of
  // the text.
  const std::string text = Table({Quiz(), testCase.element, Quiz()});
  for (const auto& [how, read] : kQuizReaders) {
    SCOPED_TRACE(how);
    try {
      read(text);
      // Reached only when the read did not throw. It records a failure without leaving the test,
      // so the second reader still runs.
      ADD_FAILURE() << "accepted " << text;
    } catch (const TableError& error) {
      EXPECT_EQ(error.element, 1u) << error.what();
      EXPECT_EQ(error.line, 3u) << error.what();
      EXPECT_EQ(error.key, testCase.key) << error.what();
      EXPECT_NE(error.problem.find(testCase.problem), std::string::npos) << error.what();
      const std::string message = error.what();
      EXPECT_NE(message.find("element 1 (line 3)"), std::string::npos) << message;
      // Without a key the search would be for a bare pair of quotes, which says nothing about the
      // message, so it is skipped.
      if (!testCase.key.empty()) {
        EXPECT_NE(message.find("\"" + testCase.key + "\""), std::string::npos) << message;
      }
    }
  }
}

// Integers are judged by spelling as well as value: 3.0 and 3e0 are refused although they equal 3,
// and 99999999999999999999, too large even for 64 bits, gets the same range problem as 2147483648.
// Keys must match in case and blanks. A key the table does not use is still checked for valid
// JSON, so "Catatan" can fail an element although its value would be dropped.
INSTANTIATE_TEST_SUITE_P(
    TableReader, QuizRejectsElement,
    testing::Values(
        ElementFaultCase{"QuotedInteger", Quiz({{"Id", R"("3")"}}), "Id", "expected an integer"},
        ElementFaultCase{"IntegerWithFraction", Quiz({{"Id", "3.0"}}), "Id",
                         "no fraction or exponent"},
        ElementFaultCase{"IntegerWithExponent", Quiz({{"Type Tebakan", "3e0"}}), "Type Tebakan",
                         "no fraction or exponent"},
        ElementFaultCase{"IntegerAboveInt32", Quiz({{"ChapterId", "2147483648"}}), "ChapterId",
                         "32-bit range"},
        ElementFaultCase{"IntegerBelowInt32", Quiz({{"ChapterId", "-2147483649"}}), "ChapterId",
                         "32-bit range"},
        ElementFaultCase{"IntegerAboveInt64", Quiz({{"Id", "99999999999999999999"}}), "Id",
                         "32-bit range"},
        ElementFaultCase{"IntegerWithLeadingZero", Quiz({{"Id", "03"}}), "Id", "not valid JSON"},
        ElementFaultCase{"BooleanForInteger", Quiz({{"Id", "true"}}), "Id", "found true or false"},
        ElementFaultCase{"NullText", Quiz({{"Jawaban", "null"}}), "Jawaban", "found null"},
        ElementFaultCase{"NumberForText", Quiz({{"Pengirim", "5"}}), "Pengirim", "expected a text"},
        ElementFaultCase{"MissingKey", Quiz({{"Keterangan", std::nullopt}}), "Keterangan",
                         "missing"},
        ElementFaultCase{"KeyInOtherCase", Quiz({{"Id", std::nullopt}, {"ID", "1"}}), "Id",
                         "the element has \"ID\" instead"},
        ElementFaultCase{"KeyWithoutItsBlank",
                         Quiz({{"Type Tebakan", std::nullopt}, {"TypeTebakan", "1"}}),
                         "Type Tebakan", "missing"},
        ElementFaultCase{"KeyTwice",
                         Quiz().substr(0, Quiz().size() - 1) + R"(, "Jawaban": "LAGI"})", "Jawaban",
                         "appears twice"},
        ElementFaultCase{"BrokenEscape", Quiz({{"Pertanyaan", R"("Apa \x itu?")"}}), "Pertanyaan",
                         "broken escape"},
        ElementFaultCase{"LoneSurrogateEscape", Quiz({{"Pertanyaan", R"("\ud800")"}}), "Pertanyaan",
                         "broken escape"},
        ElementFaultCase{"MalformedIgnoredValue", Quiz({{"Catatan", "[1,,2]"}}), "Catatan",
                         "malformed JSON"},
        ElementFaultCase{"MisspelledIgnoredAtom", Quiz({{"Catatan", "nul"}}), "Catatan",
                         "a word other than"},
        ElementFaultCase{"NotAnObject", "[1, 2]", "", "not an object"},
        ElementFaultCase{"MissingColon", R"({"Id" 1})", "", "malformed JSON"},
        // The id is read first: its fault wins over a fault earlier in the text.
        ElementFaultCase{"IdFaultReportedFirst",
                         Quiz({{"Id", std::nullopt}, {"Pengirim", "null"}, {"Id", "1.5"}}), "Id",
                         "fraction"}),
    [](const testing::TestParamInfo<ElementFaultCase>& info) {
      // The name becomes the last part of the test's full name, so GoogleTest needs it to be
      // unique within the suite and made of letters, digits and underscores only.
      return std::string(info.param.name);
    });

struct TextFaultCase {
  const char* name;
  std::string text;
  std::size_t element;  // TableError::kWholeText when no element is at fault
  std::size_t line;
  std::string problem;
};

class QuizRejectsText : public testing::TestWithParam<TextFaultCase> {};

TEST_P(QuizRejectsText, NamingWhereTheFaultIs) {
  const TextFaultCase& testCase = GetParam();
  for (const auto& [how, read] : kQuizReaders) {
    SCOPED_TRACE(how);
    try {
      read(testCase.text);
      ADD_FAILURE() << "accepted " << testCase.text;
    } catch (const TableError& error) {
      EXPECT_EQ(error.element, testCase.element) << error.what();
      EXPECT_EQ(error.line, testCase.line) << error.what();
      EXPECT_NE(error.problem.find(testCase.problem), std::string::npos) << error.what();
    }
  }
}

const std::string kTwoGood = Table({Quiz(), Quiz()});  // lines 1 to 4

INSTANTIATE_TEST_SUITE_P(
    TableReader, QuizRejectsText,
    testing::Values(
        TextFaultCase{"EmptyText", "", TableError::kWholeText, 1, "empty"},
        TextFaultCase{"OnlyBlanks", " \n\t ", TableError::kWholeText, 2, "empty"},
        TextFaultCase{"ObjectAtTop", "\n" + Quiz(), TableError::kWholeText, 2, "not a JSON array"},
        TextFaultCase{"NumberAtTop", "42", TableError::kWholeText, 1, "not a JSON array"},
        TextFaultCase{"TrailingWord", kTwoGood + "\n\nlagi", TableError::kWholeText, 6,
                      "follows the closing"},
        TextFaultCase{"TrailingBracket", kTwoGood + "\n]", TableError::kWholeText, 5,
                      "follows the closing"},
        TextFaultCase{"SecondArray", kTwoGood + "[]", TableError::kWholeText, 4,
                      "follows the closing"},
        TextFaultCase{"CutInsideSecondElement", "[\n" + Quiz() + ",\n{\"Id\": 1, \"ChapterId\": 0",
                      1, 3, "ends before"},
        TextFaultCase{"CutAfterAnElement", Table({Quiz()}).substr(0, Quiz().size() + 3),
                      TableError::kWholeText, 3, "ends before"},
        TextFaultCase{"CutInsideText", "[\n" + Quiz() + ",\n{\"Id\": 1, \"Jawaban\": \"BAT", 1, 3,
                      "never closed"},
        TextFaultCase{"BadUtf8InThirdElement",
                      Table({Quiz(), Quiz(), Quiz({{"Pengirim", "\"Bud\xFF\""}})}), 2, 4, "UTF-8"},
        TextFaultCase{"RawLineBreakInText", Table({Quiz({{"Jawaban", "\"BATU\nAKIK\""}})}), 0, 2,
                      "raw control character"},
        // Regression: a missing comma between elements was once reported as text after the
        // closing bracket, naming no element.
        TextFaultCase{"MissingCommaBetweenElements", "[\n" + Quiz() + "\n" + Quiz() + "\n]", 1, 3,
                      "malformed JSON"},
        TextFaultCase{"StrayComma", "[\n" + Quiz() + ",\n,\n" + Quiz() + "\n]", 1, 3,
                      "stray comma"}),
    [](const testing::TestParamInfo<TextFaultCase>& info) { return std::string(info.param.name); });

TEST(TableReader, KeepsOrderWhenLaterElementsAreFarLongerThanTheFirst) {
  // The table is sized from its first elements; longer ones after them must still all arrive.
  std::vector<std::string> elements;
  for (int i = 0; i < 600; ++i) {
    // The first 100 questions are one character long; from there the length equals the index,
    // growing from 100 to 599. An estimate taken from the early elements is thus far too small for
    // the rest.
    const std::string question = i < 100 ? "?" : std::string(static_cast<std::size_t>(i), 'x');
    elements.push_back(Quiz({{"Id", std::to_string(i)}, {"Pertanyaan", "\"" + question + "\""}}));
  }
  const std::vector<PuzzleTebakanClass> quiz = LoadPuzzleData(Table(elements));
  ASSERT_EQ(quiz.size(), 600u);
  for (int i = 0; i < 600; ++i) {
    // Id and question length both follow from the index, so a lost, swapped or half-filled record
    // shows up. ASSERT stops at the first mismatch, before one shift turns into hundreds of
    // failures.
    ASSERT_EQ(quiz[static_cast<std::size_t>(i)]._id, i);
    ASSERT_EQ(quiz[static_cast<std::size_t>(i)]._question.size(),
              i < 100 ? 1u : static_cast<std::size_t>(i));
  }
}

TEST(TableReader, ReadsCorrectlyAfterAFailedAndALargerText) {
  // The parser and its buffers are reused from one read to the next on a thread.
  EXPECT_EQ(LoadPuzzleData(Table(std::vector<std::string>(300, Quiz()))).size(), 300u);
  EXPECT_THROW(LoadPuzzleData(Table({Quiz(), Quiz({{"Id", "null"}})})), TableError);
  const std::vector<PuzzleTebakanClass> quiz =
      LoadPuzzleData(Table({Quiz({{"Jawaban", R"("KOPI")"}})}));
  ASSERT_EQ(quiz.size(), 1u);
  EXPECT_EQ(quiz[0]._answer, "KOPI");
  EXPECT_EQ(quiz[0]._question, "Batu apa yang harganya mahal?");
  EXPECT_TRUE(LoadPuzzleData("[]").empty());
}

TEST(TableReader, ChapterTableWantsIdInCapitals) {
  try {
    // The second chapter loses "ID" and gains "Id", the spelling the quiz table wants. The error
    // must name the key that was expected, not the one found.
    LoadChapterData(Table({Chapter(), Chapter({{"ID", std::nullopt}, {"Id", "1"}})}));
    FAIL() << "accepted \"Id\" for \"ID\"";
  } catch (const TableError& error) {
    EXPECT_EQ(error.element, 1u);
    EXPECT_EQ(error.key, "ID");
    EXPECT_EQ(error.line, 3u);
    EXPECT_NE(error.problem.find("missing"), std::string::npos) << error.what();
  }
}

TEST(TableReader, ChapterNumbersAreStrictIntegersToo) {
  // 100.0 and 1e2 both equal 100 and are still refused, as is the quoted "100". 2147483648 is one
  // above the 32-bit maximum, and null does not count as 0.
  for (const char* cost : {"\"100\"", "100.0", "1e2", "2147483648", "null"}) {
    try {
      LoadChapterData(Table({Chapter({{"Cost", cost}})}));
      FAIL() << "accepted Cost " << cost;
    } catch (const TableError& error) {
      EXPECT_EQ(error.key, "Cost") << cost;
      EXPECT_EQ(error.element, 0u) << cost;
    }
  }
}

}  // namespace

namespace {

// The chapter button shows the theme under its caption: a chapter that names one keeps it
// exactly as written, one that names none (an older table) still reads, with no theme.
TEST(TableReader, AChapterThemeIsKeptWhenGivenAndEmptyWhenLeftOut) {
  // The last element also holds a lower-case "tema" with a number. That is a different, unused
  // key, so its type is no fault. Its theme is \"Rumah\" in the JSON text and must come back with
  // plain quotes.
  const std::vector<ChapterDataClass> chapters = LoadChapterData(Table({
      Chapter({{"Tema", "\"Dunia Hewan\""}}),
      Chapter({{"ID", "1"}}),
      Chapter({{"ID", "2"}, {"Tema", "\"\""}}),
      Chapter({{"ID", "3"}, {"Tema", "\"Isi \\\"Rumah\\\"\""}, {"tema", "7"}}),
  }));
  ASSERT_EQ(chapters.size(), 4u);
  EXPECT_EQ(chapters[0]._tema, "Dunia Hewan");
  EXPECT_EQ(chapters[0]._totalBonus, 70);
  // The theme of one element does not carry over into the next, which has none.
  EXPECT_EQ(chapters[1]._tema, "");
  // A theme given as empty text reads the same as one left out, so code using the record cannot
  // tell the two apart.
  EXPECT_EQ(chapters[2]._tema, "");
  EXPECT_EQ(chapters[3]._tema, "Isi \"Rumah\"");
}

// A theme that is there but no text is the author's slip, not a missing theme.
TEST(TableReader, AChapterThemeMustBeAText) {
  // Null is in this list on purpose: leaving the key out is allowed, but writing it with null is a
  // fault like any other wrong type.
  for (const char* theme : {"3", "null", "[\"Hewan\"]", "true"}) {
    try {
      LoadChapterData(Table({Chapter(), Chapter({{"Tema", theme}})}));
      FAIL() << "accepted Tema " << theme;
    } catch (const TableError& error) {
      EXPECT_EQ(error.key, "Tema") << theme;
      EXPECT_EQ(error.element, 1u) << theme;
      EXPECT_EQ(error.line, 3u) << theme;
    }
  }
}

}  // namespace
