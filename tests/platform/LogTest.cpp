#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The log grew without limit (`--dev` appended the whole downloaded table at every start: 15,
// 30, 45 MB). The file stays under 1 MiB with one previous file kept, and a long line is cut.
TEST(LogFile, StaysUnderItsLimitKeepingOnePreviousFileAndCutsLongLines) {
  const fs::path folder = fs::temp_directory_path() / ("dorimba-log-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "dorimba.log";
  Log::SetQuiet(true);
  Log::SetFile(file);
  Log::Error("first line");
  const std::string line(1000, 'x');
  for (int start = 0; start < 3; ++start) {
    for (int i = 0; i < 1200; ++i) Log::Debug(line);  // about 1.2 MB a start
    Log::SetFile(file);                               // the next start appends to the same file
  }
  Log::Debug(std::string(2'000'000, 't'));
  Log::SetFile({});
  Log::SetQuiet(false);

  EXPECT_LE(fs::file_size(file), 1024u * 1024u);
  ASSERT_TRUE(fs::exists(folder / "dorimba.log.1"));
  EXPECT_LE(fs::file_size(folder / "dorimba.log.1"), 1024u * 1024u);
  EXPECT_GT(fs::file_size(folder / "dorimba.log.1"), 900u * 1024u);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);

  std::ifstream in(file);
  std::string last;
  for (std::string text; std::getline(in, text);) last = text;
  EXPECT_LT(last.size(), 5000u);
  EXPECT_NE(last.find("bytes more)"), std::string::npos) << last.substr(last.size() - 40);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace platform
