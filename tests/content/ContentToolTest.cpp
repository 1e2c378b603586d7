#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <cstdio>

#include "LoadingHarness.h"
#include "content/VersionText.h"
#include "platform/Bundle.h"

// POSIX leaves this declaration to the program. It must stay outside the namespaces, or it would
// name a different variable that nothing defines.
extern char** environ;

namespace loading_test {
namespace {

const std::filesystem::path kTool{DORIMBA_TEST_BINARY_DIR "/tools/content/dorimba-content"};
const std::filesystem::path kData{DORIMBA_SOURCE_DIR "/data"};

// The status stays -1 when the program could not be started or did not exit normally, so it can't
// be mistaken for one of the tool's own exit codes.
struct ToolRun {
  int status{-1};
  std::string out;
  std::string error;
};

// Binary mode keeps the bytes of a zip as they are on disk. A file that can't be opened gives an
// empty string, so a caller sees the failure only in its own check of the text.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::stringstream text;
  text << stream.rdbuf();
  return text.str();
}

// One riddle spread over nine lines, the way an author's editor lays it out.
std::string PrettyRiddle(int stage, const std::string& answer, const std::string& type = "1") {
  // The question holds braces, brackets, escaped quotes and an escaped \n, so a line finder that
  // merely counts brackets or ignores strings goes wrong. The \n stays two characters in the JSON
  // and adds no line. The type goes in raw, which lets a caller pass "99" for a number or "\"3\""
  // for a quoted one.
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

// The comma goes on the line of the closing brace, so the separators add no lines and LineOf holds
// for any element.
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
    ASSERT_TRUE(std::filesystem::exists(kTool))
        << "build the dorimba-content target first: " << kTool;
  }

  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const auto file = root / name;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the tool is started. Writing the same name again replaces the old text.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  // Runs the tool through the shell and waits for it to end. {"lint", "a.json"} becomes '<tool>'
  // 'lint' --data-dir '<data>' 'a.json'. The single quotes carry spaces in paths, but an argument
  // must not itself contain a single quote.
  ToolRun Tool(const std::vector<std::string>& arguments) {
    // The data folder option goes after the command word.
    std::string command = "'" + kTool.string() + "'";
    for (std::size_t index = 0; index < arguments.size(); ++index) {
      command += " '" + arguments[index] + "'";
      if (index == 0) command += " --data-dir '" + kData.string() + "'";
    }
    // popen hands over standard output only, so the error text takes a detour through a file. The
    // redirection empties that file at the start of a run, so no text is left from an earlier one.
    const auto errorFile = root / "tool-error.txt";
    command += " 2>'" + errorFile.string() + "'";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
      ADD_FAILURE() << "cannot start " << command;
      return run;
    }
    char buffer[4096];
    // Reads to the end of the output before pclose; a tool with more output than the pipe holds
    // would otherwise block on writing while the test waits for it.
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      run.out.append(buffer, count);
    const int status = ::pclose(pipe);
    // pclose returns a wait status, not the exit code: the code has to be taken out of it, and it
    // exists only after a normal exit.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.error = ReadFile(errorFile);
    return run;
  }
};

TEST_F(ContentToolTest, TheBuiltInTablesLintClean) {
  const ToolRun quiz = Tool({"lint", (kData / "Database" / "ttsDorimbaData.json").string()});
  EXPECT_EQ(quiz.status, 0) << quiz.out << quiz.error;
  EXPECT_NE(
      quiz.out.find("quiz table, " + std::to_string(BuiltInRiddleCount()) + " riddles, no fault"),
      std::string::npos)
      << quiz.out;
  const ToolRun chapters = Tool({"lint", (kData / "Database" / "ChapterData.json").string()});
  EXPECT_EQ(chapters.status, 0) << chapters.out << chapters.error;
  EXPECT_NE(chapters.out.find("chapter table, "), std::string::npos) << chapters.out;
}

TEST_F(ContentToolTest, LintNamesEveryPlayabilityFaultWithItsRiddleAndItsLine) {
  const auto file = Write(
      "quiz.json", PrettyTable({PrettyRiddle(1, "BATU AKIK"), PrettyRiddle(2, "BATU-AKIK"),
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
       PrettyTable(
           {PrettyRiddle(1, "BATU"), PrettyRiddle(2, "KOPI"), PrettyRiddle(3, "GARAM", "\"3\"")}),
       ":" + std::to_string(LineOf(2)) + ": chapter 0 stage 3 (element 2), key \"Type Tebakan\": "},
      {"CutShort", "[\n" + PrettyRiddle(1, "BATU") + ",\n  {\"Id\": 2,",
       ":" + std::to_string(LineOf(1)) + ": element 1, key \"Id\": the text ends"},
      {"NotAnArray", "{\"Id\": 1}\n", ":1: quiz table: "},
  };
  for (const Case& testCase : cases) {
    const auto file = Write(std::string(testCase.name) + ".json", testCase.text);
    const ToolRun run = Tool({"lint", file.string()});
    EXPECT_EQ(run.status, 1) << testCase.name;
    EXPECT_NE(run.out.find(file.string() + testCase.expected), std::string::npos)
        << testCase.name << "\n"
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
  EXPECT_NE(
      run.out.find(file.string() + ":4: chapter ID 2 (element 2): the price (50 coins) is lower"),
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
      "words.json",
      "[\n" + riddle(1, "LAMBAT", "Siapa yang lambat kalau disuruh, tapi cepat kalau makan?") +
          ",\n" + riddle(2, "RUMAH SAKIT", "Rumah apa yang penghuninya ingin cepat pulang?") +
          ",\n" + riddle(3, "MATA SAPI", "Telur apa yang dimasak seperti mata-sapi?") + ",\n" +
          riddle(4, "KAPAL", "Apa yang berlayar tanpa kapalnya tenggelam?") + "\n]\n");
  const ToolRun run = Tool({"lint", file.string()});

  EXPECT_EQ(run.status, 0) << run.out << run.error;
  const std::string prefix = file.string() + ":";
  EXPECT_NE(run.out.find(prefix +
                         "2: warning: chapter 0 stage 1 (element 0): the answer word \"LAMBAT\""),
            std::string::npos)
      << run.out;
  // The frame "Rumah apa" names the kind of thing asked for; it gives nothing away.
  EXPECT_EQ(run.out.find("stage 2 (element 1)"), std::string::npos) << run.out;
  // Both words of the answer stand in "mata-sapi", each on its own.
  EXPECT_NE(
      run.out.find(prefix + "4: warning: chapter 0 stage 3 (element 2): the answer word \"MATA\""),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("stage 3 (element 2): the answer word \"SAPI\""), std::string::npos)
      << run.out;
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
       {":2: warning: chapter 0 stage 1 (element 0): the answer word \"KALI\"",
        "2 riddles, no fault, 1 warning\n"},
       {"is also the answer"}},
      {"BothAtOnce",
       {riddle(0, 1, "KALI", "Kali apa yang dihitung dua kali?"), riddle(1, 1, "KALI", plain)},
       1,
       {":3: chapter 1 stage 1 (element 1): the answer \"KALI\" is also the answer of chapter 0",
        ":2: warning: chapter 0 stage 1 (element 0): the answer word \"KALI\"",
        "2 riddles, 1 fault, 1 warning\n"},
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
      EXPECT_NE(run.out.find(part), std::string::npos) << testCase.name << ": " << part << "\n"
                                                       << run.out;
    }
    for (const std::string& part : testCase.missing) {
      EXPECT_EQ(run.out.find(part), std::string::npos) << testCase.name << ": " << part << "\n"
                                                       << run.out;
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

  const ToolRun own =
      Tool({"lint", builtIn.string(), "--data-dir", data.string(), "--chapters", chapters});
  EXPECT_EQ(own.status, 0) << own.out << own.error;
  EXPECT_NE(
      own.out.find(builtIn.string() + ":" + std::to_string(LineOf(1)) +
                   ": warning: chapter 0 stage 2 (element 1): the sender is \"Sari - Bogor\""),
      std::string::npos)
      << own.out;
  EXPECT_EQ(own.out.find("stage 1 (element 0): the sender"), std::string::npos) << own.out;
  EXPECT_NE(own.out.find("2 riddles, no fault, 1 warning\n"), std::string::npos) << own.out;

  // The same text as a downloaded table: the name is a player's who sent the riddle in.
  const auto downloaded = Write("download.json", table);
  const ToolRun other =
      Tool({"lint", downloaded.string(), "--data-dir", data.string(), "--chapters", chapters});
  EXPECT_EQ(other.status, 0) << other.out << other.error;
  EXPECT_EQ(other.out.find("warning"), std::string::npos) << other.out;
}

TEST_F(ContentToolTest, BadCommandLinesAndMissingFilesEndWithStatusTwo) {
  // In turn: a missing file, an unknown command, a bundle without -o, a missing folder to serve,
  // and one file too many. The serve case has to end by itself, because Tool waits for the end of
  // the output.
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
  const auto bundle =
      platform::Bundle::FromZipBytes(ReadFile(out / "quiz.zip"), kTestMaxBytes, &error);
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
  const auto file =
      Write("quiz.json", PrettyTable({PrettyRiddle(1, "BATU AKIK"), PrettyRiddle(3, "KOPI")}));
  const auto out = root / "site";

  const ToolRun run = Tool({"bundle", file.string(), "-o", out.string()});

  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(":" + std::to_string(LineOf(1)) +
                         ": chapter 0 stage 3 (element 1): the stage id is 3"),
            std::string::npos)
      << run.out;
  EXPECT_FALSE(std::filesystem::exists(out / "quiz.zip"));
  EXPECT_FALSE(std::filesystem::exists(out / "version.txt"));
}

// The served folder of a running `dorimba-content serve`, stopped (by its own process id) when
// the test ends.
class ServedFolder {
 public:
  // Starts the server and returns once its address is known, the server has ended or the wait has
  // run out. A failure leaves Base() empty, which the tests check before they use the address.
  explicit ServedFolder(const std::filesystem::path& folder) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child writes its standard output into the pipe and gives up the read end, which belongs
    // to the test.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> arguments = {kTool.string(), "serve", folder.string(), "--port", "0"};
    // argv points into the strings of `arguments`, which must therefore stay alive and unchanged
    // until the spawn call; the list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&_pid, kTool.c_str(), &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    // The parent's write end is closed next. While it stayed open, read could not report the end
    // of the output if the server quit early.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    _output = pipeEnds[0];
    // Wait (bounded) for the line that names the address.
    for (int step = 0; step < 100 && _base.empty(); ++step) {
      // 100 steps of at most 100 ms bound the silent wait to about ten seconds. A timeout uses up
      // a step and tries again; the end of the output leaves the loop.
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
  pid_t Pid() const { return _pid; }

 private:
  pid_t _pid{-1};
  // Read end of the server's standard output. It stays open until the server has ended, since a
  // write to a pipe without a reader would raise SIGPIPE in the server.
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
      Tool({"bundle", Write("quiz.json", DownloadedQuiz(10, "situs")).string(), "-o", out.string()})
          .status,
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
  const auto bad =
      Write("bad.json",
            R"([{"ChapterId":1,"Id":2},{"ChapterId":4,"Id":1},{"ChapterId":1,"Id":2},{"Id":"3"}])");
  const ToolRun refused =
      Tool({"bundle", quiz.string(), "-o", out.string(), "--daily", bad.string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.error.find("element 1: no riddle with ChapterId 4 and Id 1"), std::string::npos)
      << refused.error;
  EXPECT_NE(refused.error.find("element 2: names the same riddle as element 0"), std::string::npos)
      << refused.error;
  EXPECT_NE(refused.error.find("element 3: needs the integers"), std::string::npos)
      << refused.error;
  EXPECT_FALSE(std::filesystem::exists(out / "quiz.zip"));
  EXPECT_EQ(Tool({"bundle", quiz.string(), "-o", out.string(), "--daily",
                  Write("empty.json", "[]").string()})
                .status,
            1);

  const std::string list =
      R"([{"ChapterId":1,"Id":2},{"ChapterId":0,"Id":5},{"ChapterId":0,"Id":1}])";
  const ToolRun run = Tool(
      {"bundle", quiz.string(), "-o", out.string(), "--daily", Write("daily.json", list).string()});
  ASSERT_EQ(run.status, 0) << run.out << run.error;
  std::string error;
  const auto bundle =
      platform::Bundle::FromZipBytes(ReadFile(out / "quiz.zip"), kTestMaxBytes, &error);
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
      Tool({"bundle", Write("quiz.json", DownloadedQuiz(3, "kors")).string(), "-o", out.string()})
          .status,
      0);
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
  const auto preflight = client.Options(
      "/quiz.zip", {{"Origin", "http://127.0.0.1:8000"}, {"Access-Control-Request-Method", "GET"}});
  ASSERT_TRUE(preflight);
  EXPECT_LT(preflight->status, 300);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("GET"),
            std::string::npos);
  EXPECT_EQ(served.Stop(), 0);
}

// A socket connected to 127.0.0.1:port, or -1.
int Connect(int port) {
  const int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(sock);
    return -1;
  }
  return sock;
}

// The server's resident memory in KiB, from the kernel.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// A link inside the served folder served what it pointed at outside it (/etc/passwd, with
// CORS "*"). Only files whose real place is inside the folder are served, and only plain ones.
TEST_F(ContentToolTest, TheServerServesNothingOutsideItsFolderNotEvenThroughALink) {
  const auto out = root / "site";
  std::filesystem::create_directories(out / "sub");
  std::ofstream(out / "version.txt") << "CRC: 123456\n";
  std::ofstream(out / "sub" / "index.html") << "<p>sub</p>";
  std::ofstream(root / "secret.txt") << "not for the web";
  std::filesystem::create_symlink(root / "secret.txt", out / "passwd");
  std::filesystem::create_symlink(root, out / "up");
  std::filesystem::create_symlink("version.txt", out / "alias.txt");
  std::filesystem::create_symlink("/etc/passwd", out / "system");
  ASSERT_EQ(::mkfifo((out / "pipe").c_str(), 0644), 0);
  ServedFolder served(out);
  ASSERT_FALSE(served.Base().empty()) << "the server named no address";
  httplib::Client client("127.0.0.1", served.Port());
  client.set_read_timeout(5, 0);
  struct Case {
    const char* path;
    int status;
  };
  const Case cases[] = {
      {"/version.txt", 200}, {"/alias.txt", 200},           {"/sub/", 200},
      {"/passwd", 404},      {"/up/secret.txt", 404},       {"/system", 404},
      {"/pipe", 404},        {"/up/site/version.txt", 200}, {"/.", 404},
      {"/missing.txt", 404},
  };
  for (const Case& item : cases) {
    const auto reply = client.Get(item.path);
    ASSERT_TRUE(reply) << item.path;
    EXPECT_EQ(reply->status, item.status) << item.path;
    EXPECT_EQ(reply->body.find("not for the web"), std::string::npos) << item.path;
    EXPECT_EQ(reply->body.find("root:"), std::string::npos) << item.path;
  }
  EXPECT_EQ(served.Stop(), 0);
}

// 40 clients sending a byte every 2 s blocked every request, 3000 idle connections starved a
// real one, and a 200 MB POST was read into memory before its 404. Meanwhile a real client is
// answered, and the server takes no body in.
TEST_F(ContentToolTest, SlowIdleAndOversizedClientsDoNotKeepTheServerFromOthers) {
  const auto out = root / "site";
  std::filesystem::create_directories(out);
  std::ofstream(out / "version.txt") << "CRC: 123456\n";
  ServedFolder served(out);
  ASSERT_FALSE(served.Base().empty()) << "the server named no address";
  const auto answered = [&served] {
    httplib::Client client("127.0.0.1", served.Port());
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(5, 0);
    const auto reply = client.Get("/version.txt");
    return reply && reply->status == 200 && reply->body == "CRC: 123456\n";
  };

  {
    SCOPED_TRACE("40 clients sending a byte every 2 s");
    std::atomic<bool> stop{false};
    std::vector<std::thread> slow;
    for (int index = 0; index < 40; ++index) {
      slow.emplace_back([&stop, port = served.Port()] {
        const int sock = Connect(port);
        if (sock < 0) return;
        const std::string request = "GET /version.txt HTTP/1.1\r\nHost: x\r\nX-Slow: ";
        for (std::size_t at = 0; !stop; ++at) {
          if (::send(sock, request.data() + at % request.size(), 1, MSG_NOSIGNAL) != 1) break;
          for (int wait = 0; wait < 20 && !stop; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::close(sock);
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto before = std::chrono::steady_clock::now();
    for (int attempt = 0; attempt < 3; ++attempt) EXPECT_TRUE(answered()) << "attempt " << attempt;
    std::printf("serve: 3 requests beside 40 slow clients answered in %.2f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
    stop = true;
    for (auto& thread : slow) thread.join();
  }

  {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    const int wanted =
        static_cast<int>(std::min<rlim_t>(3000, files.rlim_cur > 200 ? files.rlim_cur - 100 : 100));
    SCOPED_TRACE(std::to_string(wanted) + " idle connections");
    std::vector<int> idle;
    const auto opening = std::chrono::steady_clock::now();
    for (int index = 0; index < wanted; ++index) {
      const int sock = Connect(served.Port());
      if (sock >= 0) idle.push_back(sock);
    }
    EXPECT_GT(idle.size(), 900u);
    const auto before = std::chrono::steady_clock::now();
    for (int attempt = 0; attempt < 3; ++attempt) EXPECT_TRUE(answered()) << "attempt " << attempt;
    std::printf("serve: %zu idle connections opened in %.1f s; 3 requests answered in %.2f s\n",
                idle.size(), std::chrono::duration<double>(before - opening).count(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
    for (const int sock : idle) ::close(sock);
  }

  {
    SCOPED_TRACE("a 200 MB POST");
    const auto posting = std::chrono::steady_clock::now();
    const int sock = Connect(served.Port());
    ASSERT_GE(sock, 0);
    const std::string head =
        "POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 200000000\r\n\r\n";
    ASSERT_EQ(::send(sock, head.data(), head.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(head.size()));
    // Up to 40 MB of the body, as far as the server takes it, then the reply must be there.
    const std::string chunk(1 << 20, 'x');
    timeval patience{2, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    for (int sent = 0; sent < 40; ++sent) {
      if (::send(sock, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) break;
    }
    timeval wait{5, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char reply[256] = {};
    const ssize_t count = ::recv(sock, reply, sizeof reply - 1, 0);
    ::close(sock);
    ASSERT_GT(count, 0) << "no reply to the POST";
    EXPECT_EQ(std::string(reply).rfind("HTTP/1.1 4", 0), 0u) << reply;
    EXPECT_LT(ResidentKiB(served.Pid()), 64 * 1024) << "the body went into memory";
    std::printf("serve: a 200 MB POST refused in %.2f s, the server holding %ld KiB\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - posting).count(),
                ResidentKiB(served.Pid()));
    EXPECT_TRUE(answered());
  }
  const auto stopping = std::chrono::steady_clock::now();
  EXPECT_EQ(served.Stop(), 0);
  std::printf("serve: stopped in %.2f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - stopping).count());
}

}  // namespace
}  // namespace loading_test
