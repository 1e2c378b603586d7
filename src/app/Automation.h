#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {
class Engine;
class HeadlessRunner;
}  // namespace platform

// One command line of the driver, read strictly: a JSON object with a string "cmd".
struct AutomationCommand {
  std::string name;
  nlohmann::json arguments;
};
// Parses one input line; nullopt with `error` set for a line that is not such an object.
std::optional<AutomationCommand> ParseAutomationCommand(std::string_view line, std::string* error);

// Why `set` may not write this value under this key in a page anyone can script (a key the game
// does not use, or a value outside what play can reach); empty when it may.
std::string PageSetRefusal(std::string_view key, int64_t value);

// Plays the headless game from JSON-lines commands: one answer line per command line.
class AutomationDriver {
 public:
  AutomationDriver(platform::Engine& engine, platform::HeadlessRunner& runner);
  // For a game whose frames run in real time (the web page): "frames" and "wait" answer with
  // an error, "key" answers without stepping a frame, "screenshot" answers with the PNG as a
  // data URL instead of writing a file, and "set" takes only the game's keys with values in
  // their range (PageSetRefusal).
  explicit AutomationDriver(platform::Engine& engine);
  // Reads commands until end of input, `quit`, or `stop()`; returns the exit code.
  int Run(std::istream& input, std::ostream& output, const std::function<bool()>& stop);
  // Runs one command line and returns its answer (without the line end).
  std::string Handle(std::string_view line);
  bool QuitRequested() const { return _quit; }

  // The game state the driver reports for "state".
  static nlohmann::json DescribeState(const platform::Engine& engine);
  // Every object of the tree, for "tree".
  static nlohmann::json DescribeTree(const platform::Engine& engine);

 private:
  nlohmann::json Execute(const AutomationCommand& command);
  nlohmann::json Tap(const nlohmann::json& arguments);
  nlohmann::json Key(const nlohmann::json& arguments);
  nlohmann::json Text(const nlohmann::json& arguments);
  nlohmann::json Frames(uint64_t count);
  nlohmann::json Screenshot(const nlohmann::json& arguments);
  nlohmann::json Clock(const nlohmann::json& arguments);

  platform::Engine& _engine;
  platform::HeadlessRunner* _runner{nullptr};  // null while frames run in real time
  bool _quit{false};
};
