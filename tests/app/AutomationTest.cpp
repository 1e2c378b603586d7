/*
 * Tests the automation driver, which takes one JSON command per line and gives one JSON answer. It
 * is driven in three ways: inside the test with a runner that can step frames, inside the test as
 * the web page's driver with an engine alone, and as the real program, fed through a redirected
 * file and read through a pipe. The process tests each work in a folder named after the test's
 * process id, emptied before use and removed at the end. The parsing of a link on the command line
 * is tested here as well.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "app/CommandLine.h"
#include "platform/Engine.h"
#include "platform/SaveFolder.h"
#include "platform/SettingsStore.h"
#include "platform/Widgets.h"
#include "support/GameSceneFixture.h"

using nlohmann::json;

namespace {

// Starts the game scene before the driver is made, so the commands meet real screens. The runner
// given as the second argument is what lets this driver step frames; the page's driver is built
// without it.
class AutomationTest : public GameSceneFixture {
 protected:
  void SetUp() override {
    GameSceneFixture::SetUp();
    StartGameScene();
    driver = std::make_unique<AutomationDriver>(*engine, *runner);
  }
  json Ask(const std::string& line) { return json::parse(driver->Handle(line)); }
  std::unique_ptr<AutomationDriver> driver;
};

}  // namespace

TEST_F(AutomationTest, BadLinesAreAnsweredWithAnErrorAndTheDriverGoesOn) {
  // These fail at different depths: text that is not JSON, JSON that is not an object, a missing
  // or unknown command, and arguments of the wrong type or range. 4294967296 is 2^32, one more
  // than 32 bits can hold, and 18446744073709551615 is 2^64 - 1, which a signed 64-bit number
  // cannot hold, so neither may be wrapped into a small value.
  const char* bad[] = {"not json",
                       "[1,2]",
                       "{\"cmd\":3}",
                       "{}",
                       "{\"cmd\":\"fly\"}",
                       "{\"cmd\":\"frames\",\"n\":-1}",
                       "{\"cmd\":\"frames\",\"n\":1.5}",
                       "{\"cmd\":\"wait\",\"seconds\":\"soon\"}",
                       "{\"cmd\":\"set\",\"key\":\"k\",\"value\":4294967296}",
                       "{\"cmd\":\"set\",\"key\":\"k\",\"value\":18446744073709551615}",
                       "{\"cmd\":\"frames\",\"n\":18446744073709551615}",
                       "{\"cmd\":\"key\",\"key\":\"F13\"}",
                       "{\"cmd\":\"tap\"}",
                       "{\"cmd\":\"tap\",\"id\":\"nothing\"}"};
  for (const char* line : bad) {
    json answer = Ask(line);
    EXPECT_EQ(answer["ok"], false) << line;
    EXPECT_TRUE(answer["error"].is_string()) << line;
  }
  // A good command after all the bad ones shows that none of them left the driver unusable.
  EXPECT_EQ(Ask("{\"cmd\":\"frames\",\"n\":2}")["ok"], true);
}

TEST_F(AutomationTest, FramesAndWaitAdvanceFixedSixtiethsOfASecond) {
  // The scene may have run frames already, so the counts are compared with this start and not with
  // zero.
  const auto start = engine->FrameCount();
  json answer = Ask("{\"cmd\":\"frames\",\"n\":3}");
  EXPECT_EQ(answer["frame"], start + 3);
  // Half a second is 0.5 * 60 = 30 frames, added to the 3 before.
  answer = Ask("{\"cmd\":\"wait\",\"seconds\":0.5}");
  EXPECT_EQ(answer["frame"], start + 3 + 30);
}

TEST_F(AutomationTest, SetAndGetGoThroughTheSettingsStore) {
  // The key has to be absent at first; otherwise the later `exists` would prove nothing about the
  // `set`.
  EXPECT_EQ(Ask("{\"cmd\":\"get\",\"key\":\"PuzzlePlayed\"}")["exists"], false);
  EXPECT_EQ(Ask("{\"cmd\":\"set\",\"key\":\"PuzzlePlayed\",\"value\":-12}")["ok"], true);
  json answer = Ask("{\"cmd\":\"get\",\"key\":\"PuzzlePlayed\"}");
  EXPECT_EQ(answer["exists"], true);
  EXPECT_EQ(answer["value"], -12);
  // Regression: a key the store refused (100,000 bytes) was answered with ok.
  const json refused =
      Ask(json{{"cmd", "set"}, {"key", std::string(100'000, 'k')}, {"value", 1}}.dump());
  EXPECT_EQ(refused["ok"], false);
  EXPECT_NE(refused["error"].get<std::string>().find("refused"), std::string::npos) << refused;
}

#if DORIMBA_HAVE_SDL
// `screenshot` answered ok when nothing was written (/dev/full, a full disk, a path with a NUL,
// which cut the name short), and a path naming the save's own database replaced it.
TEST_F(AutomationTest, AScreenshotThatIsNotWrittenIsAnErrorAndTheSaveFolderIsOffLimits) {
  // The process id keeps test processes that run at the same time out of each other's folders.
  const auto folder =
      std::filesystem::temp_directory_path() / ("dorimba-shot-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "save");
  std::ofstream(folder / "save" / "settings.db") << "progress";
  platform::SetSaveFolder(folder / "save" / "");
  struct Case {
    const char* name;
    std::string path;
  };
  // /dev/full opens normally and fails only when written to, so it catches a writer that checks
  // nothing after opening. The path through "save/../save" names the save folder in a roundabout
  // way, which a plain comparison of path texts would miss.
  const Case refused[] = {
      {"FullDevice", "/dev/full"},
      {"NulInTheName", (folder / "shot.png").string() + std::string(1, '\0') + "x"},
      {"TheSaveDatabase", (folder / "save" / "settings.db").string()},
      {"AnyFileInTheSaveFolder", (folder / "save" / ".." / "save" / "new.png").string()},
      {"NoSuchFolder", (folder / "missing" / "shot.png").string()},
  };
  for (const Case& c : refused) {
    const json answer = Ask(json{{"cmd", "screenshot"}, {"path", c.path}}.dump());
    EXPECT_EQ(answer["ok"], false) << c.name << ": " << answer;
  }
  // Had the name with the NUL been cut short, the picture would have landed in shot.png.
  EXPECT_FALSE(std::filesystem::exists(folder / "shot.png"));
  EXPECT_FALSE(std::filesystem::exists(folder / "save" / "new.png"));
  std::ifstream database(folder / "save" / "settings.db");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(database), {}), "progress");

  // The same driver writes to an allowed path, so the refusals above come from the paths and not
  // from a screenshot that cannot work at all.
  const json written =
      Ask(json{{"cmd", "screenshot"}, {"path", (folder / "shot.png").string()}}.dump());
  EXPECT_EQ(written["ok"], true) << written;
  EXPECT_GT(std::filesystem::file_size(folder / "shot.png"), 1000u);
  // The save folder is shared by the whole process, so it is put back to empty before the folder
  // itself is removed.
  platform::SetSaveFolder({});
  std::filesystem::remove_all(folder);
}
#endif

TEST_F(AutomationTest, StateReportsTheGameState) {
  json state = Ask("{\"cmd\":\"state\"}");
  EXPECT_EQ(state["scene"], "Game");
  // Only the presence of these fields is checked, since their values depend on the scene.
  for (const char* field : {"screen", "mode", "hint", "point", "score", "chapterSelect",
                            "stageSelect", "puzzleSelectId"}) {
    EXPECT_TRUE(state.contains(field)) << field;
  }
}

TEST_F(AutomationTest, TapPressesOnlyVisibleInteractableButtonsAndRefusesAmbiguousActions) {
  auto* canvas = engine->FindById("Canvas");
  int presses = 0;
  // Every button made here has the same action and raises the same counter, so a wrong press shows
  // up in `presses` whichever button took it.
  auto makeButton = [&](const std::string& name) {
    auto* button = engine->CreateObject(name, canvas)->AddComponent<platform::Button>();
    button->action = "TestAction";
    button->onClick.Add(this, [&] { ++presses; });
    return button;
  };
  auto* first = makeButton("test/first");
  auto* second = makeButton("test/second");
  EXPECT_EQ(Ask("{\"cmd\":\"tap\",\"action\":\"TestAction\"}")["ok"], false);  // two match
  // With the second button hidden, it can no longer be tapped by id, and it also stops counting as
  // a match, so the action becomes unambiguous and the next tap by action goes through.
  second->gameObject()->SetActive(false);
  EXPECT_EQ(Ask("{\"cmd\":\"tap\",\"id\":\"test/second\"}")["ok"], false);  // hidden
  EXPECT_EQ(Ask("{\"cmd\":\"tap\",\"action\":\"TestAction\"}")["ok"], true);
  first->interactable = false;
  EXPECT_EQ(Ask("{\"cmd\":\"tap\",\"id\":\"test/first\"}")["ok"], false);
  // Of the four taps, only the one answered with ok may have reached a handler.
  EXPECT_EQ(presses, 1);
  // The tree still lists a button that cannot be pressed, with `interactable` false, so a script
  // can see why its tap was refused.
  json tree = Ask("{\"cmd\":\"tree\"}");
  bool found = false;
  for (const auto& object : tree["objects"]) {
    if (object["id"] == "test/first") {
      found = true;
      EXPECT_EQ(object["kind"], "button");
      EXPECT_EQ(object["interactable"], false);
      EXPECT_EQ(object["action"], "TestAction");
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(AutomationTest, TextTypesIntoAFieldAndEndsItsEditing) {
  auto* canvas = engine->FindById("Canvas");
  auto* field = engine->CreateObject("test/field", canvas)->AddComponent<platform::InputField>();
  std::string ended;
  // The handler's copy is compared as well as the field's text: setting the text without ending
  // the edit would leave `ended` empty.
  field->onEndEdit.Add(this, [&](const std::string& text) { ended = text; });
  EXPECT_EQ(Ask("{\"cmd\":\"text\",\"id\":\"test/field\",\"text\":\"Halo, dunia\"}")["ok"], true);
  EXPECT_EQ(field->Text(), "Halo, dunia");
  EXPECT_EQ(ended, "Halo, dunia");
}

namespace {
// Runs the real program with the commands as its standard input and returns what it wrote to
// standard output. The folder must exist already, since the command file is written into it. Paths
// are put in single quotes for the shell, but `extraArguments` is passed as it stands, so the
// caller has to quote what needs it.
std::string RunDriverProcess(const std::filesystem::path& saveDir, const std::string& commands,
                             const std::string& extraArguments = "") {
  const auto input = saveDir / "commands.txt";
  std::ofstream(input) << commands;
  const std::string command =
      std::string(DORIMBA_TEST_BINARY_DIR) + "/dorimba --automation --save-dir '" +
      saveDir.string() + "' --seed 7 " + extraArguments + " < '" + input.string() + "' 2>/dev/null";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  // An empty result makes the callers fail on their count or content checks.
  if (pipe == nullptr) return output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  // The status is 0 only when the program ended normally with exit code 0, so a crash after the
  // last answer is noticed too.
  EXPECT_EQ(::pclose(pipe), 0);
  return output;
}
// On the page any script could call the automation: coins of 999999 survived a reload and 50
// keys of 64 KiB made a 3.4 MB save. There `set` takes only the game's keys, with values play
// can give them; the desktop's driver, for tests, takes any.
TEST(PageAutomation, SetTakesOnlyTheGamesKeysWithValuesInTheirRange) {
  struct Case {
    std::string key;
    int64_t value;
    bool taken;
  };
  // The order matters: for each key that appears with both a good and a bad value, the good one
  // comes first, and the checks below rely on it being stored by then.
  const std::vector<Case> cases = {
      {"save_point", 120, true},
      {"save_point", 999999, false},
      {"save_point", -1, false},
      {"save_hint", 50, true},
      {"PuzzleFinished", 12, true},
      {"first", 1, true},
      {"first", 2, false},
      {"PuzzleAlreadyPlayed17", 1, true},
      {"save_PuzzleComplete_ch_1_pz_3", 1, true},
      {"save_PuzzleComplete_ch_1_pz_3", 7, false},
      {"save_chapter_unlock", 1, false},
      {"save_chapter_unlockX", 1, false},
      {std::string(65536, 'k'), 1, false},
      {"anything", 1, false},
  };
  // The store is shared by the whole process. It is installed before the engine and the driver are
  // made, and taken out again at the end of the test.
  platform::InstallSettings(platform::SettingsStore::InMemory());
  platform::Engine engine;
  AutomationDriver page(engine);
  for (const Case& item : cases) {
    SCOPED_TRACE(item.key.substr(0, 40) + " = " + std::to_string(item.value));
    // The rule is asked directly and then through the driver, so the two cannot drift apart. An
    // empty text means that the value is allowed.
    EXPECT_EQ(PageSetRefusal(item.key, item.value).empty(), item.taken);
    const json answer = json::parse(
        page.Handle(json{{"cmd", "set"}, {"key", item.key}, {"value", item.value}}.dump()));
    EXPECT_EQ(answer["ok"], item.taken) << answer.dump().substr(0, 200);
    // A refused row normally leaves its key absent. The three named keys are the exception,
    // because an earlier row stored a good value under them.
    EXPECT_EQ(platform::Settings().HasKey(item.key),
              item.taken || (item.key == "save_point" || item.key == "first" ||
                             item.key == "save_PuzzleComplete_ch_1_pz_3"));
  }
  // Neither 999999 nor -1 replaced the 120 that was stored first.
  EXPECT_EQ(platform::Settings().GetInt("save_point", 0), 120);
  platform::InstallSettings(nullptr);
}

}  // namespace

TEST(AutomationProcess, TheFpsCounterReadsSixtyAtSixtyFramesASecond) {
  // Regression: from the second measuring window on, a steady 60 frames a second read 56.25.
  const auto saveDir =
      std::filesystem::temp_directory_path() / ("dorimba-fps-" + std::to_string(::getpid()));
  std::filesystem::remove_all(saveDir);
  std::filesystem::create_directories(saveDir);
  // Keeps the program off the network, so the run does not depend on a connection.
  std::ofstream(saveDir / "offline.json") << "{\"network.forceOffline\": true}";
  // 600 frames are ten seconds at sixty a second, long enough to get past the first measuring
  // window.
  const std::string output =
      RunDriverProcess(saveDir, "{\"cmd\":\"frames\",\"n\":600}\n{\"cmd\":\"tree\"}\n",
                       "--fps --config '" + (saveDir / "offline.json").string() + "'");
  std::istringstream lines(output);
  std::vector<json> answers;
  for (std::string line; std::getline(lines, line);) answers.push_back(json::parse(line));
  ASSERT_EQ(answers.size(), 2u) << output;
  std::string label;
  for (const json& object : answers[1]["objects"]) {
    if (object["id"] == "fpsLabel") label = object.value("text", "");
  }
  // rfind with position 0 looks only at the start of the text, so this checks the prefix that the
  // next line skips.
  ASSERT_EQ(label.rfind("FPS: ", 0), 0u) << label;
  // The 5 is the length of "FPS: ". A tolerance of 0.5 accepts rounding but not 56.25.
  EXPECT_NEAR(std::atof(label.c_str() + 5), 60.0, 0.5) << label;
  std::filesystem::remove_all(saveDir);
}

TEST(AutomationProcess, AnswersEveryLineOnStdoutAndKeepsWritesAcrossRuns) {
  const auto saveDir =
      std::filesystem::temp_directory_path() / ("dorimba-driver-" + std::to_string(::getpid()));
  // A folder left by an earlier process with the same id could already hold the value this test
  // expects to be written.
  std::filesystem::remove_all(saveDir);
  std::filesystem::create_directories(saveDir);
  const std::string first = RunDriverProcess(
      saveDir,
      "{\"cmd\":\"set\",\"key\":\"save_point\",\"value\":77}\nbroken\n{\"cmd\":\"frames\",\"n\":5}\n");
  std::istringstream lines(first);
  std::vector<json> answers;
  for (std::string line; std::getline(lines, line);) answers.push_back(json::parse(line));
  ASSERT_EQ(answers.size(), 3u);  // one answer per command, logs stay on stderr
  EXPECT_EQ(answers[1]["ok"], false);
  EXPECT_EQ(answers[2]["frame"], 5);  // no frame ran before the first command
  // End of input flushed the store: a second run sees the value.
  const std::string second =
      RunDriverProcess(saveDir, "{\"cmd\":\"get\",\"key\":\"save_point\"}\n{\"cmd\":\"quit\"}\n");
  // The first run ended with its input and this one ends with `quit`, so both ways of stopping the
  // program are used.
  EXPECT_NE(second.find("\"value\":77"), std::string::npos) << second;
  std::filesystem::remove_all(saveDir);
}

TEST_F(AutomationTest, APhysicalLetterKeyPressesTheOnScreenKeyAndCoveredKeysStayUnpressed) {
  // The typed letter is read back from the puzzle's state, which shows that the key reached the
  // game and was not merely reported as pressed.
  json answer = Ask("{\"cmd\":\"key\",\"key\":\"A\"}");
  EXPECT_EQ(answer["pressed"], true);
  json state = Ask("{\"cmd\":\"state\"}");
  EXPECT_FALSE(state["puzzle"]["entered"].get<std::string>().empty());
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_TITLE);  // the title covers the keyboard
  // The two commands differ when nothing can take them: `key` answers with `pressed` false, while
  // `tap` on a covered key is an error.
  EXPECT_EQ(Ask("{\"cmd\":\"key\",\"key\":\"B\"}")["pressed"], false);
  EXPECT_EQ(Ask("{\"cmd\":\"tap\",\"id\":\"key/B\"}")["ok"], false);
}

// `tree` gives each object's box on the canvas after every parent's position and scale: a
// child 40 right and 100 up of a parent that is scaled by 2 and stands 60 left of the centre.
TEST_F(AutomationTest, TreeGivesEveryObjectItsCanvasRectAfterEveryScale) {
  auto* canvas = engine->FindById("Canvas");
  auto* parent = engine->CreateObject("test/parent", canvas);
  parent->localPosition = {-60.0f, 0.0f, 0.0f};
  parent->localScale = {2.0f, 2.0f, 1.0f};
  auto* child = engine->CreateObject("test/child", parent);
  child->localPosition = {20.0f, 50.0f, 0.0f};
  child->localScale = {0.5f, 1.5f, 1.0f};
  child->width = 30.0f;
  child->height = 10.0f;
  std::map<std::string, json> rects;
  const json tree = Ask("{\"cmd\":\"tree\"}");
  for (const auto& object : tree["objects"])
    rects[object["id"].get<std::string>()] = object["rect"];
  // Centre: x = 360 - 60 + 2 * 20 = 340, y = 640 - 2 * 50 = 540; size 30 x 10 times 1 and 3.
  EXPECT_EQ(rects["test/child"], json({325.0, 525.0, 30.0, 30.0}));
  // The parent was given no size, so its box is a point at its centre: 360 - 60 = 300 across and
  // 640 down. The child's corner is its centre less half its size: 340 - 15 = 325 and 540 - 15 =
  // 525.
  EXPECT_EQ(rects["test/parent"], json({300.0, 640.0, 0.0, 0.0}));
  // The puzzle screen covers the whole canvas.
  EXPECT_EQ(rects["UI_GAME"], json({0.0, 0.0, 720.0, 1280.0}));
}

// The driver of the web page, whose frames run in real time: a command that would step frames
// must say so instead of silently doing nothing, a physical key must not step a frame (the page
// runs it), and a screenshot has no file to go to, so it travels in the answer as a PNG.
TEST_F(AutomationTest, InAPageFramesAreRefusedAndAScreenshotComesBackAsADataUrl) {
  // Built without a runner, on the same engine as the fixture's driver, so both kinds can be
  // compared in one test.
  AutomationDriver page(*engine);
  auto ask = [&](const std::string& line) { return json::parse(page.Handle(line)); };
  for (const char* line : {R"({"cmd":"frames","n":1})", R"({"cmd":"wait","seconds":0.5})"}) {
    const json answer = ask(line);
    EXPECT_EQ(answer["ok"], false) << line;
    EXPECT_NE(answer["error"].get<std::string>().find("real time"), std::string::npos) << line;
  }
  const auto frame = engine->FrameCount();
  json answer = ask(R"({"cmd":"key","key":"A"})");
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["pressed"], true);
  EXPECT_EQ(engine->FrameCount(), frame) << "the page's own frame takes the key";
  EXPECT_EQ(ask(R"({"cmd":"state"})")["ok"], true);

  answer = ask(R"({"cmd":"screenshot"})");
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  const std::string url = answer["dataUrl"].get<std::string>();
  const std::string prefix = "data:image/png;base64,";
  ASSERT_EQ(url.rfind(prefix, 0), 0u);
  // Decodes the base64 and checks the PNG signature and the picture's size in its header.
  std::string bytes;
  // `value` collects six bits per character and `bits` counts those not yet written out. For "iV"
  // the digits are 34 and 21: twelve bits are held, the top eight give 137, which is 0x89, the
  // first byte of a PNG, and four remain for the next round. Older bits left higher up in `value`
  // are masked off.
  int bits = 0;
  unsigned value = 0;
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (char character : url.substr(prefix.size())) {
    if (character == '=') break;
    const auto digit = digits.find(character);
    ASSERT_NE(digit, std::string::npos) << "not base64: " << character;
    value = (value << 6) | static_cast<unsigned>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((value >> bits) & 0xFF));
    }
  }
  // The height is read from bytes 20 to 23, so at least 24 bytes are needed before the header can
  // be looked at.
  ASSERT_GT(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // PNG stores its numbers with the highest byte first. The casts to unsigned char keep a byte
  // above 0x7F from turning negative when it is widened.
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) |
           (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) |
           static_cast<unsigned char>(bytes[at + 3]);
  };
  // The signature takes 8 bytes, and the first chunk's length and type take 4 each, so the width
  // starts at byte 16 and the height at 20.
  EXPECT_EQ(be32(16), 720u);
  EXPECT_EQ(be32(20), 1280u);
  // The file-writing driver still asks for a path.
  EXPECT_EQ(Ask(R"({"cmd":"screenshot"})")["ok"], false);
}

// The keyboard navigation keys by name, and the focus and settings the state reports.
TEST_F(AutomationTest, NavigationKeysMoveTheFocusThatTheStateReports) {
  // A first start: the guide is put aside first, so the screen's own buttons are walked.
  ASSERT_EQ(Ask("{\"cmd\":\"state\"}")["guide"]["showing"], true);
  ASSERT_EQ(Ask("{\"cmd\":\"tap\",\"id\":\"guide/Skip\"}")["ok"], true);
  EXPECT_EQ(Ask("{\"cmd\":\"state\"}")["guide"]["showing"], false);
  // An empty text means that nothing has the focus; the first Tab then gives it to a button.
  EXPECT_EQ(Ask("{\"cmd\":\"state\"}")["focus"], "");
  json answer = Ask("{\"cmd\":\"key\",\"key\":\"Tab\"}");
  EXPECT_EQ(answer["pressed"], true);
  const std::string first = Ask("{\"cmd\":\"state\"}")["focus"];
  EXPECT_EQ(first, "button/ButtonBackToStageMenu");
  Ask("{\"cmd\":\"key\",\"key\":\"Right\"}");
  EXPECT_EQ(Ask("{\"cmd\":\"state\"}")["focus"], "button/ShowExitDialog");
  Ask("{\"cmd\":\"key\",\"key\":\"Down\"}");
  // Only the fact of moving is checked, not which button lies below, so the layout of the lower
  // rows can change without breaking this test.
  const std::string below = Ask("{\"cmd\":\"state\"}")["focus"];
  EXPECT_NE(below, "button/ShowExitDialog");
  Ask("{\"cmd\":\"key\",\"key\":\"Up\"}");
  Ask("{\"cmd\":\"key\",\"key\":\"Left\"}");
  EXPECT_EQ(Ask("{\"cmd\":\"state\"}")["focus"], first);
  // Going backwards from the first button lands on the skip button, which the next step needs to
  // have in focus.
  Ask("{\"cmd\":\"key\",\"key\":\"Shift+Tab\"}");
  EXPECT_EQ(Ask("{\"cmd\":\"state\"}")["focus"], "_buttonSkip");
  // Space presses it: the skip loads the next riddle.
  const std::string question = Ask("{\"cmd\":\"state\"}")["puzzle"]["question"];
  EXPECT_EQ(Ask("{\"cmd\":\"key\",\"key\":\"Space\"}")["pressed"], true);
  EXPECT_NE(Ask("{\"cmd\":\"state\"}")["puzzle"]["question"], question);
  EXPECT_EQ(Ask("{\"cmd\":\"state\"}")["settings"],
            (json{{"sound", true}, {"textSize", "Normal"}, {"motion", "Normal"}}));
  // A modifier alone is not a key the driver knows, although it is accepted in "Shift+Tab".
  EXPECT_EQ(Ask("{\"cmd\":\"key\",\"key\":\"Shift\"}")["ok"], false);
}

TEST_F(AutomationTest, ClockSetsTheLocalDateTheGameSeesAndMovesBetweenZones) {
  json answer = Ask(R"({"cmd":"clock","date":"2027-01-05","time":"20:30","tz":"+00:00"})");
  ASSERT_EQ(answer["ok"], true) << answer;
  EXPECT_EQ(answer["date"], "2027-01-05");
  EXPECT_EQ(answer["time"], "20:30:00");
  // The riddle's number for this date is kept rather than written out, so the test depends only on
  // it rising by one per local day.
  const int32_t fifth = answer["daily"].get<int32_t>();
  EXPECT_EQ(Ask(R"({"cmd":"state"})")["daily"]["number"], fifth);
  // The same moment in Jakarta is the 6th, 03:30.
  answer = Ask(R"({"cmd":"clock","tz":"+07:00"})");
  EXPECT_EQ(answer["date"], "2027-01-06");
  EXPECT_EQ(answer["time"], "03:30:00");
  EXPECT_EQ(answer["daily"], fifth + 1);
  // At 03:30, 12,600 seconds of the day have passed, so 86,400 - 12,600 = 73,800 are left until
  // local midnight.
  EXPECT_EQ(Ask(R"({"cmd":"state"})")["daily"]["secondsLeft"], 86400 - (3 * 3600 + 30 * 60));
  // A date alone is midday, local to the zone in force.
  answer = Ask(R"({"cmd":"clock","date":"2027-03-01"})");
  EXPECT_EQ(answer["time"], "12:00:00");
  EXPECT_EQ(answer["tz"], "+07:00");
  EXPECT_EQ(answer["fixed"], true);
  // Going back to the device's clock ends the fixed time.
  EXPECT_EQ(Ask(R"({"cmd":"clock","device":true})")["fixed"], false);
  // In order: a day that does not exist, a date that is not text, a time without a date, an hour
  // past 23, a zone without its sign, and `device` with a value other than true.
  for (const char* bad : {R"({"cmd":"clock","date":"2027-02-30"})",
                          R"({"cmd":"clock","date":20270105})", R"({"cmd":"clock","time":"10:00"})",
                          R"({"cmd":"clock","date":"2027-01-05","time":"24:00"})",
                          R"({"cmd":"clock","tz":"07:00"})", R"({"cmd":"clock","device":false})"}) {
    answer = Ask(bad);
    EXPECT_EQ(answer["ok"], false) << bad;
    EXPECT_TRUE(answer["error"].is_string()) << bad;
  }
}

TEST(CommandLineLink, OneLinkIsTakenAsAnArgumentAndASecondIsRefused) {
  std::string error;
  // The link stands among the options without a name of its own and is recognised by its form.
  auto options = ParseCommandLine({"--seed", "3", "https://main.dorimba.id/?tebakan=3-17"}, &error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_EQ(options->link, "https://main.dorimba.id/?tebakan=3-17");
  // Both are short links with only the query part, and the message shows that they were counted as
  // links, not refused as unknown words.
  EXPECT_FALSE(ParseCommandLine({"?harian=1", "?harian=2"}, &error).has_value());
  EXPECT_NE(error.find("only one link"), std::string::npos) << error;
  EXPECT_FALSE(ParseCommandLine({"-x"}, &error).has_value());
}

TEST(AutomationProcess, TheDesktopOpensTheRiddleOfALinkGivenAsAnArgument) {
  const auto saveDir =
      std::filesystem::temp_directory_path() / ("dorimba-link-" + std::to_string(::getpid()));
  std::filesystem::remove_all(saveDir);
  std::filesystem::create_directories(saveDir);
  std::ofstream(saveDir / "offline.json") << "{\"network.forceOffline\": true}";
  // The link is in single quotes because the shell would otherwise treat its question mark as a
  // pattern. The 400 frames give the program time to start and open the riddle before its state is
  // asked for.
  const std::string output =
      RunDriverProcess(saveDir, "{\"cmd\":\"frames\",\"n\":400}\n{\"cmd\":\"state\"}\n",
                       "--config '" + (saveDir / "offline.json").string() +
                           "' 'https://main.dorimba.id/?tebakan=2-3'");
  std::istringstream lines(output);
  std::vector<json> answers;
  for (std::string line; std::getline(lines, line);) answers.push_back(json::parse(line));
  ASSERT_EQ(answers.size(), 2u) << output;
  // The mode shows that the link was followed, and the label that its numbers 2 and 3 chose the
  // riddle.
  EXPECT_EQ(answers[1]["mode"], "LINKED") << output;
  EXPECT_EQ(answers[1]["puzzle"]["stageLabel"], "TEBAKAN 2-3");
  std::filesystem::remove_all(saveDir);
}
