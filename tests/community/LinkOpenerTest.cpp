/*
 * Checks how a link travels to the desktop's opener program. In Launch mode Open starts the opener
 * with the link as its argument; in Record mode it just remembers the link. The tests point the
 * opener path at a small script that writes down its arguments, call WaitForLaunched so the script
 * has finished, and then read the record. Mode, opener path and last opened link belong to the
 * whole process, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CommunityTestSupport.h"
#include "platform/LinkOpener.h"

namespace {

namespace LinkOpener = platform::LinkOpener;
using community_test::TemporaryFolder;

// A fake desktop opener: a script that writes the arguments it was started with, each ended
// by a NUL byte, so the test sees exactly the argument vector.
class FakeOpener {
 public:
  // The script writes to a temporary name and then renames it, so a record that exists is
  // complete. The record's path stands between single quotes in the script and therefore must not
  // contain one.
  explicit FakeOpener(const std::filesystem::path& folder, const std::string& name = "fake-opener")
      : script(folder / name), record(folder / "argv") {
    // The stream closes at the end of this statement; a script still open for writing may be
    // refused when it is started.
    std::ofstream(script) << "#!/bin/sh\n"
                             "for argument in \"$@\"; do printf '%s\\0' \"$argument\"; done > '"
                          << record.string() << ".tmp'\n"
                          << "mv '" << record.string() << ".tmp' '" << record.string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  }

  // The recorded arguments, or nothing when the opener never ran.
  std::optional<std::vector<std::string>> Arguments() const {
    std::ifstream stream(record, std::ios::binary);
    // No file means the opener never ran, which differs from an empty list: that would be a run
    // without arguments.
    if (!stream) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(stream)),
                           std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    // Each NUL ends one argument, so "a\0b\0" gives "a" and "b", and an empty argument is kept as
    // an empty text.
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
      arguments.push_back(text.substr(start, end - start));
    }
    return arguments;
  }

  std::filesystem::path script;
  std::filesystem::path record;
};

class LinkOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override { LinkOpener::ClearLastOpenedLink(); }
  void TearDown() override {
    // Comes first, because a script still running would write into the folder that is removed with
    // the fixture.
    LinkOpener::WaitForLaunched();
    LinkOpener::SetMode(LinkOpener::Mode::Record);
    LinkOpener::SetOpenerPath({});
    LinkOpener::ClearLastOpenedLink();
  }

  // Must stay above the opener, whose constructor writes its script into this folder.
  TemporaryFolder folder{"links"};
  FakeOpener opener{folder.Path()};
};

struct ShellCase {
  const char* name;
  const char* link;  // MARKER stands for a file that a shell running the link would create
  friend void PrintTo(const ShellCase& testCase, std::ostream* out) { *out << testCase.link; }
};

class ShellCharactersTest : public LinkOpenerTest,
                            public ::testing::WithParamInterface<ShellCase> {};

TEST_P(ShellCharactersTest, TheLinkReachesTheOpenerAsOneArgumentAndNoShellRunsIt) {
  std::string link = GetParam().link;
  const auto marker = folder.Path() / "pwned";
  // Replaces the six letters wherever they occur. The loop ends only because the marker's path
  // does not contain the word itself.
  for (std::size_t at; (at = link.find("MARKER")) != std::string::npos;) {
    link.replace(at, 6, marker.string());
  }
  LinkOpener::SetMode(LinkOpener::Mode::Launch);
  LinkOpener::SetOpenerPath(opener.script);

  ASSERT_TRUE(LinkOpener::Open(link));
  // Without this wait the record might not exist yet, and the missing marker further down would
  // prove nothing.
  LinkOpener::WaitForLaunched();

  const auto arguments = opener.Arguments();
  ASSERT_TRUE(arguments.has_value()) << "the opener did not run";
  // One element equal to the whole link: blanks did not split it, and quotes, dollar signs and
  // stars arrived unchanged.
  EXPECT_EQ(*arguments, std::vector<std::string>{link});
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(LinkOpener::LastOpenedLink(), link);
}

// The last case names no marker file; it checks that a letter outside ASCII and a star reach the
// opener as they are.
INSTANTIATE_TEST_SUITE_P(
    Links, ShellCharactersTest,
    ::testing::Values(ShellCase{"Semicolon", "http://x/;touch MARKER"},
                      ShellCase{"CommandSubstitution", "http://x/$(touch MARKER)"},
                      ShellCase{"Backquotes", "http://x/`touch MARKER`"},
                      ShellCase{"PipeAndAnd", "http://x/a b | touch MARKER && echo"},
                      ShellCase{"QuotesAndRedirect",
                                "mailto:a@b.id?subject=it's \"kutip\"&body=x > MARKER"},
                      ShellCase{"NonAsciiAndGlob", "https://contoh.id/ñ?q=*"}),
    [](const ::testing::TestParamInfo<ShellCase>& info) { return std::string(info.param.name); });

TEST_F(LinkOpenerTest, InRecordModeTheLinkIsRecordedAndNothingIsStarted) {
  LinkOpener::SetMode(LinkOpener::Mode::Record);
  LinkOpener::SetOpenerPath(opener.script);
  EXPECT_TRUE(LinkOpener::Open("https://toko.contoh/app"));
  // Gives an opener started by mistake time to leave its record before the check below.
  LinkOpener::WaitForLaunched();
  EXPECT_EQ(LinkOpener::LastOpenedLink(), "https://toko.contoh/app");
  EXPECT_FALSE(opener.Arguments().has_value());
}

TEST_F(LinkOpenerTest, RefusedLinksAreNeitherRecordedNorOpened) {
  LinkOpener::SetMode(LinkOpener::Mode::Launch);
  LinkOpener::SetOpenerPath(opener.script);
  // An accepted link goes first, so there is a remembered value that a refused link could
  // overwrite. Its record is removed once the script has finished, so any later record must come
  // from the refused ones.
  ASSERT_TRUE(LinkOpener::Open("https://sebelumnya.contoh/"));
  LinkOpener::WaitForLaunched();
  std::filesystem::remove(opener.record);

  for (const std::string& link : {std::string(), std::string("--help"), std::string("-x http://a"),
                                  std::string("http://a\nb"), std::string("http://a\0b", 10)}) {
    SCOPED_TRACE(link);
    EXPECT_FALSE(LinkOpener::Open(link));
  }
  LinkOpener::WaitForLaunched();
  EXPECT_EQ(LinkOpener::LastOpenedLink(), "https://sebelumnya.contoh/");
  EXPECT_FALSE(opener.Arguments().has_value());
}

TEST_F(LinkOpenerTest, AMissingOpenerIsReportedWithoutHarm) {
  LinkOpener::SetMode(LinkOpener::Mode::Launch);
  LinkOpener::SetOpenerPath(folder.Path() / "tidak-ada" / "xdg-open");
  community_test::LogCapture log;
  // The failure to start is known when Open returns, so no wait is needed.
  EXPECT_FALSE(LinkOpener::Open("https://toko.contoh/app"));
  EXPECT_NE(log.Text().find("cannot start the link opener"), std::string::npos) << log.Text();
}

TEST_F(LinkOpenerTest, AnOpenerNamedWithoutAFolderIsLookedUpOnThePath) {
  // Shares its record file with the fixture's opener, which is not started in this test.
  FakeOpener onPath(folder.Path(), "dorimba-test-opener");
  const char* previous = std::getenv("PATH");
  // Copied, because the pointer from getenv may no longer be valid after PATH is changed.
  const std::string saved = previous != nullptr ? previous : "";
  ::setenv("PATH", (folder.Path().string() + ":" + saved).c_str(), 1);
  LinkOpener::SetMode(LinkOpener::Mode::Launch);
  LinkOpener::SetOpenerPath("dorimba-test-opener");

  const bool opened = LinkOpener::Open("https://contoh.id/");
  // The search path is put back only after the script has ended, and before the checks, so a
  // failing one cannot leave it changed.
  LinkOpener::WaitForLaunched();
  ::setenv("PATH", saved.c_str(), 1);

  EXPECT_TRUE(opened);
  EXPECT_EQ(onPath.Arguments(), std::vector<std::string>{"https://contoh.id/"});
}

TEST_F(LinkOpenerTest, TheDefaultOpenerIsTheDesktopsOwn) {
  // An empty path selects the platform's default program.
  LinkOpener::SetOpenerPath({});
#ifdef __APPLE__
  EXPECT_EQ(LinkOpener::OpenerPath(), "open");
#else
  EXPECT_EQ(LinkOpener::OpenerPath(), "xdg-open");
#endif
  // This test sets no mode, so Record must be both the starting mode and the one that TearDown
  // restores.
  EXPECT_EQ(LinkOpener::CurrentMode(), LinkOpener::Mode::Record);
}

}  // namespace
