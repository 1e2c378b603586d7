/*
 * Checks the file-backed games service: what it accepts, what it remembers, and what it does with
 * a damaged or unwritable profile. The tests build the service straight from its options, with no
 * engine, in a folder made for each test. The order of calls matters: activate, authenticate, then
 * report, with each answer coming through a callback that the helpers turn into a bool. The
 * constructor reads the profile, so a second service on the same file plays the part of the next
 * run.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/GamesTestSupport.h"
#include "services/LocalGamesService.h"

namespace {
using games::LocalGamesService;

// The local profile in a temporary folder of its own, with two achievements and one board.
class LocalGamesServiceTest : public ::testing::Test {
 protected:
  // The process id and test name keep tests that run side by side out of each other's folders.
  // Leftovers are removed first, because an old profile would be read by the constructor. The name
  // of a parameterised test contains a slash, which gives a nested path that create_directories
  // can make.
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("dorimba-games-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Each call names the same file, so services built from these options share one profile.
  LocalGamesService::Options Options(bool acceptSignIn = true) const {
    LocalGamesService::Options options;
    options.file = folder / "games-profile.json";
    options.acceptSignIn = acceptSignIn;
    options.achievements = {{"capaian-a", "Boleh Juga", "satu"}, {"capaian-b", "Bisa Jadi", "dua"}};
    options.leaderboards = {{"papan", "Tebakan Terjawab"}};
    return options;
  }

  // Activation comes first because authentication is refused without it. The callback has to run
  // before Authenticate returns, since the result is read right after it; no answer counts as
  // false.
  static bool SignIn(LocalGamesService& service) {
    std::optional<bool> result;
    service.Activate();
    service.Authenticate([&](bool signedIn) { result = signedIn; });
    return result.value_or(false);
  }

  // Tells a refusal from a missing answer: a refusal just returns false, while a callback that
  // never came fails the test.
  static bool Report(LocalGamesService& service, const std::string& id, double progress = 100.0) {
    std::optional<bool> result;
    service.ReportProgress(id, progress, [&](bool accepted) { result = accepted; });
    EXPECT_TRUE(result.has_value()) << "no completion";
    return result.value_or(false);
  }

  static bool Score(LocalGamesService& service, int64_t score, const std::string& board = "papan") {
    std::optional<bool> result;
    service.ReportScore(score, board, [&](bool accepted) { result = accepted; });
    EXPECT_TRUE(result.has_value()) << "no completion";
    return result.value_or(false);
  }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    // The directory iterator gives no fixed order, so the names are sorted to make the lists
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path folder;
};

TEST_F(LocalGamesServiceTest, NothingIsTakenBeforeTheProfileIsSignedIn) {
  LocalGamesService service(Options());
  std::optional<bool> beforeActivation;
  service.Authenticate([&](bool signedIn) { beforeActivation = signedIn; });
  // An empty optional is not equal to false, so this also proves that the callback was called.
  EXPECT_EQ(beforeActivation, false);
  EXPECT_FALSE(service.IsSignedIn());

  EXPECT_FALSE(Report(service, "capaian-a"));
  EXPECT_FALSE(Score(service, 12));
  EXPECT_FALSE(service.IsUnlocked("capaian-a"));
  EXPECT_EQ(service.BestScore("papan"), std::nullopt);
  // Refused calls must not even create the profile file.
  EXPECT_FALSE(std::filesystem::exists(folder / "games-profile.json"));
}

// Here the calls come in the right order and only the option refuses the sign-in, after which
// reports are refused as well.
TEST_F(LocalGamesServiceTest, AProfileSetToRefuseSignInStaysSignedOut) {
  LocalGamesService service(Options(false));
  EXPECT_FALSE(SignIn(service));
  EXPECT_FALSE(service.IsSignedIn());
  EXPECT_FALSE(Report(service, "capaian-a"));
}

// Being signed in is not enough: an id missing from the options, or an empty one, is refused and
// leaves no trace.
TEST_F(LocalGamesServiceTest, OnlyKnownIdentifiersAreTaken) {
  LocalGamesService service(Options());
  ASSERT_TRUE(SignIn(service));
  EXPECT_FALSE(Report(service, "capaian-lain"));
  EXPECT_FALSE(Report(service, ""));
  EXPECT_FALSE(Score(service, 5, "papan-lain"));
  EXPECT_FALSE(Score(service, 5, ""));
  EXPECT_FALSE(service.IsUnlocked("capaian-lain"));
}

// Progress below 100 is accepted but does not unlock. Once 100 is reached, repeated and lower
// reports are still answered with true and change nothing.
TEST_F(LocalGamesServiceTest, PartialProgressDoesNotUnlockAndReportingAgainChangesNothing) {
  LocalGamesService service(Options());
  ASSERT_TRUE(SignIn(service));
  EXPECT_TRUE(Report(service, "capaian-a", 50.0));
  EXPECT_FALSE(service.IsUnlocked("capaian-a"));
  EXPECT_TRUE(Report(service, "capaian-a"));
  EXPECT_TRUE(Report(service, "capaian-a"));
  EXPECT_TRUE(Report(service, "capaian-a", 10.0));  // never locks it again
  EXPECT_TRUE(service.IsUnlocked("capaian-a"));
  EXPECT_FALSE(service.IsUnlocked("capaian-b"));
}

// A lower score is accepted without replacing the best one, so 12 after 30 returns true and the
// best stays 30. A score of 0 is a real score, unlike the nullopt of a board that has none.
TEST_F(LocalGamesServiceTest, TheBestScoreIsTheHighestAccepted) {
  LocalGamesService service(Options());
  ASSERT_TRUE(SignIn(service));
  EXPECT_TRUE(Score(service, 0));
  EXPECT_EQ(service.BestScore("papan"), 0);
  EXPECT_TRUE(Score(service, 30));
  EXPECT_TRUE(Score(service, 12));
  EXPECT_EQ(service.BestScore("papan"), 30);
  // Too large for 32 bits, so the score has to stay 64 bits wide all the way through.
  EXPECT_TRUE(Score(service, 5'000'000'000));
  EXPECT_EQ(service.BestScore("papan"), 5'000'000'000);
}

TEST_F(LocalGamesServiceTest, TheProfileIsReadBackByTheNextRunWithoutTemporaryFilesLeft) {
  // Regression: reading the profile walked the entries of a destroyed temporary and read freed
  // memory (garbage identifiers, then a crash at start).
  {
    // The inner block ends this service before the next one reads the file.
    LocalGamesService service(Options());
    ASSERT_TRUE(SignIn(service));
    ASSERT_TRUE(Report(service, "capaian-b"));
    ASSERT_TRUE(Report(service, "capaian-a", 40.0));
    ASSERT_TRUE(Score(service, 77));
  }
  // A helper file used while saving must be gone by now; only the profile may remain.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"games-profile.json"});
  LocalGamesService next(Options());
  EXPECT_TRUE(next.IsUnlocked("capaian-b"));
  EXPECT_FALSE(next.IsUnlocked("capaian-a"));
  EXPECT_EQ(next.BestScore("papan"), 77);
  // The progress read back still counts: a half-done achievement finishes normally.
  ASSERT_TRUE(SignIn(next));
  EXPECT_TRUE(Report(next, "capaian-a", 30.0));
  EXPECT_FALSE(next.IsUnlocked("capaian-a"));
}

struct BadProfileCase {
  const char* name;
  const char* text;
};

class BadProfileTest : public LocalGamesServiceTest,
                       public ::testing::WithParamInterface<BadProfileCase> {};

// The damaged text must survive unchanged under the .corrupt name, while the service starts empty,
// logs an error and can save a new profile in the old place.
TEST_P(BadProfileTest, AnUnreadableProfileIsMovedAsideAndAFreshOneStarts) {
  const std::string original = GetParam().text;
  std::ofstream(folder / "games-profile.json") << original;
  gamestest::LogCapture log;

  LocalGamesService service(Options());
  EXPECT_FALSE(service.IsUnlocked("capaian-a"));
  EXPECT_FALSE(log.Lines("error").empty());
  ASSERT_TRUE(std::filesystem::exists(folder / "games-profile.json.corrupt"));
  std::ifstream aside(folder / "games-profile.json.corrupt");
  // The default-constructed second iterator marks the end of the stream, so the whole file is
  // read; an empty file gives an empty string.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), original);

  ASSERT_TRUE(SignIn(service));
  ASSERT_TRUE(Report(service, "capaian-a"));
  // A new service knows only what is on disk, so this shows that the fresh profile was saved.
  EXPECT_TRUE(LocalGamesService(Options()).IsUnlocked("capaian-a"));
}

// The cases fail at different depths: JSON that breaks off, valid JSON that is not an object, and
// an object whose achievements are a list. An empty file counts as damaged too, not as a new
// profile.
INSTANTIATE_TEST_SUITE_P(Profiles, BadProfileTest,
                         ::testing::Values(BadProfileCase{"NotJson",
                                                          "{\"achievements\": {\"capaian-a\": 100"},
                                           BadProfileCase{"NotAnObject", "[1, 2, 3]"},
                                           BadProfileCase{"AchievementsNotAnObject",
                                                          "{\"achievements\": [\"capaian-a\"]}"},
                                           BadProfileCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bad value costs only itself, and the file stays in use. The text for capaian-a and the
// fraction 12.5 for the board give the two error lines, while capaian-b is read as unlocked.
TEST_F(LocalGamesServiceTest, WrongValuesInsideTheProfileAreSkippedOneByOne) {
  std::ofstream(folder / "games-profile.json")
      << R"({"achievements": {"capaian-a": "banyak", "capaian-b": 100},
            "bestScores": {"papan": 12.5}})";
  gamestest::LogCapture log;
  LocalGamesService service(Options());
  EXPECT_FALSE(service.IsUnlocked("capaian-a"));
  EXPECT_TRUE(service.IsUnlocked("capaian-b"));
  EXPECT_EQ(service.BestScore("papan"), std::nullopt);
  EXPECT_EQ(log.Lines("error").size(), 2u);
}

// A failed save does not turn the report down: it still returns true, and the achievement counts
// as unlocked in this service.
TEST_F(LocalGamesServiceTest, AProfileThatCannotBeWrittenIsKeptInMemoryWithAnErrorLine) {
  auto options = Options();
  // A path below a regular file can never be created.
  std::ofstream(folder / "berkas") << "x";
  options.file = folder / "berkas" / "games-profile.json";
  gamestest::LogCapture log;
  LocalGamesService service(options);
  ASSERT_TRUE(SignIn(service));
  EXPECT_TRUE(Report(service, "capaian-a"));
  EXPECT_TRUE(service.IsUnlocked("capaian-a"));
  EXPECT_FALSE(log.Lines("error").empty());
}

}  // namespace
