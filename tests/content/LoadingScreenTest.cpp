#include <functional>
#include <optional>
#include <random>

#include "LoadingHarness.h"

namespace loading_test {
namespace {

constexpr int kDownloadedRiddles{12};

enum class Table { Downloaded, BuiltIn };

// A version of six digits, as the content tool writes it, in a longer version document.
constexpr uint32_t kServedVersion{470011};
const ContentServer::Reply kServedVersionReply{
    200, "ManifestFileVersion: 0\nCRC: 470011\nHashes:\n", false};

std::string GoodBundle() { return ZipOf(DownloadedQuiz(kDownloadedRiddles)); }

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Bytes that deflate cannot shrink, from a fixed seed.
std::string Incompressible(std::size_t size) {
  std::minstd_rand random(20240611);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

struct LoadingCase {
  const char* name;
  ContentServer::Reply version{};
  std::function<std::string()> bundle{};
  int bundleStatus{200};
  Table table{Table::Downloaded};
  // Versions the cache holds afterwards (empty: nothing was stored).
  std::vector<uint32_t> stored{};
  // A line the error log must hold.
  const char* errorLine{nullptr};

  friend void PrintTo(const LoadingCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class LoadingScreenReaches : public LoadingScreenHarness,
                             public testing::WithParamInterface<LoadingCase> {};

// Every reply of the version endpoint and of the bundle address: the game goes on to the game
// scene with a table it can play, downloaded when the bundle is good and built-in otherwise.
TEST_P(LoadingScreenReaches, TheGameSceneWithAPlayableTable) {
  const LoadingCase& testCase = GetParam();
  server.SetVersion(testCase.version);
  server.SetBundle({testCase.bundleStatus, testCase.bundle(), false});

  const LoadingRun run = RunLoadingScreen();

  ASSERT_TRUE(run.reachedGame);
  const auto& table = PlayableTable();
  if (testCase.table == Table::Downloaded) {
    ASSERT_EQ(table.size(), static_cast<std::size_t>(kDownloadedRiddles));
    EXPECT_EQ(table[0]._question, "Soal unduhan nomor 0?");
  } else {
    EXPECT_EQ(table.size(), BuiltInRiddleCount());
  }
  EXPECT_EQ(server.versionHits, 1);
  EXPECT_EQ(server.bundleHits, 1);
  // Checks while the version and the bundle were pending: at least one each.
  EXPECT_GE(run.captions.size(), 2u);
  ExpectDotsStep(run);
  EXPECT_EQ(StoredVersions({0, kServedVersion, 381726, 54321}), testCase.stored);
  EXPECT_EQ(StoredFileCount(), testCase.stored.size());
  if (testCase.errorLine != nullptr) {
    EXPECT_NE(LogText().find(testCase.errorLine), std::string::npos) << LogText();
  }
  EXPECT_TRUE(platform::Screen::KeepAwake());
}

INSTANTIATE_TEST_SUITE_P(
    LoadingScreen, LoadingScreenReaches,
    testing::Values(
        LoadingCase{.name = "AServedBundleIsDownloadedAndStored",
                    .version = kServedVersionReply,
                    .bundle = GoodBundle,
                    .stored = {kServedVersion}},
        LoadingCase{.name = "ATenDigitCrcGivesItsFirstSixDigits",
                    .version = {200, "ManifestFileVersion: 0\nCRC: 3817262554\nHashes:\n", false},
                    .bundle = GoodBundle,
                    .stored = {381726}},
        LoadingCase{.name = "AFiveDigitCrcGivesThatNumber",
                    .version = {200, "CRC: 54321\nAssets:\n", false},
                    .bundle = GoodBundle,
                    .stored = {54321}},
        LoadingCase{.name = "AnErrorStatusAsksForTheBundleAtVersionZero",
                    .version = {500, "CRC: 4711\n", false},
                    .bundle = GoodBundle,
                    .stored = {0}},
        LoadingCase{.name = "AnUnreadableVersionTextCountsAsAFailedRequest",
                    .version = {200, "CRC: 123\nAssets: 9\n", false},
                    .bundle = GoodBundle,
                    .stored = {0}},
        LoadingCase{.name = "AnOversizedVersionReplyIsRefused",
                    .version = {200, "CRC: 4711\n" + std::string(kTestMaxBytes, '#'), false},
                    .bundle = GoodBundle,
                    .stored = {0}},
        LoadingCase{.name = "AMissingBundleLeavesTheBuiltInTable",
                    .version = kServedVersionReply,
                    .bundle = GoodBundle,
                    .bundleStatus = 404,
                    .table = Table::BuiltIn},
        LoadingCase{.name = "ATruncatedZipLeavesTheBuiltInTable",
                    .version = kServedVersionReply,
                    .bundle =
                        [] {
                          const std::string zip = GoodBundle();
                          return zip.substr(0, zip.size() / 2);
                        },
                    .table = Table::BuiltIn},
        LoadingCase{.name = "ACorruptZipLeavesTheBuiltInTable",
                    .version = kServedVersionReply,
                    .bundle =
                        [] {
                          std::string zip = GoodBundle();
                          for (std::size_t at = zip.size() / 3; at < zip.size() / 3 + 8; ++at)
                            zip[at] ^= 0x5A;
                          return zip;
                        },
                    .table = Table::BuiltIn},
        LoadingCase{.name = "ABundleWithoutTheAssetNameLeavesTheBuiltInTable",
                    .version = kServedVersionReply,
                    .bundle = [] { return ZipOf(DownloadedQuiz(kDownloadedRiddles), "lain.json"); },
                    .table = Table::BuiltIn,
                    .stored = {kServedVersion}},
        // Regression: a downloaded table that could not be read left the game on an empty table.
        LoadingCase{.name = "ADownloadedTableThatDoesNotParseLeavesTheBuiltInTable",
                    .version = kServedVersionReply,
                    .bundle = [] { return ZipOf("[{\"Id\": \"1\", \"ChapterId\": 0}]"); },
                    .table = Table::BuiltIn,
                    .stored = {kServedVersion},
                    .errorLine = "downloaded quiz table cannot be read"},
        // Regression: a table that reads well but holds no riddle the keyboard can type was used.
        LoadingCase{.name = "ADownloadedTableWithNoPlayableRiddleLeavesTheBuiltInTable",
                    .version = kServedVersionReply,
                    .bundle =
                        [] {
                          return ZipOf(ReplaceAll(DownloadedQuiz(kDownloadedRiddles), "\"JAWAB ",
                                                  "\"JAWAB-"));
                        },
                    .table = Table::BuiltIn,
                    .stored = {kServedVersion},
                    .errorLine = "downloaded quiz table holds no playable riddle"},
        // Rules for authors that do not stop play (an explanation and a sender, stage order,
        // repeated answers) do not cost the player a downloaded table.
        LoadingCase{.name = "ADownloadedTableThatBreaksOnlyAuthorsRulesIsUsed",
                    .version = kServedVersionReply,
                    .bundle =
                        [] {
                          std::string quiz = DownloadedQuiz(kDownloadedRiddles);
                          quiz = ReplaceAll(quiz, "\"Pengirim\":\"ADMIN\"", "\"Pengirim\":\"\"");
                          quiz = ReplaceAll(quiz, "\"Id\":1,", "\"Id\":7,");
                          quiz = ReplaceAll(quiz, "JAWAB AB", "JAWAB AA");
                          // The explanation's text moves into a key the reader ignores.
                          quiz = ReplaceAll(quiz, "\"Keterangan\":\"Karena ",
                                            "\"Keterangan\":\"\",\"Catatan\":\"");
                          return ZipOf(quiz);
                        },
                    .stored = {kServedVersion}},
        LoadingCase{.name = "AnOversizedBundleIsRefused",
                    .version = kServedVersionReply,
                    .bundle =
                        [] {
                          return platform::MakeZipBytes(
                              {{kAssetName, DownloadedQuiz(kDownloadedRiddles)},
                               {"isian.bin", Incompressible(kTestMaxBytes + 1024)}});
                        },
                    .table = Table::BuiltIn},
        LoadingCase{.name = "AnEntryThatInflatesPastTheCapIsRefused",
                    .version = kServedVersionReply,
                    .bundle =
                        [] {
                          return ZipOf(DownloadedQuiz(kDownloadedRiddles) +
                                       std::string(kTestMaxBytes, ' '));
                        },
                    .table = Table::BuiltIn,
                    .stored = {kServedVersion}}),
    [](const testing::TestParamInfo<LoadingCase>& info) { return std::string(info.param.name); });

class LoadingScreenTest : public LoadingScreenHarness {};

TEST_F(LoadingScreenTest, OfflineTheBuiltInTableIsUsedAfterOneCheckAndThreeSingleFrameWaits) {
  // Offline the version request is given up at its first check, without a wait of a quarter
  // second; the loader then sets the quiz text in frame 1 and loads the game at the end of frame 4.
  GoOffline();
  server.SetVersion(kServedVersionReply);
  server.SetBundle({200, GoodBundle(), false});

  const LoadingRun run = RunLoadingScreen();

  ASSERT_TRUE(run.reachedGame);
  EXPECT_EQ(run.framesToGame, 4u);
  EXPECT_EQ(PlayableTable().size(), BuiltInRiddleCount());
  ASSERT_EQ(run.captions.size(), 1u);
  ExpectDotsStep(run);
  EXPECT_EQ(server.versionHits, 0);
  EXPECT_EQ(server.bundleHits, 0);
}

TEST_F(LoadingScreenTest, AnAnswerIsTakenInTheFrameItArrivesNotAtTheNextCheck) {
  // Every check that finds a request pending is followed by a wait of a quarter second
  // (15 frames here); the wait after the last one of each request ends as soon as the answer is
  // in. A loader that waited out every step would need at least 15 frames per caption.
  server.SetVersion(kServedVersionReply);
  server.SetBundle({200, GoodBundle(), false});

  const LoadingRun run = RunLoadingScreen();

  ASSERT_TRUE(run.reachedGame);
  EXPECT_EQ(PlayableTable().size(), static_cast<std::size_t>(kDownloadedRiddles));
  ASSERT_GE(run.captions.size(), 2u);
  ExpectDotsStep(run);
  constexpr uint64_t kFramesPerCheck = 15;
  EXPECT_LT(run.framesToGame, kFramesPerCheck * run.captions.size())
      << run.captions.size() << " checks";
  EXPECT_GE(run.framesToGame, kFramesPerCheck * (run.captions.size() - 2) + 4);
}

TEST_F(LoadingScreenTest, ASlowVersionEndpointIsGivenUpAndNoBundleIsAskedFor) {
  // With a budget of one second a request that never answers is given up at its fourth check.
  SetSetting("content.maxRequestTime", "1.0");
  server.SetVersion({200, "CRC: 4711\n", true});
  server.SetBundle({200, GoodBundle(), false});

  const LoadingRun run = RunLoadingScreen();

  ASSERT_TRUE(run.reachedGame);
  EXPECT_EQ(PlayableTable().size(), BuiltInRiddleCount());
  ASSERT_EQ(run.captions.size(), 4u);
  ExpectDotsStep(run);
  EXPECT_EQ(server.bundleHits, 0);
  EXPECT_EQ(StoredFileCount(), 0u);
}

TEST_F(LoadingScreenTest, WithTheDefaultBudgetARequestIsGivenUpAtItsTwentiethCheck) {
  server.SetVersion({200, "CRC: 4711\n", true});
  server.SetBundle({200, GoodBundle(), false});

  const LoadingRun run = RunLoadingScreen();

  ASSERT_TRUE(run.reachedGame);
  EXPECT_EQ(PlayableTable().size(), BuiltInRiddleCount());
  ASSERT_EQ(run.captions.size(), 20u);
  ExpectDotsStep(run);
  EXPECT_EQ(server.bundleHits, 0);
}

TEST_F(LoadingScreenTest, ASlowBundleIsGivenUpAndTheBuiltInTableIsUsed) {
  SetSetting("content.maxRequestTime", "1.0");
  server.SetVersion(kServedVersionReply);
  server.SetBundle({200, GoodBundle(), true});

  const LoadingRun run = RunLoadingScreen();

  ASSERT_TRUE(run.reachedGame);
  EXPECT_EQ(PlayableTable().size(), BuiltInRiddleCount());
  // At least one check of the version request, then exactly four of the bundle request.
  ASSERT_GE(run.captions.size(), 5u);
  ExpectDotsStep(run);
  EXPECT_EQ(server.bundleHits, 1);
  EXPECT_EQ(StoredFileCount(), 0u);
}

TEST_F(LoadingScreenTest, TheCachedCopyIsUsedWithoutARequestAndAChangedVersionDownloadsAnew) {
  server.SetVersion(kServedVersionReply);
  server.SetBundle({200, GoodBundle(), false});
  ASSERT_TRUE(RunLoadingScreen().reachedGame);
  ASSERT_EQ(server.bundleHits, 1);

  // Second start, same version: the stored copy serves, even though the server has moved on.
  server.SetBundle({200, ZipOf(DownloadedQuiz(20, "baru")), false});
  const LoadingRun cached = RunLoadingScreen();
  ASSERT_TRUE(cached.reachedGame);
  EXPECT_EQ(server.bundleHits, 1);
  EXPECT_EQ(PlayableTable().size(), static_cast<std::size_t>(kDownloadedRiddles));
  EXPECT_GE(cached.captions.size(), 1u);
  ExpectDotsStep(cached);

  // Third start, new version: downloaded, stored, and the old version removed.
  server.SetVersion({200, "CRC: 54321\n", false});
  const LoadingRun changed = RunLoadingScreen();
  ASSERT_TRUE(changed.reachedGame);
  EXPECT_EQ(server.bundleHits, 2);
  const auto& table = PlayableTable();
  ASSERT_EQ(table.size(), 20u);
  EXPECT_EQ(table[0]._question, "Soal baru nomor 0?");
  EXPECT_EQ(StoredVersions({kServedVersion, 54321}), std::vector<uint32_t>{54321});
  EXPECT_EQ(StoredFileCount(), 1u);
  ExpectDotsStep(changed);
}

TEST_F(LoadingScreenTest, AnUnusableSaveFolderStillUsesTheDownloadedBundleFromMemory) {
  const auto blocker = root / "not-a-folder";
  std::ofstream(blocker) << "x";
  platform::SetSaveFolder(blocker);
  SetSetting("content.maxRequestTime", "1.0");
  server.SetVersion(kServedVersionReply);
  server.SetBundle({200, GoodBundle(), false});

  const LoadingRun run = RunLoadingScreen();

  ASSERT_TRUE(run.reachedGame);
  EXPECT_EQ(PlayableTable().size(), static_cast<std::size_t>(kDownloadedRiddles));
  EXPECT_EQ(server.bundleHits, 1);
  ExpectDotsStep(run);
  // The folder's state is known from the start: no frame of the budget is spent waiting on it.
  EXPECT_LT(run.framesToGame, 60u);
}

TEST_F(LoadingScreenTest, MissingAddressesLeaveTheBuiltInTable) {
  SetSetting("content.android.manifestUrl", "\"\"");
  SetSetting("content.android.assetUrl", "\"\"");

  const LoadingRun run = RunLoadingScreen();

  ASSERT_TRUE(run.reachedGame);
  EXPECT_EQ(PlayableTable().size(), BuiltInRiddleCount());
  EXPECT_EQ(server.versionHits + server.bundleHits, 0);
}

TEST_F(LoadingScreenTest, ADevelopmentBuildLogsTheVersionAndTheBundleOutcome) {
  platform::SetDevelopmentBuild(true);
  server.SetVersion({200, "CRC: 4711\n", false});
  server.SetBundle({200, GoodBundle(), false});

  ASSERT_TRUE(RunLoadingScreen().reachedGame);

  const std::string log = LogText();
  for (const char* line :
       {"Found Version ==> CRC: 4711\n <==", " >CRC: 4711\n< Length: 10",
        "CRC Version ==> 4711\n <==", "Version = 4711", "Caching From URL", "Soal unduhan nomor 0?",
        "ttsDorimbaData.json was loaded successfully"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  // Regression: the whole downloaded table went into the log at every start (15, 30, 45 MB);
  // its start and its length are enough.
  EXPECT_EQ(log.find("Soal unduhan nomor 9?"), std::string::npos) << log;
  EXPECT_NE(log.find(" bytes in all)"), std::string::npos) << log;
}

TEST_F(LoadingScreenTest, AReleaseBuildKeepsTheDevelopmentLinesOut) {
  server.SetVersion({200, "CRC: 4711\n", false});
  server.SetBundle({200, GoodBundle(), false});

  ASSERT_TRUE(RunLoadingScreen().reachedGame);

  const std::string log = LogText();
  for (const char* line : {"Found Version", "CRC Version", "Caching From", "loaded successfully"}) {
    EXPECT_EQ(log.find(line), std::string::npos) << line;
  }
}

// A downloaded table needed only one playable riddle to be used, and then its unplayable ones
// were served too: "NAÏVE" shown as boxes that cannot be typed, an answer of 1,000 letters
// running off both edges, a question of megabytes. They are left out now, named in one line,
// and the rest of the table plays.
TEST_F(LoadingScreenTest, UnplayableRiddlesOfADownloadedTableAreLeftOutAndTheRestPlays) {
  std::string quiz = DownloadedQuiz(kDownloadedRiddles);
  quiz = ReplaceAll(quiz, "\"JAWAB AB\"", "\"NA\xC3\x8FVE\"");
  quiz = ReplaceAll(quiz, "\"JAWAB AC\"", "\"" + std::string(1000, 'A') + "\"");
  quiz = ReplaceAll(quiz, "Soal unduhan nomor 3?", std::string(5000, 'x'));
  quiz = ReplaceAll(quiz, "\"JAWAB AE\"", "\"JAWAB  AE\"");
  quiz = ReplaceAll(quiz, "Karena JAWAB AF.", std::string(700, 'k'));
  server.SetVersion(kServedVersionReply);
  server.SetBundle({200, ZipOf(quiz), false});

  const LoadingRun run = RunLoadingScreen();

  ASSERT_TRUE(run.reachedGame);
  const auto& table = PlayableTable();
  ASSERT_EQ(table.size(), static_cast<std::size_t>(kDownloadedRiddles - 5));
  EXPECT_EQ(table[0]._question, "Soal unduhan nomor 0?");
  EXPECT_EQ(table[1]._question, "Soal unduhan nomor 6?");
  const std::string log = LogText();
  EXPECT_NE(
      log.find(
          "downloaded quiz table: 5 of " + std::to_string(kDownloadedRiddles) +
          " riddles cannot be played and are left out (chapter 0 stage 2 (element 1): the answer holds"),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("; and 2 more)"), std::string::npos) << log;
  EXPECT_EQ(log.find(std::string(300, 'x')), std::string::npos)
      << "the log holds the whole question";
}

}  // namespace
}  // namespace loading_test
