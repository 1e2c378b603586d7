/*
 * Checks that a device identifier is made once, kept as a single line in a file named device-id,
 * and replaced when that file holds no valid one. The earlier tests hand a folder straight to
 * LoadOrCreateIdentifier; a later one goes through UniqueIdentifier, which follows the
 * process-wide folder given to SetSaveFolder. The file tests make their own TemporaryFolder, so no
 * identifier carries over between them. The last test covers the details a desktop reports.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CommunityTestSupport.h"
#include "platform/DeviceInfo.h"
#include "platform/Random.h"
#include "platform/SaveFolder.h"

namespace {

using community_test::TemporaryFolder;
namespace DeviceInfo = platform::DeviceInfo;

// Line ends are kept, which is why callers compare with a trailing newline. A missing file gives
// an empty text, so the comparison fails instead of throwing.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream stream(file);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

TEST(DeviceIdentifier, IsCreatedOnceAndKeptInTheSaveFolder) {
  TemporaryFolder folder("id");
  const std::string first = DeviceInfo::LoadOrCreateIdentifier(folder.Path());
  EXPECT_TRUE(DeviceInfo::IsValidIdentifier(first)) << first;
  EXPECT_EQ(FileText(folder.Path() / "device-id"), first + "\n");
  EXPECT_EQ(DeviceInfo::LoadOrCreateIdentifier(folder.Path()), first);

  TemporaryFolder other("id");
  EXPECT_NE(DeviceInfo::LoadOrCreateIdentifier(other.Path()), first);
}

TEST(DeviceIdentifier, ABrokenFileIsReplacedByANewIdentifier) {
  // In turn: nothing, plain words, 32 hexadecimal digits in upper case, and 31 in lower case. The
  // last two pin the letter case and the length of a valid identifier.
  for (const std::string& broken : {std::string(), std::string("bukan-identitas"),
                                    std::string("0123456789ABCDEF0123456789ABCDEF"),
                                    std::string("0123456789abcdef0123456789abcde")}) {
    SCOPED_TRACE(broken);
    TemporaryFolder folder("id");
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the load reads it.
    std::ofstream(folder.Path() / "device-id") << broken;
    const std::string identifier = DeviceInfo::LoadOrCreateIdentifier(folder.Path());
    EXPECT_TRUE(DeviceInfo::IsValidIdentifier(identifier));
    EXPECT_EQ(FileText(folder.Path() / "device-id"), identifier + "\n");
  }
}

TEST(DeviceIdentifier, AFolderThatCannotBeWrittenStillGivesAnIdentifier) {
  TemporaryFolder folder("id");
  const std::string identifier = DeviceInfo::LoadOrCreateIdentifier(folder.Path() / "tidak-ada");
  EXPECT_TRUE(DeviceInfo::IsValidIdentifier(identifier));
}

TEST(DeviceIdentifier, MakingOneLeavesTheGamesSeededSequenceUntouched) {
  // Regression guard: drawing the identifier from the game's source would shift every riddle
  // order of a seeded run depending on whether the file existed.
  TemporaryFolder folder("id");
  // The same seed is set twice: once to learn the first draw, once before making an identifier.
  // Had that consumed a draw, the final Range would return the second number of the sequence; the
  // wide range makes an accidental match unlikely.
  platform::Random::Seed(42);
  const int32_t expected = platform::Random::Range(0, 1 << 30);
  platform::Random::Seed(42);
  DeviceInfo::LoadOrCreateIdentifier(folder.Path());
  EXPECT_EQ(platform::Random::Range(0, 1 << 30), expected);
}

TEST(DeviceIdentifier, TheUniqueIdentifierFollowsTheSaveFolder) {
  TemporaryFolder first("save");
  TemporaryFolder second("save");
  platform::SetSaveFolder(first.Path());
  const std::string a = DeviceInfo::UniqueIdentifier();
  EXPECT_EQ(FileText(first.Path() / "device-id"), a + "\n");
  EXPECT_EQ(DeviceInfo::UniqueIdentifier(), a);
  platform::SetSaveFolder(second.Path());
  const std::string b = DeviceInfo::UniqueIdentifier();
  EXPECT_NE(a, b);
  EXPECT_EQ(FileText(second.Path() / "device-id"), b + "\n");
  // An empty path takes the setting off this test's folder, and an identifier must still come
  // back.
  platform::SetSaveFolder({});
  EXPECT_TRUE(DeviceInfo::IsValidIdentifier(DeviceInfo::UniqueIdentifier()));
}

TEST(DeviceDetails, ADesktopReportsItselfAsOne) {
  const platform::DeviceDetails details = DeviceInfo::Current();
  EXPECT_EQ(details.type, platform::DeviceType::Desktop);
  EXPECT_FALSE(details.model.empty());
  EXPECT_FALSE(details.operatingSystem.empty());
  EXPECT_FALSE(details.name.empty());
  EXPECT_TRUE(DeviceInfo::IsValidIdentifier(details.uniqueIdentifier));
}

}  // namespace
