// dorimba-content: the riddle authors' tool. It checks tables the way the game reads them,
// packs a quiz table into the content bundle the loading screen downloads, and serves such a
// folder on this computer for trying a build. Its inbox receives players' riddles and reports,
// shows them to a moderator and publishes the accepted riddles as a new bundle.
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Commands.h"
#include "content/AssetBundleJSONLoader.h"
#include "platform/Config.h"
#include "platform/Resources.h"
#include "platform/Version.h"

namespace {

// Turns one command line into a single call of RunLint, RunBundle, RunServe or RunInbox and passes
// its result back as the exit status. Parse only sorts the arguments, LoadSettings then fills the
// process-wide data folder and configuration, and main copies both into the options of the chosen
// command. That order matters, because the loading screen settings are read from the
// configuration. Mistakes in the command line or the settings go through Fail, which prints the
// reason and the usage text to stderr.
constexpr const char* kUsage =
    "usage:\n"
    "  dorimba-content lint FILE [--table quiz|chapter] [--chapters FILE]\n"
    "      checks a quiz or chapter table strictly and for playability; prints each fault as\n"
    "      FILE:LINE: riddle: problem, and exits with 1 when there is one; authors' warnings\n"
    "      (an answer word in its own question, a sender other than ADMIN in the game's own\n"
    "      table) print as FILE:LINE: warning: ... and leave the exit status alone\n"
    "  dorimba-content bundle QUIZ.json -o DIR [--chapters FILE] [--asset-name NAME]\n"
    "                 [--bundle-name quiz.zip] [--version-name version.txt] [--daily LIST.json]\n"
    "      checks the quiz table, then writes DIR/quiz.zip (the table under the asset name)\n"
    "      and DIR/version.txt (\"CRC: \" and a version taken from the content); --daily packs\n"
    "      the bundle's own daily riddles (an array of {\"ChapterId\", \"Id\"}, day 1 first) as\n"
    "      DailyList.json once every entry names a riddle of the quiz, each at most once\n"
    "  dorimba-content --version\n"
    "      prints the tool's name and version\n"
    "  dorimba-content serve DIR [--port 8080]\n"
    "      serves DIR on http://127.0.0.1:PORT/ until Ctrl+C (--port 0 picks a free port)\n"
    "  dorimba-content inbox DIR [--port 8090]\n"
    "      receives players' riddles (POST /kirim) and reports (POST /lapor) into DIR/inbox.sqlite,\n"
    "      serves the moderation page /moderasi (token from DORIMBA_MODERATOR_TOKEN or the setting\n"
    "      inbox.moderatorToken) and publishes accepted riddles into DIR/site for serve\n"
    "options of every command:\n"
    "  --data-dir DIR   the game's data folder (built-in chapter table, data/config.json)\n"
    "  --config FILE    settings laid over data/config.json (content.assetName, content.maxBytes)\n";

// An empty optional means the option was not given, which lets main leave the default in the
// command's own options untouched.
struct CommandLine {
  std::string command;
  std::vector<std::string> positional;
  std::optional<std::string> output, chapters, table, assetName, bundleName, versionName, port,
      dataDir, daily;
  std::vector<std::string> configFiles;
};

// Knows nothing of which option belongs to which command: any known option is accepted with any
// command. On failure it fills error and returns nullopt.
std::optional<CommandLine> Parse(int argc, char** argv, std::string* error) {
  CommandLine line;
  if (argc < 2) {
    *error = "no command given";
    return std::nullopt;
  }
  line.command = argv[1];
  // Starts after the program name and the command, so the command must come first: "--port 80
  // serve" makes "--port" the command and leaves "80" and "serve" as positionals.
  for (int index = 2; index < argc; ++index) {
    const std::string argument = argv[index];
    // Maps each option to the field it fills. Two spellings may share a field, and a repeated
    // option overwrites the earlier value.
    const std::pair<std::string_view, std::optional<std::string>*> valued[] = {
        {"-o", &line.output},
        {"--output", &line.output},
        {"--chapters", &line.chapters},
        {"--table", &line.table},
        {"--asset-name", &line.assetName},
        {"--bundle-name", &line.bundleName},
        {"--version-name", &line.versionName},
        {"--port", &line.port},
        {"--data-dir", &line.dataDir},
        {"--daily", &line.daily}};
    std::optional<std::string>* slot = nullptr;
    for (const auto& [name, target] : valued) {
      if (argument == name) slot = target;
    }
    // --config is kept out of the table because it may be repeated and its values are collected;
    // slot stays null for it.
    if (slot != nullptr || argument == "--config") {
      if (index + 1 >= argc) {
        *error = argument + " needs a value";
        return std::nullopt;
      }
      // The increment steps over the value, so the loop does not read it again as an option or a
      // positional. The value is taken as it stands, even with a leading dash.
      if (slot != nullptr) {
        *slot = argv[++index];
      } else {
        line.configFiles.emplace_back(argv[++index]);
      }
    } else if (argument.starts_with("-") && argument != "-") {
      *error = "unknown option " + argument;
      return std::nullopt;
    } else {
      // A lone "-" also lands here, as it is not treated as an option.
      line.positional.push_back(argument);
    }
  }
  return line;
}

bool LoadSettings(const CommandLine& line, std::string* error) {
  // Must come before DataDir() is asked for below, or the built-in settings would be sought in the
  // default folder.
  if (line.dataDir) platform::Resources::SetDataDir(*line.dataDir);
  std::string why;
  const auto builtIn = platform::Resources::DataDir() / "config.json";
  std::error_code code;
  // A missing built-in file is no error, but one that exists and cannot be loaded is. The
  // error_code overload keeps exists() from throwing.
  if (std::filesystem::exists(builtIn, code) && !platform::Config::LoadFile(builtIn, &why)) {
    *error = "configuration not loaded: " + why;
    return false;
  }
  // Loaded after the built-in file and in the order given; the first failure ends the run.
  for (const std::string& file : line.configFiles) {
    if (!platform::Config::LoadFile(file, &why)) {
      *error = "configuration not loaded: " + why;
      return false;
    }
  }
  return true;
}

int Fail(const std::string& message) {
  std::cerr << "dorimba-content: " << message << "\n" << kUsage;
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const std::optional<CommandLine> line = Parse(argc, argv, &error);
  if (!line) return Fail(error);
  // Answered before the settings are loaded, so help and version work even with a broken
  // configuration.
  if (line->command == "help" || line->command == "--help" || line->command == "-h") {
    std::cout << kUsage;
    return kExitClean;
  }
  if (line->command == "--version" || line->command == "version") {
    std::cout << "dorimba-content " << platform::VersionText() << "\n";
    return kExitClean;
  }
  if (!LoadSettings(*line, &error)) return Fail(error);
  const LoadingScreenSettings settings = ConfiguredLoadingScreenSettings();

  // Filled before the command is looked at, because lint and bundle share these options. A bad
  // --table is therefore refused for every command.
  LintOptions lint;
  lint.maxBytes = settings.maxBytes;
  if (line->chapters) lint.chapters = *line->chapters;
  if (line->table) {
    if (*line->table != "quiz" && *line->table != "chapter") {
      return Fail("--table takes quiz or chapter, not " + *line->table);
    }
    lint.kind = *line->table == "quiz" ? TableKind::Quiz : TableKind::Chapter;
  }

  if (line->command == "lint") {
    if (line->positional.size() != 1) return Fail("lint takes one file");
    lint.file = line->positional[0];
    return RunLint(lint, std::cout, std::cerr);
  }
  if (line->command == "bundle") {
    if (line->positional.size() != 1) return Fail("bundle takes one quiz file");
    if (!line->output) return Fail("bundle needs -o DIR");
    if (lint.kind == TableKind::Chapter) return Fail("only a quiz table is bundled");
    BundleOptions bundle;
    bundle.lint = lint;
    // The copied lint options have no file yet; only the lint branch sets one.
    bundle.lint.file = line->positional[0];
    bundle.outputFolder = *line->output;
    // Without --asset-name the table gets the name in the loading screen's own settings.
    bundle.assetName = line->assetName.value_or(settings.assetName);
    if (line->bundleName) bundle.bundleFileName = *line->bundleName;
    if (line->versionName) bundle.versionFileName = *line->versionName;
    if (line->daily) bundle.dailyList = std::filesystem::path(*line->daily);
    return RunBundle(bundle, std::cout, std::cerr);
  }
  if (line->command == "serve") {
    if (line->positional.size() != 1) return Fail("serve takes one folder");
    ServeOptions serve;
    serve.folder = line->positional[0];
    if (line->port) {
      const std::string& text = *line->port;
      // Both checks below are needed: "80x" parses as 80 without an error but stops at the "x",
      // while an empty text or a number too large for the port's type sets the status.
      const auto [end, status] =
          std::from_chars(text.data(), text.data() + text.size(), serve.port);
      if (status != std::errc() || end != text.data() + text.size())
        return Fail("--port takes a number, not " + text);
    }
    return RunServe(serve, std::cout, std::cerr);
  }
  if (line->command == "inbox") {
    if (line->positional.size() != 1) return Fail("inbox takes one folder");
    InboxOptions inbox;
    inbox.folder = line->positional[0];
    if (line->port) {
      const std::string& text = *line->port;
      const auto [end, status] =
          std::from_chars(text.data(), text.data() + text.size(), inbox.port);
      if (status != std::errc() || end != text.data() + text.size())
        return Fail("--port takes a number, not " + text);
    }
    return RunInbox(inbox, std::cout, std::cerr);
  }
  // Reached only after the settings have loaded, so a configuration error is reported ahead of an
  // unknown command.
  return Fail("unknown command " + line->command);
}
