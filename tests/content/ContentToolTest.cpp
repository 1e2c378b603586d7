#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "LoadingHarness.h"
#include "content/VersionText.h"
#include "platform/Bundle.h"

extern char** environ;

namespace loading_test {
namespace {

const std::filesystem::path kTool{DORIMBA_TEST_BINARY_DIR "/tools/content/dorimba-content"};
const std::filesystem::path kData{DORIMBA_SOURCE_DIR "/data"};

struct ToolRun {
  int status{-1};
  std::string out;
  std::string error;
};

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::stringstream text;
  text << stream.rdbuf();
  return text.str();
}

// One riddle spread over nine lines, the way an author's editor lays it out.
std::string PrettyRiddle(int stage, const std::string& answer, const std::string& type = "1") {
  return "  {\n"
         "    \"Id\": " +
         std::to_string(stage) +
         ",\n"
         "    \"ChapterId\": 0,\n"
         "    \"Jawaban\": \"" +
         answer +
         "\",\n"
         "    \"Pertanyaan\": \"Apa {yang} [selalu] \\\"datang\\\"\\n tapi tak tiba?\",\n"
         "    \"Type Tebakan\": " +
         type +
         ",\n"
         "    \"Keterangan\": \"Karena besok.\",\n"
         "    \"Pengirim\": \"ADMIN\"\n"
         "  }";
}
constexpr int kLinesPerRiddle{9};
// Line of element `index` in a table made by PrettyTable: "[" is line 1.
std::size_t LineOf(int index) { return 2 + static_cast<std::size_t>(index * kLinesPerRiddle); }

std::string PrettyTable(const std::vector<std::string>& riddles) {
  std::string text = "[\n";
  for (std::size_t index = 0; index < riddles.size(); ++index) {
    text += riddles[index] + (index + 1 < riddles.size() ? ",\n" : "\n");
  }
  return text + "]\n";
}

class ContentToolTest : public LoadingScreenHarness {
 protected:
  void SetUp() override {
    LoadingScreenHarness::SetUp();
    ASSERT_TRUE(std::filesystem::exists(kTool)) << "build the dorimba-content target first: " << kTool;
  }

  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const auto file = root / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  ToolRun Tool(const std::vector<std::string>& arguments) {
    // The data folder option goes after the command word.
    std::string command = "'" + kTool.string() + "'";
    for (std::size_t index = 0; index < arguments.size(); ++index) {
      command += " '" + arguments[index] + "'";
      if (index == 0) command += " --data-dir '" + kData.string() + "'";
    }
    const auto errorFile = root / "tool-error.txt";
    command += " 2>'" + errorFile.string() + "'";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
      ADD_FAILURE() << "cannot start " << command;
      return run;
    }
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      run.out.append(buffer, count);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.error = ReadFile(errorFile);
    return run;
  }
};

TEST_F(ContentToolTest, TheBuiltInTablesLintClean) {
  const ToolRun quiz = Tool({"lint", (kData / "Database" / "ttsDorimbaData.json").string()});
  EXPECT_EQ(quiz.status, 0) << quiz.out << quiz.error;
  EXPECT_NE(quiz.out.find("quiz table, " + std::to_string(BuiltInRiddleCount()) + " riddles, no fault"),
            std::string::npos)
      << quiz.out;
  const ToolRun chapters = Tool({"lint", (kData / "Database" / "ChapterData.json").string()});
  EXPECT_EQ(chapters.status, 0) << chapters.out << chapters.error;
  EXPECT_NE(chapters.out.find("chapter table, "), std::string::npos) << chapters.out;
}

TEST_F(ContentToolTest, LintNamesEveryPlayabilityFaultWithItsRiddleAndItsLine) {
  const auto file =
      Write("quiz.json", PrettyTable({PrettyRiddle(1, "BATU AKIK"), PrettyRiddle(2, "BATU-AKIK"),
                                      PrettyRiddle(3, "KOPI SUSU"), PrettyRiddle(4, "GARAM", "99")}));
  const ToolRun run = Tool({"lint", file.string()});

  EXPECT_EQ(run.status, 1);
  const std::string prefix = file.string() + ":";
  EXPECT_NE(run.out.find(prefix + std::to_string(LineOf(1)) +
                         ": chapter 0 stage 2 (element 1): the answer holds '-'"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(prefix + std::to_string(LineOf(3)) +
                         ": chapter 0 stage 4 (element 3): \"Type Tebakan\" is 99"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("4 riddles, 2 faults"), std::string::npos) << run.out;
}

TEST_F(ContentToolTest, LintReportsTheStrictReadersFaultAtItsRiddle) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"QuotedNumber",
       PrettyTable({PrettyRiddle(1, "BATU"), PrettyRiddle(2, "KOPI"), PrettyRiddle(3, "GARAM", "\"3\"")}),
       ":" + std::to_string(LineOf(2)) + ": chapter 0 stage 3 (element 2), key \"Type Tebakan\": "},
      {"CutShort", "[\n" + PrettyRiddle(1, "BATU") + ",\n  {\"Id\": 2,",
       ":" + std::to_string(LineOf(1)) + ": element 1, key \"Id\": the text ends"},
      {"NotAnArray", "{\"Id\": 1}\n", ":1: quiz table: "},
  };
  for (const Case& testCase : cases) {
    const auto file = Write(std::string(testCase.name) + ".json", testCase.text);
    const ToolRun run = Tool({"lint", file.string()});
    EXPECT_EQ(run.status, 1) << testCase.name;
    EXPECT_NE(run.out.find(file.string() + testCase.expected), std::string::npos) << testCase.name << "\n"
                                                                                  << run.out;
  }
}

TEST_F(ContentToolTest, LintChecksAChapterTable) {
  const auto file = Write(
      "chapters.json",
      "[\n"
      "  {\"ID\": 0, \"Chapter\": 1, \"Cost\": 0, \"weight\": 1, \"completeBonus\": 50, \"TotalBonus\": 0},\n"
      "  {\"ID\": 1, \"Chapter\": 2, \"Cost\": 100, \"weight\": 1, \"completeBonus\": 50, \"TotalBonus\": "
      "0},\n"
      "  {\"ID\": 2, \"Chapter\": 3, \"Cost\": 50, \"weight\": 1, \"completeBonus\": 50, \"TotalBonus\": 0}\n"
      "]\n");
  const ToolRun run = Tool({"lint", file.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(file.string() + ":4: chapter ID 2 (element 2): the price (50 coins) is lower"),
            std::string::npos)
      << run.out;
}

// A riddle whose question prints its answer's word gives itself away, and a built-in riddle
// signed with a player's name presents the makers' riddle as a player's: both are for the
// author to look at again, but the game plays them, so the lint warns and still exits with 0.
TEST_F(ContentToolTest, LintWarnsOfAnAnswerWordInItsQuestionWithoutFailing) {
  auto riddle = [](int stage, const std::string& answer, const std::string& question) {
    return "  {\"Id\": " + std::to_string(stage) + ", \"ChapterId\": 0, \"Jawaban\": \"" + answer +
           "\", \"Pertanyaan\": \"" + question +
           "\", \"Type Tebakan\": 1, \"Keterangan\": \"Begitulah.\", \"Pengirim\": \"Budi\"}";
  };
  const auto file = Write(
      "words.json", "[\n" + riddle(1, "LAMBAT", "Siapa yang lambat kalau disuruh, tapi cepat kalau makan?") +
                        ",\n" + riddle(2, "RUMAH SAKIT", "Rumah apa yang penghuninya ingin cepat pulang?") +
                        ",\n" + riddle(3, "MATA SAPI", "Telur apa yang dimasak seperti mata-sapi?") +
                        ",\n" + riddle(4, "KAPAL", "Apa yang berlayar tanpa kapalnya tenggelam?") + "\n]\n");
  const ToolRun run = Tool({"lint", file.string()});

  EXPECT_EQ(run.status, 0) << run.out << run.error;
  const std::string prefix = file.string() + ":";
  EXPECT_NE(run.out.find(prefix + "2: warning: chapter 0 stage 1 (element 0): the answer word \"LAMBAT\""),
            std::string::npos)
      << run.out;
  // The frame "Rumah apa" names the kind of thing asked for; it gives nothing away.
  EXPECT_EQ(run.out.find("stage 2 (element 1)"), std::string::npos) << run.out;
  // Both words of the answer stand in "mata-sapi", each on its own.
  EXPECT_NE(run.out.find(prefix + "4: warning: chapter 0 stage 3 (element 2): the answer word \"MATA\""),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("stage 3 (element 2): the answer word \"SAPI\""), std::string::npos) << run.out;
  // Only whole words count: "kapalnya" is not "KAPAL" printed.
  EXPECT_EQ(run.out.find("stage 4 (element 3)"), std::string::npos) << run.out;
  // A table outside the game's data folder may name the players who sent its riddles in.
  EXPECT_EQ(run.out.find("the sender"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("4 riddles, no fault, 3 warnings"), std::string::npos) << run.out;
}

// What a program can judge of a riddle table: an answer met twice is a fault wherever the two
// riddles stand (random mode plays every chapter in one order), while an answer word printed in
// its own question is only a warning, because the game still plays it.
TEST_F(ContentToolTest, LintFailsARepeatedAnswerAndOnlyWarnsOfAnAnswerWordInItsQuestion) {
  auto riddle = [](int chapter, int stage, const std::string& answer, const std::string& question) {
    return "  {\"Id\": " + std::to_string(stage) + ", \"ChapterId\": " + std::to_string(chapter) +
           ", \"Jawaban\": \"" + answer + "\", \"Pertanyaan\": \"" + question +
           "\", \"Type Tebakan\": 1, \"Keterangan\": \"Begitulah.\", \"Pengirim\": \"ADMIN\"}";
  };
  const std::string plain = "Apa yang selalu datang tapi tak pernah tiba?";
  struct Case {
    const char* name;
    std::vector<std::string> riddles;
    int status;
    std::vector<std::string> found;    // parts of the report, each expected in it
    std::vector<std::string> missing;  // parts that must not be in it
  };
  const std::vector<Case> cases = {
      {"RepeatInAnotherChapter",
       {riddle(0, 1, "KALI", plain), riddle(0, 2, "SIKU", plain), riddle(1, 1, "KALI", plain)},
       1,
       {":4: chapter 1 stage 1 (element 2): the answer \"KALI\" is also the answer of chapter 0 stage 1 "
        "(element 0)",
        "3 riddles, 1 fault\n"},
       {"warning"}},
      {"RepeatInOneChapterInAnotherCase",
       {riddle(0, 1, "TANDA TANYA", plain), riddle(0, 2, "Tanda Tanya", plain)},
       1,
       {":3: chapter 0 stage 2 (element 1): the answer \"Tanda Tanya\" is also the answer of stage 1 "
        "(element 0)"},
       {}},
      {"AnswerWordInItsQuestion",
       {riddle(0, 1, "KALI", "Sungai apa yang dihitung dua kali?"), riddle(1, 1, "SIKU", plain)},
       0,
       {":2: warning: chapter 0 stage 1 (element 0): the answer word \"KALI\"", "2 riddles, no fault, 1 warning\n"},
       {"is also the answer"}},
      {"BothAtOnce",
       {riddle(0, 1, "KALI", "Kali apa yang dihitung dua kali?"), riddle(1, 1, "KALI", plain)},
       1,
       {":3: chapter 1 stage 1 (element 1): the answer \"KALI\" is also the answer of chapter 0",
        ":2: warning: chapter 0 stage 1 (element 0): the answer word \"KALI\"", "2 riddles, 1 fault, 1 warning\n"},
       {}},
  };
  for (const Case& testCase : cases) {
    std::string text = "[\n";
    for (std::size_t index = 0; index < testCase.riddles.size(); ++index) {
      text += testCase.riddles[index] + (index + 1 < testCase.riddles.size() ? ",\n" : "\n");
    }
    const auto file = Write(std::string(testCase.name) + ".json", text + "]\n");
    const ToolRun run = Tool({"lint", file.string()});
    EXPECT_EQ(run.status, testCase.status) << testCase.name << "\n" << run.out << run.error;
    for (const std::string& part : testCase.found) {
      EXPECT_NE(run.out.find(part), std::string::npos) << testCase.name << ": " << part << "\n" << run.out;
    }
    for (const std::string& part : testCase.missing) {
      EXPECT_EQ(run.out.find(part), std::string::npos) << testCase.name << ": " << part << "\n" << run.out;
    }
  }
}

TEST_F(ContentToolTest, LintWarnsOfAPlayersNameOnlyInTheGamesOwnTable) {
  const std::filesystem::path data = root / "data";
  std::filesystem::create_directories(data / "Database");
  std::string table = PrettyTable({PrettyRiddle(1, "BATU"), PrettyRiddle(2, "KOPI")});
  const std::string admin = "\"Pengirim\": \"ADMIN\"";
  table.replace(table.rfind(admin), admin.size(), "\"Pengirim\": \"Sari - Bogor\"");
  const auto builtIn = data / "Database" / "ttsDorimbaData.json";
  std::ofstream(builtIn, std::ios::binary) << table;
  const std::string chapters = (kData / "Database" / "ChapterData.json").string();

  const ToolRun own = Tool({"lint", builtIn.string(), "--data-dir", data.string(), "--chapters", chapters});
  EXPECT_EQ(own.status, 0) << own.out << own.error;
  EXPECT_NE(own.out.find(builtIn.string() + ":" + std::to_string(LineOf(1)) +
                         ": warning: chapter 0 stage 2 (element 1): the sender is \"Sari - Bogor\""),
            std::string::npos)
      << own.out;
  EXPECT_EQ(own.out.find("stage 1 (element 0): the sender"), std::string::npos) << own.out;
  EXPECT_NE(own.out.find("2 riddles, no fault, 1 warning\n"), std::string::npos) << own.out;

  // The same text as a downloaded table: the name is a player's who sent the riddle in.
  const auto downloaded = Write("download.json", table);
  const ToolRun other = Tool({"lint", downloaded.string(), "--data-dir", data.string(), "--chapters", chapters});
  EXPECT_EQ(other.status, 0) << other.out << other.error;
  EXPECT_EQ(other.out.find("warning"), std::string::npos) << other.out;
}

TEST_F(ContentToolTest, BadCommandLinesAndMissingFilesEndWithStatusTwo) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"lint", (root / "absent.json").string()},
           {"fly"},
           {"bundle", (kData / "Database" / "ttsDorimbaData.json").string()},
           {"serve", (root / "absent").string()},
           {"lint", "a.json", "b.json"}}) {
    const ToolRun run = Tool(arguments);
    EXPECT_EQ(run.status, 2) << arguments[0];
    EXPECT_NE(run.error.find("dorimba-content: "), std::string::npos) << run.error;
  }
}

TEST_F(ContentToolTest, ABundleHoldsTheQuizUnderTheAssetNameAndAVersionFromItsContent) {
  const std::string quiz = DownloadedQuiz(10);
  const auto file = Write("quiz.json", quiz);
  const auto out = root / "site";

  const ToolRun run = Tool({"bundle", file.string(), "-o", out.string()});

  ASSERT_EQ(run.status, 0) << run.out << run.error;
  std::string error;
  const auto bundle = platform::Bundle::FromZipBytes(ReadFile(out / "quiz.zip"), kTestMaxBytes, &error);
  ASSERT_NE(bundle, nullptr) << error;
  EXPECT_EQ(bundle->LoadText(kAssetName), quiz);
  const VersionReading first = ReadContentVersion(ReadFile(out / "version.txt"));
  ASSERT_TRUE(first.version.has_value());
  EXPECT_EQ(first.window.size(), 6u);

  // The same content again keeps the version (players keep their stored copy); one letter
  // changed gives a new one.
  ASSERT_EQ(Tool({"bundle", file.string(), "-o", out.string()}).status, 0);
  EXPECT_EQ(ReadContentVersion(ReadFile(out / "version.txt")).version, first.version);
  std::string edited = quiz;
  edited.replace(edited.find("nomor 3?"), 8, "nomor 3!");
  Write("quiz.json", edited);
  ASSERT_EQ(Tool({"bundle", file.string(), "-o", out.string()}).status, 0);
  EXPECT_NE(ReadContentVersion(ReadFile(out / "version.txt")).version, first.version);
}

TEST_F(ContentToolTest, AQuizWithFaultsIsNotBundled) {
  const auto file = Write("quiz.json", PrettyTable({PrettyRiddle(1, "BATU AKIK"), PrettyRiddle(3, "KOPI")}));
  const auto out = root / "site";

  const ToolRun run = Tool({"bundle", file.string(), "-o", out.string()});

  EXPECT_EQ(run.status, 1);
  EXPECT_NE(
      run.out.find(":" + std::to_string(LineOf(1)) + ": chapter 0 stage 3 (element 1): the stage id is 3"),
      std::string::npos)
      << run.out;
  EXPECT_FALSE(std::filesystem::exists(out / "quiz.zip"));
  EXPECT_FALSE(std::filesystem::exists(out / "version.txt"));
}

// The served folder of a running `dorimba-content serve`, stopped (by its own process id) when
// the test ends.
class ServedFolder {
 public:
  explicit ServedFolder(const std::filesystem::path& folder) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> arguments = {kTool.string(), "serve", folder.string(), "--port", "0"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&_pid, kTool.c_str(), &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    _output = pipeEnds[0];
    // Wait (bounded) for the line that names the address.
    for (int step = 0; step < 100 && _base.empty(); ++step) {
      pollfd ready{_output, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char buffer[512];
      const ssize_t count = ::read(_output, buffer, sizeof buffer);
      if (count <= 0) break;
      _text.append(buffer, static_cast<std::size_t>(count));
      const std::size_t at = _text.find(" at http://");
      const std::size_t end = at == std::string::npos ? at : _text.find('/', at + 11);
      if (end != std::string::npos) {
        _base = _text.substr(at + 4, end - at - 3);
        _port = std::stoi(_text.substr(_text.rfind(':', end) + 1));
      }
    }
  }
  ~ServedFolder() { Stop(); }

  // Stops the server with SIGTERM and returns its exit status.
  int Stop() {
    if (_pid <= 0) return _status;
    ::kill(_pid, SIGTERM);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _pid = -1;
    ::close(_output);
    _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return _status;
  }
  const std::string& Base() const { return _base; }
  int Port() const { return _port; }

 private:
  pid_t _pid{-1};
  int _output{-1};
  int _status{-1};
  std::string _text;
  std::string _base;
  int _port{0};
};

TEST_F(ContentToolTest, AServedBundleReachesTheGameThroughTheLoadingScreen) {
  // The authors' whole road: bundle a table, serve the folder, start the game against it.
  const auto out = root / "site";
  ASSERT_EQ(
      Tool({"bundle", Write("quiz.json", DownloadedQuiz(10, "situs")).string(), "-o", out.string()}).status,
      0);
  std::ofstream(root / "secret.txt") << "not for the web";
  ServedFolder served(out);
  ASSERT_FALSE(served.Base().empty()) << "the server named no address";

  SetSetting("content.android.manifestUrl", "\"" + served.Base() + "version.txt\"");
  SetSetting("content.android.assetUrl", "\"" + served.Base() + "quiz.zip\"");
  const LoadingRun run = RunLoadingScreen();

  ASSERT_TRUE(run.reachedGame);
  const auto& table = PlayableTable();
  ASSERT_EQ(table.size(), 10u);
  EXPECT_EQ(table[0]._question, "Soal situs nomor 0?");
  ExpectDotsStep(run);

  // A path that climbs out of the folder is sent as it is (no client-side tidying) and refused.
  httplib::Client client("127.0.0.1", served.Port());
  for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt"}) {
    const auto reply = client.Get(path);
    ASSERT_TRUE(reply) << path;
    EXPECT_GE(reply->status, 400) << path;
    EXPECT_EQ(reply->body.find("not for the web"), std::string::npos) << path;
  }
  EXPECT_EQ(served.Stop(), 0);
}

TEST_F(ContentToolTest, ADailyListIsCheckedAgainstItsQuizBundledAndPlayedInItsOrder) {
  // Ten riddles: chapter 0 stages 1-5 (places 0-4), chapter 1 stages 1-5 (places 5-9).
  const auto quiz = Write("quiz.json", DownloadedQuiz(10, "harian"));
  const auto out = root / "site";
  // Faults: an element naming no riddle, one naming a riddle twice, one of the wrong kind.
  const auto bad = Write("bad.json", R"([{"ChapterId":1,"Id":2},{"ChapterId":4,"Id":1},{"ChapterId":1,"Id":2},{"Id":"3"}])");
  const ToolRun refused = Tool({"bundle", quiz.string(), "-o", out.string(), "--daily", bad.string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.error.find("element 1: no riddle with ChapterId 4 and Id 1"), std::string::npos) << refused.error;
  EXPECT_NE(refused.error.find("element 2: names the same riddle as element 0"), std::string::npos) << refused.error;
  EXPECT_NE(refused.error.find("element 3: needs the integers"), std::string::npos) << refused.error;
  EXPECT_FALSE(std::filesystem::exists(out / "quiz.zip"));
  EXPECT_EQ(Tool({"bundle", quiz.string(), "-o", out.string(), "--daily", Write("empty.json", "[]").string()}).status,
            1);

  const std::string list = R"([{"ChapterId":1,"Id":2},{"ChapterId":0,"Id":5},{"ChapterId":0,"Id":1}])";
  const ToolRun run = Tool({"bundle", quiz.string(), "-o", out.string(), "--daily", Write("daily.json", list).string()});
  ASSERT_EQ(run.status, 0) << run.out << run.error;
  std::string error;
  const auto bundle = platform::Bundle::FromZipBytes(ReadFile(out / "quiz.zip"), kTestMaxBytes, &error);
  ASSERT_NE(bundle, nullptr) << error;
  EXPECT_EQ(bundle->LoadText("DailyList.json"), list);
  // The list is part of the content: the version is not the one of the quiz alone.
  const auto withList = ReadContentVersion(ReadFile(out / "version.txt")).version;
  ASSERT_EQ(Tool({"bundle", quiz.string(), "-o", (root / "plain").string()}).status, 0);
  EXPECT_NE(ReadContentVersion(ReadFile(root / "plain" / "version.txt")).version, withList);

  // Served, the game takes the list as the bundle's daily order.
  ServedFolder served(out);
  ASSERT_FALSE(served.Base().empty()) << "the server named no address";
  SetSetting("content.android.manifestUrl", "\"" + served.Base() + "version.txt\"");
  SetSetting("content.android.assetUrl", "\"" + served.Base() + "quiz.zip\"");
  ASSERT_TRUE(RunLoadingScreen().reachedGame);
  ASSERT_EQ(PlayableTable().size(), 10u);
  EXPECT_EQ(GameContentManager::Instance->_dailyItems, (std::vector<int32_t>{6, 4, 0}));
  EXPECT_EQ(served.Stop(), 0);
}

TEST_F(ContentToolTest, TheServerAllowsAPageOfAnotherOriginToReadTheBundle) {
  // Without these headers the browser keeps the replies from the game in a web page, which is
  // served from another origin than the bundle: the page would always play the built-in table.
  const auto out = root / "site";
  ASSERT_EQ(
      Tool({"bundle", Write("quiz.json", DownloadedQuiz(3, "kors")).string(), "-o", out.string()}).status, 0);
  ServedFolder served(out);
  ASSERT_FALSE(served.Base().empty()) << "the server named no address";
  httplib::Client client("127.0.0.1", served.Port());
  const httplib::Headers fromPage{{"Origin", "http://127.0.0.1:8000"}};
  for (const char* path : {"/version.txt", "/quiz.zip"}) {
    const auto reply = client.Get(path, fromPage);
    ASSERT_TRUE(reply) << path;
    EXPECT_EQ(reply->status, 200) << path;
    EXPECT_EQ(reply->get_header_value("Access-Control-Allow-Origin"), "*") << path;
  }
  // A preflight (a browser asks before a request it does not count as simple) is answered too.
  const auto preflight = client.Options("/quiz.zip", {{"Origin", "http://127.0.0.1:8000"},
                                                      {"Access-Control-Request-Method", "GET"}});
  ASSERT_TRUE(preflight);
  EXPECT_LT(preflight->status, 300);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("GET"), std::string::npos);
  EXPECT_EQ(served.Stop(), 0);
}

}  // namespace
}  // namespace loading_test
