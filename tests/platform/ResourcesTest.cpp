/*
 * Checks against real files that Resources::ReadFile returns the exact bytes and tells an empty
 * file from a missing one. Scratch supplies the path, Write fills it, and the tests compare what
 * is read back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/Resources.h"

namespace platform {
namespace {

std::filesystem::path Scratch(const std::string& name) {
  // The process id keeps test processes running at the same time out of each other's files.
  const auto folder =
      std::filesystem::temp_directory_path() / ("dorimba-resources-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return folder / name;
}

void Write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files are read in blocks: every byte comes back, whether the file ends inside a block, on a
// block's edge or holds bytes a text read would change.
TEST(ResourcesTest, ReadFileGivesEveryByteWhereverTheFileEnds) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                 std::size_t{65537}, std::size_t{200'003}}) {
    std::string bytes(size, '\0');
    // The i / 7 term makes 65536-byte blocks differ: byte 65536 is 146, where i * 131 alone would
    // repeat from 0.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    bytes[0] = '\r';
    const auto file = Scratch("block-" + std::to_string(size) + ".bin");
    Write(file, bytes);
    const auto read = Resources::ReadFile(file);
    ASSERT_TRUE(read.has_value()) << size;
    EXPECT_EQ(read->size(), size);
    // Comparing inside EXPECT_TRUE keeps a failure from printing up to 200,003 bytes.
    EXPECT_TRUE(*read == bytes) << "the bytes of a file of " << size << " differ";
  }
}

TEST(ResourcesTest, ReadFileOfAnEmptyFileIsEmptyAndOfAMissingOneNothing) {
  const auto empty = Scratch("empty.bin");
  Write(empty, "");
  const auto read = Resources::ReadFile(empty);
  // An empty file still gives a value; only the missing one gives none.
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->empty());
  EXPECT_FALSE(Resources::ReadFile(Scratch("no-such-file.bin")).has_value());
}

}  // namespace
}  // namespace platform
