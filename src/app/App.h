#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/CommandLine.h"

namespace platform {
class Engine;
class HeadlessRunner;
}  // namespace platform

// One run of the game: sets up the save folder, log, configuration, settings store and random
// source from the command line, registers the engine scenes and runs the frame loop.
class App {
 public:
  explicit App(CommandLineOptions options);
  ~App();

  // Prepares everything the scenes need; false with `error` set when the run cannot start.
  bool Initialise(std::string* error);
  // The headless game driven by JSON-lines commands (docs/automation.md).
  int RunAutomation(std::istream& input, std::ostream& output);
  // The windowed game; fails with one clear line when there is no display.
  int RunWindowed();

  platform::Engine& Engine() { return *_engine; }
  const std::filesystem::path& SaveDir() const { return _saveDir; }
  // What the player must be told once at the start (the save folder cannot be written, so
  // progress is not being saved); empty when all is well.
  const std::string& PlayerNotice() const { return _notice; }

 private:
  CommandLineOptions _options;
  std::filesystem::path _saveDir;
  std::string _notice;
  std::unique_ptr<platform::Engine> _engine;
  std::unique_ptr<platform::HeadlessRunner> _runner;
};

// Engine scenes in build order: the permission screen, the loading screen, the game scene.
void RegisterScenes(platform::Engine& engine);
// The game scene, assembled from the builders of the subsystems.
void BuildGameScene(platform::Engine& engine);

// The save folder: $XDG_DATA_HOME/dorimba, else ~/.local/share/dorimba; empty when neither
// variable is set (progress is then kept in memory).
std::filesystem::path DefaultSaveDir();
// SIGINT and SIGTERM ask the frame loop to commit the store and end.
void InstallTerminationHandlers();
bool TerminationRequested();
