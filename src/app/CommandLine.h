#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the command line asks of a run.
struct CommandLineOptions {
  bool automation{false};
  bool development{false};
  bool showFps{false};
  bool listSettings{false};
  bool help{false};
  bool version{false};
  std::optional<std::filesystem::path> saveDir;
  std::vector<std::filesystem::path> configFiles;
  std::optional<std::filesystem::path> dataDir;
  std::optional<uint64_t> seed;
  // Where the log goes instead of the save folder (the page keeps it out of the folder it copies
  // to the browser's storage after every solve). Not a command-line option.
  std::optional<std::filesystem::path> logFile;
  // A riddle link to open once the game screen starts (the page's ?tebakan= or ?harian=).
  std::optional<std::string> link;
};

// Parses argv; returns nullopt with `error` set for an unknown option or a missing value.
std::optional<CommandLineOptions> ParseCommandLine(const std::vector<std::string>& arguments,
                                                   std::string* error);
const char* UsageText();
