/*
 * Drives the game from outside: each non-blank input line holds one JSON command and gets one line
 * of JSON back. Run reads the lines, Handle parses one and turns errors and exceptions into
 * answers, and Execute picks the action by the command's name. Answers made here carry "ok", with
 * "error" when it is false. With a runner, game time moves only as commands ask for frames;
 * without one the game runs in real time, so frame commands are refused, stored keys are
 * restricted and screenshots travel inside the answer.
 */
#include "app/Automation.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include "app/AutomationHttp.h"
#include "core/CalendarDate.h"
#include "core/DailyRiddle.h"
#include "core/GameController.h"
#include "core/PlayerSettings.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/FocusNavigator.h"
#include "platform/Input.h"
#include "platform/Inspector.h"
#include "platform/KeyRouter.h"
#include "platform/SaveFolder.h"
#include "platform/SettingsStore.h"
#include "platform/Widgets.h"
#include "platform/headless/HeadlessRunner.h"
#if DORIMBA_HAVE_SDL
#include "platform/sdl/SdlOffscreen.h"
#endif

using nlohmann::json;

namespace {
json Failure(std::string message) { return {{"ok", false}, {"error", std::move(message)}}; }

// The first match wins, so an object with both a button and an image is reported as a button.
// Changing the order changes what scripts see.
std::string_view KindOf(const platform::GameObject& object) {
  if (object.GetComponent<platform::Button>()) return "button";
  if (object.GetComponent<platform::InputField>()) return "input";
  if (object.GetComponent<platform::Label>()) return "label";
  if (object.GetComponent<platform::Image>()) return "image";
  return "object";
}

// Canvas pixels to two decimals: enough for layout checks, and short lines.
double Hundredths(float value) { return std::round(static_cast<double>(value) * 100.0) / 100.0; }

// 60 frames x 60 seconds x 60 minutes = 216000. The error text of "frames" repeats this number as
// a literal, so change both together.
constexpr uint64_t kMaxFramesPerCommand = 60ull * 60 * 60;  // an hour of game time
}  // namespace

std::optional<AutomationCommand> ParseAutomationCommand(std::string_view line, std::string* error) {
  // The last argument turns exceptions off: malformed text comes back as a discarded value, which
  // the next test catches.
  json parsed = json::parse(line, nullptr, false);
  if (parsed.is_discarded()) {
    *error = "not a JSON line";
    return std::nullopt;
  }
  if (!parsed.is_object()) {
    *error = "a command is a JSON object";
    return std::nullopt;
  }
  auto name = parsed.find("cmd");
  if (name == parsed.end() || !name->is_string()) {
    *error = "a command needs a string \"cmd\"";
    return std::nullopt;
  }
  // Members in a braced list are initialised from left to right, so the name is copied out before
  // the object it lives in is moved away. The arguments keep the whole object, "cmd" included.
  return AutomationCommand{name->get<std::string>(), std::move(parsed)};
}

namespace {
// The keys a page's script may prepare, with the values play can give them.
struct KnownKey {
  std::string_view name;
  bool prefix;  // followed by the numbers of a riddle, chapter or stage
  int64_t least;
  int64_t most;
};
constexpr int64_t kMostCount = 1'000'000;
constexpr int64_t kMostCurrency = 99'999;
// Both limits are inclusive. An entry marked as a prefix matches only with a number after it; the
// others must match the whole key.
constexpr KnownKey kKnownKeys[] = {
    {"save_hint", false, 0, kMostCurrency},
    {"save_point", false, 0, kMostCurrency},
    {"PuzzlePlayed", false, 0, kMostCount},
    {"PuzzleFinished", false, 0, kMostCount},
    {"PuzzleTutorialPlayed", false, 0, 1},
    {"PuzzleSequenceSeed", false, INT32_MIN, INT32_MAX},
    {"PuzzleSequenceSize", false, 0, kMostCount},
    {"first", false, 0, 1},
    {"Audio", false, 0, 1},
    {"TextSize", false, 0, 1},
    {"Motion", false, 0, 1},
    {"InstallPromptDone", false, 0, 2},
    {"InstallHintShown", false, 0, 1},
    {"PuzzleAlreadyPlayed", true, 0, 1},
    {"save_PuzzleComplete_ch_", true, 0, 1},
    {"save_PuzzleUnlocked_ch_", true, 0, 1},
    {"save_chapter_unlock", true, 0, 1},
    {"save_chapterComplete_", true, 0, kMostCount},
    {"save_puzzlePlayed_", true, 0, kMostCount},
};

// Tests which characters occur, and that the first is a digit, not their full order: "3_pz_12"
// passes, while "_pz_12" and an empty rest fail.
bool NumbersOnly(std::string_view rest) {
  // Digits, with the "_pz_" between a chapter and a riddle number.
  if (rest.empty() || rest.size() > 24) return false;
  for (const char c : rest) {
    if ((c < '0' || c > '9') && c != '_' && c != 'p' && c != 'z') return false;
  }
  return rest.front() >= '0' && rest.front() <= '9';
}
}  // namespace

// An empty result means the key and value are accepted; otherwise the text is the error to send
// back. For example, "TextSize" with 2 gives "set: TextSize takes 0 to 1". Execute asks this only
// when there is no runner.
std::string PageSetRefusal(std::string_view key, int64_t value) {
  for (const KnownKey& known : kKnownKeys) {
    // The key must be strictly longer than a prefix, so "save_chapter_unlock" alone is refused
    // while "save_chapter_unlock3" goes on to the range test.
    const bool matches = known.prefix ? key.size() > known.name.size() &&
                                            key.substr(0, known.name.size()) == known.name &&
                                            NumbersOnly(key.substr(known.name.size()))
                                      : key == known.name;
    if (!matches) continue;
    if (value < known.least || value > known.most) {
      return "set: " + std::string(key) + " takes " + std::to_string(known.least) + " to " +
             std::to_string(known.most);
    }
    return {};
  }
  // Only the first 64 bytes of an unknown key are echoed, which keeps the answer short however
  // long the key was.
  return "set: the game keeps no \"" + std::string(key.substr(0, 64)) + "\"";
}

AutomationDriver::AutomationDriver(platform::Engine& engine, platform::HeadlessRunner& runner)
    : _engine(engine), _runner(&runner) {}

// For a game whose frames are run elsewhere in real time. The methods test for a missing runner
// before they step frames.
AutomationDriver::AutomationDriver(platform::Engine& engine) : _engine(engine) {}

// Ends on a quit command, the engine's own quit request, the stop callback or the end of input,
// and returns 0 in each case. An empty stop function is allowed.
int AutomationDriver::Run(std::istream& input, std::ostream& output,
                          const std::function<bool()>& stop) {
  std::string line;
  const bool fromStdin = &input == &std::cin;
  while (!_quit && !_engine.QuitRequested()) {
    if (stop && stop()) break;
    if (fromStdin) {
      // Wake up now and then so a termination signal is noticed while no command arrives.
      pollfd descriptor{STDIN_FILENO, POLLIN, 0};
      const int ready = ::poll(&descriptor, 1, 200);
      if (ready == 0) continue;
    }
    if (!std::getline(input, line)) break;
    // Blank lines get no answer, so a script must not wait for one after sending them.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    output << Handle(line) << '\n';
    // A script on the other end of a pipe waits for this answer before it sends more; left in the
    // buffer, the line would stall both sides.
    output.flush();
  }
  return 0;
}

std::string AutomationDriver::Handle(std::string_view line) {
  std::string error;
  auto command = ParseAutomationCommand(line, &error);
  json answer;
  if (!command) {
    answer = Failure(error);
  } else {
    // A standard exception thrown by a command becomes its answer, so one failing command does not
    // end the session.
    try {
      answer = Execute(*command);
    } catch (const std::exception& failure) {
      answer = Failure(std::string("command failed: ") + failure.what());
    }
  }
  // An indent of -1 keeps the answer on one line, as the line protocol needs. Text that is not
  // valid UTF-8 gets replacement characters; the default handler would throw here, outside the try
  // block.
  return answer.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A run that falls short is a failure only when the runner was asked to stop; the answer then
// still carries the frame reached. Otherwise the answer reports the engine's current frame and
// time.
json AutomationDriver::Frames(uint64_t count) {
  if (_runner == nullptr) {
    return Failure("frames run in real time here: poll \"state\" until what you wait for shows");
  }
  const uint64_t run = _runner->RunFrames(count);
  if (run < count && _runner->StopRequested()) {
    json answer = Failure("stopped by a termination signal after " + std::to_string(run) + " of " +
                          std::to_string(count) + " frames");
    answer["frame"] = _engine.FrameCount();
    return answer;
  }
  return {{"ok", true}, {"frame", _engine.FrameCount()}, {"time", _engine.Time()}};
}

json AutomationDriver::Execute(const AutomationCommand& command) {
  const json& arguments = command.arguments;
  const std::string& name = command.name;
  if (name == "frames") {
    auto n = arguments.find("n");
    // The JSON library stores whole numbers from 0 up as unsigned and negative ones as signed, so
    // both forms are tested: 216001 fails the unsigned test, -1 the signed one. A value written
    // 5.0 is a float and is refused as well.
    if (n == arguments.end() || !n->is_number_integer() ||
        (n->is_number_unsigned() && n->get<uint64_t>() > kMaxFramesPerCommand) ||
        n->get<int64_t>() < 0 || static_cast<uint64_t>(n->get<int64_t>()) > kMaxFramesPerCommand) {
      return Failure("frames needs \"n\": a whole number from 0 to 216000");
    }
    return Frames(n->get<uint64_t>());
  }
  if (name == "wait") {
    auto seconds = arguments.find("seconds");
    if (seconds == arguments.end() || !seconds->is_number() ||
        !std::isfinite(seconds->get<double>()) || seconds->get<double>() < 0 ||
        seconds->get<double>() > 3600.0) {
      return Failure("wait needs \"seconds\": a number from 0 to 3600");
    }
    // Rounds up, so the wait is never shorter than asked by more than a sliver of a frame. The
    // small subtraction absorbs division error: 6.0000000001 frames become 6, not 7. Zero seconds
    // give zero frames.
    const double frames =
        std::ceil(seconds->get<double>() / platform::HeadlessRunner::kFrameSeconds - 1e-6);
    return Frames(static_cast<uint64_t>(frames));
  }
  if (name == "state") {
    json state = DescribeState(_engine);
    state["ok"] = true;
    return state;
  }
  if (name == "tree") return {{"ok", true}, {"objects", DescribeTree(_engine)}};
  if (name == "tap") return Tap(arguments);
  if (name == "key") return Key(arguments);
  if (name == "text") return Text(arguments);
  if (name == "get") {
    auto key = arguments.find("key");
    if (key == arguments.end() || !key->is_string()) return Failure("get needs a string \"key\"");
    const std::string text = key->get<std::string>();
    // A missing key also reads as 0 below, so "exists" is what tells it from a stored 0.
    const bool exists = platform::Settings().HasKey(text);
    return {{"ok", true}, {"exists", exists}, {"value", platform::Settings().GetInt(text, 0)}};
  }
  if (name == "set") {
    auto key = arguments.find("key");
    auto value = arguments.find("value");
    if (key == arguments.end() || !key->is_string()) return Failure("set needs a string \"key\"");
    // The range is checked on the wide value before the cast to 32 bits further down; a larger
    // number would otherwise be stored as a different one.
    if (value == arguments.end() || !value->is_number_integer() ||
        (value->is_number_unsigned() && value->get<uint64_t>() > INT32_MAX) ||
        value->get<int64_t>() < INT32_MIN || value->get<int64_t>() > INT32_MAX) {
      return Failure("set needs \"value\": a 32-bit whole number");
    }
    // With a runner, a test may store any key the settings accept; in real time only the listed
    // keys and their ranges get through.
    if (_runner == nullptr) {
      const std::string refusal =
          PageSetRefusal(key->get_ref<const std::string&>(), value->get<int64_t>());
      if (!refusal.empty()) return Failure(refusal);
    }
    if (!platform::Settings().SetInt(key->get<std::string>(),
                                     static_cast<int32_t>(value->get<int64_t>()))) {
      return Failure("the store refused the key (" +
                     std::to_string(key->get_ref<const std::string&>().size()) +
                     " bytes; keys hold at most 65536)");
    }
    // Flushed before the answer goes out, so a script that reads "ok" need not send a further
    // command to have the value written.
    platform::Settings().Flush();
    return {{"ok", true}};
  }
  if (name == "clock") return Clock(arguments);
  if (name == "screenshot") return Screenshot(arguments);
  // An empty result means the name is not an HTTP command, and the search goes on. A name handled
  // there never reaches the tests below.
  if (auto answer = ExecuteHttpCommand(name, arguments)) return *answer;
  if (name == "quit") {
    // Only marks the end: Run still writes this answer, then leaves its loop at the next check.
    _quit = true;
    platform::Settings().Flush();
    return {{"ok", true}};
  }
  return Failure("unknown command '" + name + "'");
}

// Presses a button only if it is visible, interactable and uncovered, and otherwise says which
// condition failed. When both "id" and "action" are given, "id" decides and the action is not
// looked at.
json AutomationDriver::Tap(const json& arguments) {
  platform::Button* target = nullptr;
  if (auto id = arguments.find("id"); id != arguments.end()) {
    if (!id->is_string()) return Failure("tap needs a string \"id\"");
    auto* object = _engine.FindById(id->get<std::string>());
    if (object == nullptr) return Failure("no object with id '" + id->get<std::string>() + "'");
    target = object->GetComponent<platform::Button>();
    if (target == nullptr) return Failure("'" + id->get<std::string>() + "' is not a button");
  } else if (auto action = arguments.find("action"); action != arguments.end()) {
    if (!action->is_string()) return Failure("tap needs a string \"action\"");
    const std::string wanted = action->get<std::string>();
    const auto matches = platform::VisibleButtonsFor(_engine, wanted);
    if (matches.empty()) return Failure("no visible button bound to '" + wanted + "'");
    // Two buttons with one action are refused rather than picking the first, since the script
    // could not tell which was pressed; it can name one by id.
    if (matches.size() > 1)
      return Failure("more than one visible button is bound to '" + wanted + "'");
    target = matches.front();
  } else {
    return Failure("tap needs \"id\" or \"action\"");
  }
  // Needed for the id path above, which has not looked at visibility yet.
  if (!target->gameObject()->ActiveInHierarchy()) {
    return Failure("'" + target->gameObject()->Id() + "' is not visible");
  }
  if (!target->interactable || !target->Enabled()) {
    return Failure("'" + target->gameObject()->Id() + "' is not interactable");
  }
  if (const auto* cover = _engine.CoveringBlocker(*target->gameObject())) {
    return Failure("'" + target->gameObject()->Id() + "' is covered by '" + cover->Id() + "'");
  }
  target->Press();
  return {{"ok", true}, {"id", target->gameObject()->Id()}};
}

json AutomationDriver::Key(const json& arguments) {
  auto name = arguments.find("key");
  if (name == arguments.end() || !name->is_string()) return Failure("key needs a string \"key\"");
  const auto key = platform::Input::KeyFromName(name->get<std::string>());
  if (key == platform::Key::Unknown) {
    return Failure(
        "unknown key '" + name->get<std::string>() +
        "' (A-Z, Backspace, Escape, Return, Space, Tab, Shift+Tab, Left, Right, Up, Down)");
  }
  // As on the desktop: the key goes down in the next frame, and the button the screen bound it
  // to (a letter's on-screen key, say) is pressed now.
  const bool pressed = _engine.Keys().KeyDown(key);
  // In real time the page's next frame takes the key.
  json answer =
      _runner != nullptr ? Frames(1) : json{{"ok", true}, {"frame", _engine.FrameCount()}};
  // Added to whatever answer came back, so a frame stopped by a signal still reports whether a
  // button took the key.
  answer["pressed"] = pressed;
  return answer;
}

namespace {
// Each three bytes become four digits of six bits, and a short last group is padded with "=". The
// two bytes of "Hi" form 0x486900, whose digits 18, 6 and 36 give "SGk=".
std::string Base64(const std::string& bytes) {
  constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Rounds up to whole groups: 4 bytes need 2 groups, so 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t index = 0; index < bytes.size(); index += 3) {
    const std::size_t left = bytes.size() - index;
    // A plain char may be signed; without the cast a byte from 0x80 up would extend its sign over
    // the higher bits of the group.
    uint32_t group = static_cast<uint8_t>(bytes[index]) << 16;
    if (left > 1) group |= static_cast<uint8_t>(bytes[index + 1]) << 8;
    if (left > 2) group |= static_cast<uint8_t>(bytes[index + 2]);
    text.push_back(kDigits[(group >> 18) & 63]);
    text.push_back(kDigits[(group >> 12) & 63]);
    text.push_back(left > 1 ? kDigits[(group >> 6) & 63] : '=');
    text.push_back(left > 2 ? kDigits[group & 63] : '=');
  }
  return text;
}
}  // namespace

json AutomationDriver::Screenshot(const json& arguments) {
#if DORIMBA_HAVE_SDL
  std::string error;
  if (_runner == nullptr) {
    // The page has no file to hand over: the picture travels in the answer.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "dorimba-screenshot.png";
    if (!platform::sdl::SaveScreenshot(_engine, file.string(), &error)) return Failure(error);
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator matter: without them the line would declare
    // a function instead of reading the file.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ignored;
    // A failed removal does not matter to the answer, because the picture is already in memory.
    std::filesystem::remove(file, ignored);
    if (bytes.empty()) return Failure("the screenshot could not be read back");
    return {{"ok", true}, {"dataUrl", "data:image/png;base64," + Base64(bytes)}};
  }
  auto path = arguments.find("path");
  if (path == arguments.end() || !path->is_string() || path->get<std::string>().empty()) {
    return Failure("screenshot needs a string \"path\"");
  }
  const std::string& file = path->get_ref<const std::string&>();
  // Functions taking a C string stop at the first NUL, so the path checked below and the file
  // written could differ.
  if (file.find('\0') != std::string::npos) return Failure("screenshot path holds a NUL character");
  // A picture must never replace the save's own files (its database, its log).
  if (!platform::SaveFolder().empty()) {
    std::error_code problem;
    // Both paths are made absolute and their existing parts resolved through links and "..", so
    // different spellings of one place compare equal. The weak form allows a picture that does not
    // exist yet.
    auto folder = std::filesystem::weakly_canonical(
        std::filesystem::absolute(platform::SaveFolder(), problem), problem);
    // A trailing slash leaves an empty last component, which would keep the comparison below from
    // reaching the folder's end.
    if (folder.filename().empty()) folder = folder.parent_path();
    const auto target =
        std::filesystem::weakly_canonical(std::filesystem::absolute(file, problem), problem);
    // Compares whole path components, so a neighbour such as "dorimba2" does not count as inside
    // "dorimba", as a plain text prefix would.
    const auto [folderEnd, targetAt] =
        std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
    // Reaching the folder's end means the target is the folder itself or lies under it. An empty
    // folder path, as after a failed resolution, would match every target, hence the first test.
    if (!folder.empty() && folderEnd == folder.end()) {
      return Failure("screenshot path " + file +
                     " is inside the save folder; choose another place");
    }
  }
  if (!platform::sdl::SaveScreenshot(_engine, file, &error)) return Failure(error);
  return {{"ok", true}, {"path", file}};
#else
  (void)arguments;
  return Failure("this build has no renderer for screenshots");
#endif
}

json AutomationDriver::Text(const json& arguments) {
  auto id = arguments.find("id");
  auto text = arguments.find("text");
  if (id == arguments.end() || !id->is_string()) return Failure("text needs a string \"id\"");
  if (text == arguments.end() || !text->is_string()) return Failure("text needs a string \"text\"");
  auto* object = _engine.FindById(id->get<std::string>());
  if (object == nullptr) return Failure("no object with id '" + id->get<std::string>() + "'");
  auto* field = object->GetComponent<platform::InputField>();
  if (field == nullptr) return Failure("'" + id->get<std::string>() + "' is not an input field");
  if (!object->ActiveInHierarchy() || !field->interactable) {
    return Failure("'" + id->get<std::string>() + "' is not visible or not editable");
  }
  // Follows a player's edit from start to end: enter the field, change the text, leave it. The
  // text replaces what was there.
  field->Focus();
  field->SetText(text->get<std::string>());
  field->EndEdit();
  return {{"ok", true}};
}

json AutomationDriver::DescribeState(const platform::Engine& engine) {
  json state;
  state["scene"] = engine.ActiveSceneName();
  state["screen"] = std::string(ToString(GameController::_curScene));
  state["mode"] = std::string(ToString(GameController::_curGameMode));
  state["hint"] = GameController::_hint;
  state["point"] = GameController::_point;
  state["score"] = GameController::_score;
  state["chapterSelect"] = GameController::_chapterSelect;
  state["stageSelect"] = GameController::_StageSelect;
  state["puzzleSelectId"] = GameController::_puzzleSelectId;
  state["frame"] = engine.FrameCount();
  // Nothing focused is reported as an empty string, so the entry is present either way.
  const platform::GameObject* focused = engine.Focus().Focused();
  state["focus"] = focused != nullptr ? focused->Id() : std::string();
  state["settings"] = {
      {"sound", PlayerSettings::SoundOn()},
      {"textSize", std::string(PlayerSettings::Name(PlayerSettings::GetTextSize()))},
      {"motion", std::string(PlayerSettings::Name(PlayerSettings::GetMotion()))}};
  platform::Inspector::Fill(state);
  return state;
}

// Hidden objects are listed too, with "visible" false. The rectangle is x, y, width and height in
// canvas pixels.
json AutomationDriver::DescribeTree(const platform::Engine& engine) {
  json objects = json::array();
  engine.ForEachObject([&](platform::GameObject& object) {
    const platform::Rect rect = platform::CanvasRect(object);
    json entry{{"id", object.Id()},
               {"kind", KindOf(object)},
               {"visible", object.ActiveInHierarchy()},
               {"rect",
                {Hundredths(rect.x), Hundredths(rect.y), Hundredths(rect.width),
                 Hundredths(rect.height)}}};
    if (auto* label = object.GetComponent<platform::Label>()) entry["text"] = label->Text();
    // Comes after the label, so an object with both components reports what the field holds.
    if (auto* field = object.GetComponent<platform::InputField>()) entry["text"] = field->Text();
    if (auto* button = object.GetComponent<platform::Button>()) {
      entry["interactable"] = button->interactable && button->Enabled();
      // Left out for hidden objects; a script should read a missing entry as not applicable, not
      // as uncovered.
      if (object.ActiveInHierarchy()) entry["covered"] = engine.CoveringBlocker(object) != nullptr;
      entry["action"] = button->action;
    }
    if (object.Parent() != nullptr) entry["parent"] = object.Parent()->Id();
    objects.push_back(std::move(entry));
  });
  return objects;
}

namespace {
// Gives the seconds since midnight, or nothing for a malformed or impossible time: "07:45" is 7 x
// 3600 + 45 x 60 = 27900. Each part needs two digits, so "7:45" is refused.
std::optional<int32_t> ParseTimeOfDay(const std::string& text) {
  // "HH:MM" or "HH:MM:SS", 24-hour.
  if (text.size() != 5 && text.size() != 8) return std::nullopt;
  int32_t parts[3] = {0, 0, 0};
  // Parts start three characters apart, so 5 characters give two rounds and 8 give three; missing
  // seconds stay 0.
  for (std::size_t part = 0; part * 3 < text.size(); ++part) {
    const std::size_t at = part * 3;
    // A colon is required after each part except the last, which ends the text.
    if (at + 2 > text.size() || (at + 2 < text.size() && text[at + 2] != ':')) return std::nullopt;
    if (!std::isdigit(static_cast<unsigned char>(text[at])) ||
        !std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
      return std::nullopt;
    }
    parts[part] = (text[at] - '0') * 10 + (text[at + 1] - '0');
  }
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

json DescribeClock() {
  const auto now = platform::Clock::Now();
  const ClockReading reading{now.utcSeconds, now.offsetMinutes};
  const int32_t offset = now.offsetMinutes;
  char zone[16];
  // The sign is printed apart from the hours, because an offset of -30 minutes has zero whole
  // hours and would lose it: it becomes "-00:30", and -330 becomes "-05:30".
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                std::abs(offset) % 60);
  const CalendarDate date = LocalDate(reading);
  return {{"ok", true},
          {"fixed", platform::Clock::IsFixed()},
          {"date", FormatCalendarDate(date)},
          {"time", FormatCountdown(SecondsIntoLocalDay(reading))},
          {"tz", zone},
          {"daily", DailyNumber(date)}};
}
}  // namespace

// "device" returns to the device's clock and ignores the other arguments. A date, with optional
// time and zone, fixes the clock at that moment; a zone alone keeps the moment and changes the
// offset; with none of these the clock is only reported. Arguments are checked before the clock is
// set, so a refused command leaves it as it was.
json AutomationDriver::Clock(const json& arguments) {
  if (auto device = arguments.find("device"); device != arguments.end()) {
    if (!device->is_boolean() || !device->get<bool>())
      return Failure("clock \"device\" takes only true");
    platform::Clock::UseDevice();
    return DescribeClock();
  }
  const auto now = platform::Clock::Now();
  // A date given without a zone is read in the offset the clock has now.
  int32_t offset = now.offsetMinutes;
  if (auto tz = arguments.find("tz"); tz != arguments.end()) {
    const auto parsed = tz->is_string() ? ParseUtcOffset(tz->get<std::string>()) : std::nullopt;
    if (!parsed)
      return Failure("clock \"tz\" is an offset from UTC such as \"+07:00\", \"-05:30\" or \"Z\"");
    offset = *parsed;
  }
  auto date = arguments.find("date");
  auto time = arguments.find("time");
  if (date == arguments.end()) {
    if (time != arguments.end()) return Failure("clock \"time\" needs a \"date\"");
    if (arguments.find("tz") == arguments.end()) return DescribeClock();
    // The same moment in another zone: a journey, not a change of the clock.
    platform::Clock::SetFixed({now.utcSeconds, offset});
    return DescribeClock();
  }
  const auto day = date->is_string() ? ParseCalendarDate(date->get<std::string>()) : std::nullopt;
  if (!day) return Failure("clock \"date\" is a real date written YYYY-MM-DD");
  int32_t seconds = 12 * 3600;  // midday: a zone change of a few hours keeps the date
  if (time != arguments.end()) {
    const auto parsed = time->is_string() ? ParseTimeOfDay(time->get<std::string>()) : std::nullopt;
    if (!parsed) return Failure("clock \"time\" is HH:MM or HH:MM:SS");
    seconds = *parsed;
  }
  // The date and time are local to the zone.
  const int64_t local = DaysFromCivil(*day) * 86400 + seconds;
  // Local time minus the offset gives UTC: 06:00 on 2027-01-01 at +07:00 (420 minutes) is 25200
  // seconds less, 23:00 UTC on 2026-12-31.
  platform::Clock::SetFixed({local - static_cast<int64_t>(offset) * 60, offset});
  return DescribeClock();
}
