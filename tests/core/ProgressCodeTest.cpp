/*
 * Checks that a map of saved progress values survives two exports, a short typed code and a JSON
 * file, and that damaged input is refused with the fitting kind of reason. Sample saves go through
 * Encode and Decode or ToFile and FromFile and must come back as equal maps, judged against a
 * Bounds that describes the riddle tables. Damaged samples are made by editing a good export, or
 * by framing or signing bad contents so that the checksum holds and a later check has to refuse
 * them. The remaining tests cover what Collect picks from raw storage, the summary text, and fixed
 * codes of format versions 1 and 2 that must stay readable.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "core/ProgressCode.h"

using ProgressCode::Bounds;
using ProgressCode::Decode;
using ProgressCode::Encode;
using ProgressCode::FromFile;
using ProgressCode::Progress;
using ProgressCode::Refusal;
using ProgressCode::ToFile;
using Kind = Refusal::Kind;

namespace {

// The shape of the game's own tables: six chapters (ids 1..6), sixty stages each, 360 riddles.
Bounds GameBounds() {
  Bounds bounds;
  bounds.puzzleCount = 360;
  for (int32_t chapter = 0; chapter < 6; ++chapter) {
    // chapterIds holds ids from 1, while riddles pairs a chapter index from 0 with a stage from 1.
    // The keys follow the same split: save_chapter_unlock1 and save_chapterComplete_0 both concern
    // the first chapter.
    bounds.chapterIds.push_back(chapter + 1);
    for (int32_t stage = 1; stage <= 60; ++stage) bounds.riddles.insert({chapter, stage});
  }
  return bounds;
}

// Takes the chapter index from 0 and the stage from 1, so the very first riddle is ch_0_pz_1.
std::string Unlocked(int chapter, int stage) {
  return "save_PuzzleUnlocked_ch_" + std::to_string(chapter) + "_pz_" + std::to_string(stage);
}
std::string Complete(int chapter, int stage) {
  return "save_PuzzleComplete_ch_" + std::to_string(chapter) + "_pz_" + std::to_string(stage);
}

// A player some weeks in: three LEVELs bought, 57 stages solved, 150 riddles seen in random play.
Progress TypicalSave() {
  Progress p{{"save_hint", 87},
             {"save_point", 1234},
             {"PuzzlePlayed", 150},
             {"PuzzleFinished", 203},
             {"PuzzleTutorialPlayed", 1},
             {"PuzzleSequenceSeed", -1851127341},
             {"PuzzleSequenceSize", 360},
             {"Audio", 1},
             {"TextSize", 1},
             {"save_chapter_unlock1", 1},
             {"save_chapter_unlock2", 1},
             {"save_chapter_unlock3", 1},
             {"save_chapterComplete_0", 1}};
  for (int chapter = 0; chapter < 3; ++chapter) p[Unlocked(chapter, 1)] = 1;
  for (int i = 0; i < 57; ++i) {
    // Spreads the 57 solved stages as 40, 12 and 5 over three chapters. i = 39 gives chapter 0
    // stage 40, i = 40 gives chapter 1 stage 1, i = 51 gives chapter 1 stage 12, and i = 56 gives
    // chapter 2 stage 5.
    const int chapter = i / 40 == 0 ? 0 : (i < 52 ? 1 : 2);
    const int stage = chapter == 0 ? i + 1 : (chapter == 1 ? i - 39 : i - 51);
    p[Unlocked(chapter, stage)] = 1;
    p[Complete(chapter, stage)] = 1;
    // These counters use one running index over the whole table, 60 per chapter from 0: chapter 1
    // stage 1 is index 60. Every ninth one is 2, so the counts are not uniform.
    p["save_puzzlePlayed_" + std::to_string(chapter * 60 + stage - 1)] = i % 9 == 0 ? 2 : 1;
  }
  // The fixed seed repeats the same draws from run to run, but uniform_int_distribution may map
  // them differently in another standard library. Tests should not rely on which indexes come up.
  std::mt19937 random(7);
  for (int shown = 0; shown < 150; ++shown) {
    const auto index = std::to_string(std::uniform_int_distribution<int>(0, 359)(random));
    // A missing key starts at 0, so repeated draws add up. The counts total 150, spread over fewer
    // keys when an index repeats.
    p["PuzzleAlreadyPlayed" + index] += 1;
  }
  return p;
}

// Every other symbol of the alphabet.
std::string OtherSymbols(char c) {
  std::string others;
  for (char s : ProgressCode::kAlphabet) {
    if (s != c) others.push_back(s);
  }
  return others;
}

}  // namespace

TEST(ProgressCodeTest, EveryKindOfProgressSurvivesTheCodeAndTheFile) {
  Progress everything = TypicalSave();
  everything["Motion"] = 0;
  everything["save_chapter_unlock1"] = 0;  // the first LEVEL locked on purpose is kept as such
  everything["save_chapter_unlock6"] = 1;
  everything["save_chapterComplete_5"] = -7;
  everything["save_puzzlePlayed_359"] = INT_MAX;
  everything["PuzzleAlreadyPlayed0"] = INT_MIN;  // a counter wrapped past 2^31 stays as it is
  Progress daily{
      {"daily.lastSolved", 365},  {"daily.streak", 12},        {"daily.best", 40},
      {"daily.solvedDays", 200},  {"stats.solvedRandom", 900}, {"stats.solvedStage", 57},
      {"stats.solvedDaily", 200}, {"stats.firstTry", 700},     {"stats.hintsSpent", 3000},
      {"stats.daysPlayed", 250},  {"stats.lastDayPlayed", 366}};
  for (int slot = 0; slot < 14; ++slot) {
    // Days run from 353 in slot 0 to 366 in slot 13. The last one is then overwritten with an
    // extreme value.
    daily["stats.recentDay" + std::to_string(slot)] = 353 + slot;
    // Slots 1, 5, 9 and 13 get a day but no count, so the gaps must survive as well. The + 1 keeps
    // slot 0 from holding a count of 0, which the code format refuses as damaged.
    if (slot % 4 != 1) daily["stats.recentCount" + std::to_string(slot)] = slot * 3 + 1;
  }
  daily["stats.recentDay13"] = INT_MAX;  // differences that wrap read back the same
  // PuzzlePlayed is stored as 0 on purpose. The maps are compared whole, so a key that is present
  // with 0 must not come back as absent.
  Progress allSolved{{"save_hint", INT_MIN}, {"save_point", INT_MAX}, {"PuzzlePlayed", 0}};
  for (int c = 0; c < 6; ++c) {
    for (int s = 1; s <= 60; ++s) {
      allSolved[Unlocked(c, s)] = 1;
      allSolved[Complete(c, s)] = 1;
      allSolved["save_puzzlePlayed_" + std::to_string(c * 60 + s - 1)] = 1;
    }
  }
  Progress scattered;
  // Stages 1, 4, 7 up to 58 are complete without being unlocked, which gives a set with regular
  // holes and shows that the two flags are carried independently.
  for (int s = 1; s <= 60; s += 3) scattered[Complete(4, s)] = 1;
  // Indexes 1, 8, 15 up to 358 get counts from 1 to 5: index 1 holds 2 and index 8 holds 4.
  for (int i = 1; i < 360; i += 7) scattered["PuzzleAlreadyPlayed" + std::to_string(i)] = i % 5 + 1;
  const struct {
    const char* name;
    Progress progress;
  } cases[] = {
      {"fresh save", {}},
      {"counters only", {{"save_hint", 0}, {"save_point", 0}}},
      {"typical", TypicalSave()},
      {"every key kind and the 32-bit extremes", everything},
      {"every stage solved", allSolved},
      {"scattered flags and counts", scattered},
      {"the daily riddle and the statistics", daily},
  };
  const Bounds bounds = GameBounds();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Confirms that the sample itself is acceptable, so a failure further down points at the
    // encoding and not at a bad case.
    ASSERT_FALSE(ProgressCode::Check(c.progress, bounds).has_value());
    const auto fromCode = Decode(Encode(c.progress), bounds);
    // The streamed text is evaluated only when the assertion fails, which is when refusal holds a
    // value. The same pattern recurs in the tests below.
    ASSERT_TRUE(fromCode.ok()) << fromCode.refusal->message;
    EXPECT_EQ(*fromCode.progress, c.progress);
    EXPECT_EQ(fromCode.version, ProgressCode::kVersion);
    // The date goes into the file, but just the progress is compared afterwards.
    const auto fromFile = FromFile(ToFile(c.progress, "2027-01-01"), bounds);
    ASSERT_TRUE(fromFile.ok()) << fromFile.refusal->message;
    EXPECT_EQ(*fromFile.progress, c.progress);
  }
}

TEST(ProgressCodeTest, ATypicalSaveFitsInUnderThreeHundredSymbolsOfTheAlphabet) {
  const std::string code = Encode(TypicalSave());
  EXPECT_LT(code.size(), 300u) << code;
  // Also proves that Encode writes no separators, although Decode accepts them.
  EXPECT_EQ(code.find_first_not_of(ProgressCode::kAlphabet), std::string::npos);
  for (char lookAlike : std::string("OILU")) EXPECT_EQ(code.find(lookAlike), std::string::npos);
}

TEST(ProgressCodeTest, ReadingForgivesCaseLookAlikesAndSeparators) {
  const Progress p = TypicalSave();
  const std::string code = Encode(p);
  std::string relaxed;
  for (std::size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '0') c = 'O';
    if (c == '1') c = i % 2 == 0 ? 'I' : 'l';
    if (c >= 'A' && c <= 'Z' && i % 3 == 0) c = static_cast<char>(c - 'A' + 'a');
    relaxed.push_back(c);
    // Breaks the text after every fifth symbol, by turns with a dash and a space or with a
    // newline: the dash follows index 4, the newline index 9.
    if (i % 5 == 4) relaxed += i % 10 == 9 ? "\n" : "- ";
  }
  ASSERT_NE(relaxed.find_first_of("OIl"), std::string::npos);  // the case really has look-alikes
  const auto decoded = Decode(relaxed, GameBounds());
  ASSERT_TRUE(decoded.ok()) << decoded.refusal->message;
  EXPECT_EQ(*decoded.progress, p);
}

// Tries every single substitution at every position, then every swap of two different neighbours.
// Decoding any of them successfully would hand the player altered progress.
TEST(ProgressCodeTest, EveryMistypedOrSwappedSymbolIsCaughtNotMistakenForProgress) {
  const std::string code = Encode(TypicalSave());
  const Bounds bounds = GameBounds();
  for (std::size_t at = 0; at < code.size(); ++at) {
    for (char other : OtherSymbols(code[at])) {
      std::string typo = code;
      typo[at] = other;
      const auto decoded = Decode(typo, bounds);
      ASSERT_FALSE(decoded.ok()) << "symbol " << at << " as " << other;
      // The typo keeps the length, yet CutShort and TooLong are accepted because the expected
      // length is taken from the symbols themselves. Another kind, such as Damaged or
      // NewerVersion, would mean that the contents were judged before the checksum.
      ASSERT_TRUE(decoded.refusal->kind == Kind::Checksum ||
                  decoded.refusal->kind == Kind::CutShort || decoded.refusal->kind == Kind::TooLong)
          << decoded.refusal->message;
    }
    // Swapping two equal symbols gives the same code back, which rightly decodes, so such pairs
    // are skipped. The first condition keeps at + 1 inside the string.
    if (at + 1 < code.size() && code[at] != code[at + 1]) {
      std::string swapped = code;
      std::swap(swapped[at], swapped[at + 1]);
      // Any refusal will do here, since the kind is pinned down just for single substitutions.
      ASSERT_FALSE(Decode(swapped, bounds).ok()) << "swap at " << at;
    }
  }
}

TEST(ProgressCodeTest, DamagedCodesAreRefusedWithTheirOwnReason) {
  const Bounds bounds = GameBounds();
  const std::string good = Encode(TypicalSave());
  // Bodies with a valid frame and checksum, as only a forger or a broken writer makes them:
  // scalars, chapter unlocks, chapter completions, riddle chapters, then two counter sets.
  const auto body = [](std::vector<uint8_t> bytes) {
    // Version 1 is fixed here, not kVersion, so these bodies keep their meaning when the format
    // grows. Cases that need another version call Frame themselves.
    return ProgressCode::detail::Frame(1, bytes);
  };
  // The first cases edit a good code, the later ones frame a bad body. Order of the checks
  // matters: two typical codes pasted together, under 600 symbols, are TooLong, while anything
  // beyond kMaxCodeLength is TooLarge whatever it contains. OutOfRange and NotInTable are for
  // bodies that can be read but hold values the game does not accept.
  const struct {
    const char* name;
    std::string code;
    Kind kind;
  } cases[] = {
      {"empty", "", Kind::Empty},
      {"only separators", " - \n", Kind::Empty},
      {"a stranger among the letters", good.substr(0, 10) + "#" + good.substr(10),
       Kind::BadCharacter},
      {"U is not a symbol", good.substr(0, 10) + "U" + good.substr(11), Kind::BadCharacter},
      {"last symbol cut", good.substr(0, good.size() - 1), Kind::CutShort},
      {"cut in half", good.substr(0, good.size() / 2), Kind::CutShort},
      {"one symbol", good.substr(0, 1), Kind::CutShort},
      {"a symbol too many", good + "2", Kind::TooLong},
      {"two codes pasted together", good + good, Kind::TooLong},
      {"far too long", std::string(ProgressCode::kMaxCodeLength + 1, '2'), Kind::TooLarge},
      {"from a newer version",
       ProgressCode::detail::Frame(ProgressCode::kVersion + 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}),
       Kind::NewerVersion},
      {"a daily key in a version-1 code", body({1, 11, 6, 0, 0, 0, 0, 0, 0, 0}), Kind::Damaged},
      {"a chart slot past the chart",
       ProgressCode::detail::Frame(2, {0, 0, 0, 0, 0, 0, 0, 0, 15, 1, 14, 1, 2, 0}), Kind::Damaged},
      {"a chart value of 0",
       ProgressCode::detail::Frame(2, {0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0x08, 0, 0}), Kind::Damaged},
      {"a version-2 code without its chart",
       ProgressCode::detail::Frame(2, {0, 0, 0, 0, 0, 0, 0, 0}), Kind::Damaged},
      {"version 0", ProgressCode::detail::Frame(0, {0, 0, 0, 0, 0, 0, 0, 0, 0}), Kind::Damaged},
      {"body ends early", body({0, 0, 0}), Kind::Damaged},
      {"bytes after the body", body({0, 0, 0, 0, 0, 0, 0, 0, 0, 7}), Kind::Damaged},
      {"a key number no version has", body({1, 60, 2, 0, 0, 0, 0, 0, 0, 0}), Kind::Damaged},
      {"a key twice", body({2, 0, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0}), Kind::Damaged},
      {"a chapter flag of 2", body({0, 1, 2, 2, 0, 0, 0, 0, 0, 0}), Kind::Damaged},
      {"a count past the limit", body({0xFF, 0xFF, 0x7F}), Kind::Damaged},
      {"a varint past 32 bits", body({1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0, 0, 0, 0, 0, 0}),
       Kind::Damaged},
      {"an empty riddle chapter", body({0, 0, 0, 1, 0, 0, 0, 0, 0, 0}), Kind::Damaged},
      {"a set whose last place is empty", body({0, 0, 0, 1, 0, 3, 0, 0x01, 0, 0, 0, 0, 0}),
       Kind::Damaged},
      {"a set with a bit past its end", body({0, 0, 0, 1, 0, 3, 0, 0x0C, 0, 0, 0, 0, 0}),
       Kind::Damaged},
      {"runs longer than the set", body({0, 0, 0, 1, 0, 3, 1, 1, 5, 0, 0, 0, 0, 0}), Kind::Damaged},
      {"a counter of 1 marked as other", body({0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 2, 0, 0}),
       Kind::Damaged},
      {"sound 5", body({1, 7, 10, 0, 0, 0, 0, 0, 0, 0}), Kind::OutOfRange},
      {"order size 0", body({1, 6, 0, 0, 0, 0, 0, 0, 0, 0}), Kind::OutOfRange},
      {"a position past the table", body({1, 2, 0xA0, 0x06, 0, 0, 0, 0, 0, 0, 0}),
       Kind::NotInTable},
      {"a chapter the game has not", body({0, 1, 0xC6, 0x01, 1, 0, 0, 0, 0, 0, 0}),
       Kind::NotInTable},
      {"a stage past the chapter", body({0, 0, 0, 1, 0, 0, 62, 1, 61, 1, 0, 0, 0, 0}),
       Kind::NotInTable},
      {"a riddle index past the table", body({0, 0, 0, 0, 0x81, 0x03, 1, 0x80, 0x03, 1, 0, 0, 0}),
       Kind::NotInTable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = Decode(c.code, bounds);
    // A failed ASSERT leaves the whole test, so the cases after it do not run. It has to come
    // first because the next lines read refusal, which a successful decode does not set.
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.refusal->kind, c.kind) << decoded.refusal->message;
    EXPECT_FALSE(decoded.refusal->message.empty());
  }
}

TEST(ProgressCodeTest, DamagedFilesAreRefusedWithTheirOwnReason) {
  const Bounds bounds = GameBounds();
  const std::string good = ToFile(TypicalSave(), "2027-01-01");
  // Built from kVersion so that the replacements below still find their text after the version is
  // raised.
  const std::string version = "\"version\": " + std::to_string(ProgressCode::kVersion);
  // Swaps the first occurrence of a piece of the good file without renewing the checksum. The
  // search text has to match the writer's layout exactly, including the space after a colon. A
  // piece that is not found is reported through EXPECT_NE, because ASSERT cannot be used in a
  // lambda that returns a value, and the file comes back unchanged.
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  // The file writer does not check, so it makes well-signed files of values the game refuses.
  const auto signedFile = [](Progress p) { return ToFile(p, "2027-01-01"); };
  // Edited files carry a stale checksum, so an edited case that expects another kind shows that
  // its check runs earlier: JSON shape, version, top-level fields, value types and the 32-bit
  // range. A renamed progress key gives Checksum instead, so key names are judged later, and the
  // cases for unknown keys, flags and table limits need signedFile to get that far. The huge case
  // adds just spaces, which JSON allows, so size is the sole reason to refuse it.
  const struct {
    const char* name;
    std::string text;
    Kind kind;
  } cases[] = {
      {"empty", "  \n", Kind::Empty},
      {"one digit changed", replaced("\"save_point\": 1234", "\"save_point\": 1235"),
       Kind::Checksum},
      {"a key renamed", replaced("\"save_hint\"", "\"save_hinT\""), Kind::Checksum},
      {"cut short", good.substr(0, good.size() / 2), Kind::NotProgress},
      {"not JSON", "Koin 1.234", Kind::NotProgress},
      {"another program's JSON", R"({"format":"other","version":1})", Kind::NotProgress},
      {"a list", "[1,2,3]", Kind::NotProgress},
      {"from a newer version",
       replaced(version, "\"version\": " + std::to_string(ProgressCode::kVersion + 1)),
       Kind::NewerVersion},
      {"version as text", replaced(version, "\"version\": \"1\""), Kind::WrongType},
      {"version 0", replaced(version, "\"version\": 0"), Kind::Damaged},
      {"huge", good + std::string(ProgressCode::kMaxFileBytes, ' '), Kind::TooLarge},
      {"a value past 32 bits", replaced("\"save_point\": 1234", "\"save_point\": 2147483648"),
       Kind::OutOfRange},
      {"a value far past 64 bits",
       replaced("\"save_point\": 1234", "\"save_point\": 99999999999999999999999"),
       Kind::WrongType},
      {"a value as text", replaced("\"save_point\": 1234", "\"save_point\": \"1234\""),
       Kind::WrongType},
      {"a fraction", replaced("\"save_point\": 1234", "\"save_point\": 12.5"), Kind::WrongType},
      {"true for a flag", replaced("\"Audio\": 1", "\"Audio\": true"), Kind::WrongType},
      {"progress as a list", replaced("\"progress\": {", "\"progress\": [{"), Kind::NotProgress},
      {"no checksum", replaced("\"checksum\"", "\"checksun\""), Kind::UnknownKey},
      {"a key written twice",
       replaced("\"save_hint\": 87,", "\"save_hint\": 87,\n  \"save_hint\": 9999,"), Kind::Damaged},
      {"an unknown top-level field", replaced("\"made\"", "\"extra\": 1, \"made\""),
       Kind::UnknownKey},
      {"an unknown progress key", signedFile({{"first", 1}}), Kind::UnknownKey},
      {"a flag of 2", signedFile({{Complete(0, 1), 2}}), Kind::OutOfRange},
      {"text size 3", signedFile({{"TextSize", 3}}), Kind::OutOfRange},
      {"a stage the table has not", signedFile({{Complete(0, 61), 1}}), Kind::NotInTable},
      {"a chapter the table has not", signedFile({{Complete(6, 1), 1}}), Kind::NotInTable},
      {"a position past the table", signedFile({{"PuzzlePlayed", 360}}), Kind::NotInTable},
      {"a negative position", signedFile({{"PuzzlePlayed", -1}}), Kind::NotInTable},
      {"a riddle index past the table", signedFile({{"save_puzzlePlayed_360", 1}}),
       Kind::NotInTable},
      {"a chapter completion past the table", signedFile({{"save_chapterComplete_6", 1}}),
       Kind::NotInTable},
      {"a key number with a leading zero", signedFile({{"save_puzzlePlayed_07", 1}}),
       Kind::UnknownKey},
      {"a negative streak", signedFile({{"daily.streak", -3}}), Kind::OutOfRange},
      {"a chart slot past the chart", signedFile({{"stats.recentDay14", 5}}), Kind::UnknownKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With 360 riddles the valid indexes are 0 to 359, and with six chapters the completions are 0
    // to 5, so the cases using 360 and 6 sit exactly one past the end.
    const auto decoded = FromFile(c.text, bounds);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.refusal->kind, c.kind) << decoded.refusal->message;
    EXPECT_FALSE(decoded.refusal->message.empty());
  }
}

TEST(ProgressCodeTest, CollectKeepsWhatTheGameReadsAndLeavesTheRestOut) {
  Bounds bounds;
  // Valid indexes are 0 to 3, so save_puzzlePlayed_4 and a position of 4 are the first ones
  // outside.
  bounds.puzzleCount = 4;
  // Ids far from the indexes 0 and 1 expose any mix-up of the two: save_chapter_unlock10 is the
  // first chapter, while save_chapterComplete_2 already lies past the table.
  bounds.chapterIds = {10, 20};
  bounds.riddles = {{0, 1}, {0, 2}, {1, 1}};
  // Collect does not refuse odd values as Check does; it leaves them out or reads them as a
  // setting would be read. A completion flag of 2 is dropped, Audio 7 becomes 1, and TextSize 3
  // becomes 0.
  const struct {
    const char* name;
    Progress stored;
    Progress collected;
  } cases[] = {
      {"device keys stay behind", {{"first", 1}, {"InstallPromptDone", 2}, {"Rate", 1}}, {}},
      {"a flag reads as yes only when 1",
       {{Complete(0, 1), 2}, {Complete(0, 2), 1}, {Unlocked(1, 1), 0}},
       {{Complete(0, 2), 1}}},
      {"riddles the table no longer has", {{Complete(5, 1), 1}, {Complete(0, 3), 1}}, {}},
      {"counters of 0 are the default",
       {{"save_puzzlePlayed_2", 0}, {"PuzzleAlreadyPlayed1", 3}},
       {{"PuzzleAlreadyPlayed1", 3}}},
      {"counts past the table", {{"save_puzzlePlayed_4", 1}, {"save_chapterComplete_2", 1}}, {}},
      {"a stored 0 for the first chapter is kept",
       {{"save_chapter_unlock10", 0}, {"save_chapter_unlock30", 1}},
       {{"save_chapter_unlock10", 0}}},
      {"settings read as the game reads them",
       {{"Audio", 7}, {"TextSize", 3}, {"Motion", 1}},
       {{"Audio", 1}, {"TextSize", 0}, {"Motion", 1}}},
      {"a position past the order starts it over",
       {{"PuzzlePlayed", 4}, {"PuzzleSequenceSize", 0}},
       {}},
      {"counters of any size",
       {{"save_hint", -5}, {"save_point", INT_MAX}},
       {{"save_hint", -5}, {"save_point", INT_MAX}}},
      {"daily values of 0 are the default, negative ones unreadable",
       {{"daily.streak", 0},
        {"daily.best", -2},
        {"stats.recentCount3", 0},
        {"stats.recentDay2", 9}},
       {{"stats.recentDay2", 9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Progress collected = ProgressCode::Collect(c.stored, bounds);
    EXPECT_EQ(collected, c.collected);
    // Whatever Collect returns must pass Check, or an export could be made that the import then
    // turns down.
    EXPECT_FALSE(ProgressCode::Check(collected, bounds).has_value());
  }
}

TEST(ProgressCodeTest, SummarySaysCoinsStarsAndOpenLevels) {
  const Bounds bounds = GameBounds();
  // A stored 0 overrides the default: LEVEL 1 counts as open when its key is absent, as the empty
  // save shows, but not here. LEVELs 2 and 4 have no key and count as locked.
  Progress firstLocked{{"save_chapter_unlock1", 0},
                       {"save_chapter_unlock3", 1},
                       {"save_chapter_unlock5", 1},
                       {"save_chapter_unlock6", 1},
                       {"save_point", 5}};
  const struct {
    Progress progress;
    // The expected texts spell the middle dot and the en dash as UTF-8 bytes. The literals are
    // split after \x93 because a hex escape takes in every hex digit that follows, so a 3 or 6
    // right behind it would become part of the escape. Neighbouring LEVELs are joined into a
    // range, even when there are just two, as in 5 to 6.
    std::string summary;
  } cases[] = {
      {TypicalSave(),
       "Koin 1.234 \xC2\xB7 57 bintang \xC2\xB7 LEVEL 1\xE2\x80\x93"
       "3"},
      {{}, "Koin 0 \xC2\xB7 0 bintang \xC2\xB7 LEVEL 1"},
      {firstLocked,
       "Koin 5 \xC2\xB7 0 bintang \xC2\xB7 LEVEL 3, 5\xE2\x80\x93"
       "6"},
      {{{"save_chapter_unlock1", 0}, {"save_point", -1000}},
       "Koin -1.000 \xC2\xB7 0 bintang \xC2\xB7 belum ada LEVEL"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressCode::Summary(c.progress, bounds), c.summary);
  // Dots go in after every three digits counted from the right: 999 gets none and 1000 becomes
  // 1.000. INT_MIN checks that the sign stays in front and that the largest negative value keeps
  // its digits.
  const struct {
    int64_t value;
    const char* text;
  } numbers[] = {
      {0, "0"}, {999, "999"}, {1000, "1.000"}, {1234567, "1.234.567"}, {INT_MIN, "-2.147.483.648"}};
  for (const auto& n : numbers) EXPECT_EQ(ProgressCode::GroupThousands(n.value), n.text);
  // The dashes of the date are dropped in the file name.
  EXPECT_EQ(ProgressCode::FileName("2027-01-09"), "dorimba-progres-20270109.json");
}

// A code written by the first version of the format: every later game must still read it.
TEST(ProgressCodeTest, ACodeOfTheFirstFormatStillReadsTheSame) {
  const Progress expected{{"save_hint", 42},
                          {"save_point", 1234},
                          {"save_chapter_unlock2", 1},
                          {"PuzzlePlayed", 17},
                          {"PuzzleSequenceSeed", -99},
                          {"PuzzleSequenceSize", 360},
                          {"Motion", 1},
                          {Unlocked(0, 1), 1},
                          {Unlocked(0, 2), 1},
                          {Complete(0, 1), 1},
                          {"save_puzzlePlayed_0", 3},
                          {"PuzzleAlreadyPlayed5", 1},
                          {"save_chapterComplete_0", 1}};
  // A fixed literal, because Encode writes the current version and cannot produce this one. It
  // must not be regenerated when the format changes. The dashes also show that a code typed in
  // groups of five is accepted.
  const auto decoded = Decode(
      "04MGC-02M06-J160H-20Q2G-21PG0-M4G40-84040-G00G1-001G0-1G200-10200-10400-21G60-0G00T-MNW52-G",
      GameBounds());
  ASSERT_TRUE(decoded.ok()) << decoded.refusal->message;
  // The version reported is the one found in the code, not kVersion.
  EXPECT_EQ(decoded.version, 1);
  EXPECT_EQ(*decoded.progress, expected);
}
// A code written by the second version, which added the daily riddle and the statistics.
TEST(ProgressCodeTest, ACodeOfTheSecondFormatStillReadsTheSame) {
  // The same progress as in the version 1 test plus four daily and statistics keys.
  // stats.recentDay0 has no matching count, so a missing count must stay absent and not come back
  // as 0.
  const Progress expected{{"save_hint", 42},
                          {"save_point", 1234},
                          {"save_chapter_unlock2", 1},
                          {"PuzzlePlayed", 17},
                          {"PuzzleSequenceSeed", -99},
                          {"PuzzleSequenceSize", 360},
                          {"Motion", 1},
                          {Unlocked(0, 1), 1},
                          {Unlocked(0, 2), 1},
                          {Complete(0, 1), 1},
                          {"save_puzzlePlayed_0", 3},
                          {"PuzzleAlreadyPlayed5", 1},
                          {"save_chapterComplete_0", 1},
                          {"daily.streak", 3},
                          {"stats.recentDay0", 365},
                          {"stats.recentDay1", 366},
                          {"stats.recentCount1", 2}};
  // Kept as a literal for the same reason as the version 1 code: it pins the bytes already
  // written, which a round trip through today's Encode would not check.
  const auto decoded = Decode(
      "08TGE02M06J160H20Q2G21PG0M4G42R604202080080G00R00R1000G1000G20010R30080008007PG5081000G4SXW8FKR",
      GameBounds());
  ASSERT_TRUE(decoded.ok()) << decoded.refusal->message;
  EXPECT_EQ(decoded.version, 2);
  EXPECT_EQ(*decoded.progress, expected);
}
