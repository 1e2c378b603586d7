// The game as `cmake --install` lays it out in a prefix: it must run from there, far from the
// sources, and find its data beside itself.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Version.h"

namespace {

// What one shell command left behind. A status of -1 means there is no exit code to report,
// because popen failed or the shell did not exit normally.
struct ShellRun {
  int status{-1};
  std::string output;
};

// The redirection is appended to the command text, so in a chain such as `cd / && program` it
// covers the last command alone. Errors land in the same string as normal output, which lets a
// failed check print both.
ShellRun Shell(const std::string& command) {
  ShellRun run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  // pclose waits for the shell to end and returns a wait status, not an exit code: on Linux, exit
  // 1 arrives as 256, and WEXITSTATUS turns it back into 1.
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Single quotes keep spaces and shell characters literal; the path must not hold a single quote
// itself.
std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Every test gets its own installation, since GoogleTest builds a new fixture for each one.
class InstalledGame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "dorimba-install-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's writable buffer. _folder is set
    // only after it succeeds, so TearDown has nothing to remove when it fails.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    _folder = pattern;
    const ShellRun install = Shell("cmake --install " + Quoted(DORIMBA_TEST_BINARY_DIR) +
                                   " --prefix " + Quoted(_folder / "prefix"));
    // A failure here skips the test body, but TearDown still runs and removes a partial
    // installation.
    ASSERT_EQ(install.status, 0) << install.output;
  }
  void TearDown() override {
    std::error_code error;
    if (!_folder.empty()) std::filesystem::remove_all(_folder, error);
  }
  std::filesystem::path Prefix() const { return _folder / "prefix"; }
  std::filesystem::path _folder;
};

// The files a desktop looks for, where it looks for them.
TEST_F(InstalledGame, PutsTheProgramDataEntryIconsMetainfoAndManualWhereADesktopLooks) {
  const char* kFiles[] = {
      "games/dorimba",
      "share/dorimba/config.json",
      "share/dorimba/Database/ttsDorimbaData.json",
      "share/dorimba/fonts/DejaVuSans.ttf",
      "share/applications/id.dorimba.tebaktebakan.desktop",
      "share/metainfo/id.dorimba.tebaktebakan.metainfo.xml",
      "share/icons/hicolor/48x48/apps/id.dorimba.tebaktebakan.png",
      "share/icons/hicolor/512x512/apps/id.dorimba.tebaktebakan.png",
      "share/icons/hicolor/scalable/apps/id.dorimba.tebaktebakan.svg",
      "share/man/man6/dorimba.6.gz",
      "share/doc/dorimba/copyright",
  };
  // EXPECT rather than ASSERT, so one run names every missing file.
  for (const char* file : kFiles) {
    EXPECT_TRUE(std::filesystem::is_regular_file(Prefix() / file)) << file;
  }
  std::ifstream metainfo(Prefix() / "share/metainfo/id.dorimba.tebaktebakan.metainfo.xml");
  const std::string text{std::istreambuf_iterator<char>(metainfo), {}};
  EXPECT_NE(text.find(std::string("<release version=\"") + platform::VersionNumber() + "\""),
            std::string::npos)
      << "the metainfo's release is not this version";
}

// Started from another folder with no data folder named, the installed program printed its
// version and played from the installed data, not from the sources it was built from.
TEST_F(InstalledGame, RunsFromAnyFolderWithTheDataInstalledBesideIt) {
  const std::string program = Quoted(Prefix() / "games/dorimba");
  // Starting from / keeps a lookup relative to the working folder from finding the sources by
  // chance.
  const ShellRun version = Shell("cd / && " + program + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, std::string("dorimba ") + platform::VersionText() + "\n");

  // The temporary stream closes at the end of this statement, so both commands are on disk before
  // the shell opens the file.
  std::ofstream(_folder / "commands.txt") << "{\"cmd\":\"frames\",\"n\":5}\n{\"cmd\":\"quit\"}\n";
  // `env -u` drops any data folder inherited from the environment of the test run, which would
  // otherwise hide a failure to find the installed one.
  const ShellRun played =
      Shell("cd / && env -u DORIMBA_DATA_DIR " + program + " --automation --save-dir " +
            Quoted(_folder / "save") + " < " + Quoted(_folder / "commands.txt"));
  EXPECT_EQ(played.status, 0) << played.output;
  const std::string data = (Prefix() / "share/dorimba").string();
  EXPECT_NE(
      played.output.find(std::string("Dorimba ") + platform::VersionText() + ", data from " + data),
      std::string::npos)
      << played.output;
  EXPECT_EQ(played.output.find("[error]"), std::string::npos) << played.output;
}

}  // namespace
