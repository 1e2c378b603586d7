/*
 * Checks how a content version is read from manifest-like text and how the tool derives one from
 * content. Reading finds the first "CRC", skips two characters, takes a window of up to six and
 * turns it into a number if it can. The later tests tie both sides together: a derived version
 * must survive being written and read back, and must change when the content does.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "content/VersionText.h"

namespace {

struct VersionCase {
  const char* name;
  std::string text;
  std::optional<int32_t> version;
  std::string window;

  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const VersionCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class VersionTextReads : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionTextReads, TheSixCharactersAfterTheFirstCrc) {
  const VersionCase& testCase = GetParam();
  const VersionReading reading = ReadContentVersion(testCase.text);
  EXPECT_EQ(reading.version, testCase.version);
  // The window is compared even when no number results, so a failed reading still shows which
  // characters were looked at.
  EXPECT_EQ(reading.window, testCase.window);
}

// In "CRC: 54321\nAssets:" the window is "54321\n"; blanks around the digits are accepted, giving
// 54321. "123\nAs" has other text after the digits and gives none.
INSTANTIATE_TEST_SUITE_P(
    VersionText, VersionTextReads,
    testing::Values(
        VersionCase{"TenDigitsGiveTheirFirstSix",
                    "ManifestFileVersion: 0\nCRC: 3817262554\nHashes:\n", 381726, "381726"},
        VersionCase{"FiveDigitsBeforeALineEnd", "CRC: 54321\nAssets:\n", 54321, "54321\n"},
        VersionCase{"SixDigitsExactly", "CRC: 100000", 100000, "100000"},
        VersionCase{"LeadingZerosCount", "CRC: 000042\n", 42, "000042"},
        VersionCase{"BlanksAroundTheDigits", "CRC:  77 \r\n", 77, " 77 \r\n"},
        VersionCase{"OnlyTheFirstCrcCounts", "CRC: 11111\nCRC: 22222\n", 11111, "11111\n"},
        VersionCase{"AFiveCharacterTailIsReadAsItIs", "CRC: 12345", 12345, "12345"},
        VersionCase{"ASign", "CRC: -1234\n", -1234, "-1234\n"},
        // No number can be read: the version request counts as failed.
        VersionCase{"ThreeDigitsThenMoreText", "CRC: 123\nAssets: 1", std::nullopt, "123\nAs"},
        VersionCase{"NoCrcAtAll", "ManifestFileVersion: 0\n", std::nullopt, ""},
        VersionCase{"LowerCaseCrcIsNotTheMarker", "crc: 123456\n", std::nullopt, ""},
        VersionCase{"NothingAfterTheSeparator", "CRC: ", std::nullopt, ""},
        VersionCase{"OnlyBlanks", "CRC:       \n", std::nullopt, "      "},
        VersionCase{"DigitsSplitByABlank", "CRC: 12 345\n", std::nullopt, "12 345"},
        VersionCase{"AnHtmlErrorPage", "<html><body>CRC: <b>oops</b></body></html>", std::nullopt,
                    "<b>oop"},
        VersionCase{"TheTwoSeparatorCharactersAreAlwaysSkipped", "CRC123456789", 345678, "345678"}),
    [](const testing::TestParamInfo<VersionCase>& info) { return info.param.name; });

TEST(VersionText, TheToolsVersionTextReadsBackAsItsVersion) {
  for (const char* content : {"[]", "[{\"Id\":1}]", "x"}) {
    const int32_t version = ContentVersionOf(content);
    // Six digits without a leading zero fill the window exactly, so nothing is cut off on the way
    // back.
    EXPECT_GE(version, 100000);
    EXPECT_LE(version, 999999);
    EXPECT_EQ(ReadContentVersion(MakeVersionText(version)).version, version) << content;
  }
}

TEST(VersionText, EverySmallEditOfTheContentGivesANewVersion) {
  // A version that stayed the same after an edit would keep players on the old cached bundle.
  const std::string base = "[{\"Id\":1,\"ChapterId\":0,\"Jawaban\":\"BATU AKIK\"}]";
  std::set<int32_t> seen{ContentVersionOf(base)};
  EXPECT_EQ(ContentVersionOf(base), ContentVersionOf(std::string(base)));
  for (std::size_t position = 0; position < base.size(); ++position) {
    std::string edited = base;
    // Flips the lowest bit of one byte, turning '1' into '0' for example. Insert reports false for
    // a version already seen, so each edit is compared with the base and all earlier edits.
    edited[position] = static_cast<char>(edited[position] ^ 0x01);
    EXPECT_TRUE(seen.insert(ContentVersionOf(edited)).second) << "edit at " << position;
  }
  EXPECT_TRUE(seen.insert(ContentVersionOf(base + " ")).second);
}

}  // namespace
