/*
 * Turns the argument list into an options structure in one left-to-right pass, stopping at the
 * first argument it cannot accept. Options with a value consume the following argument as well,
 * and one bare argument may name a link. On failure the result is nullopt and the error text is
 * set, so the caller must pass a valid error pointer; on success that text is left untouched. The
 * usage text is a separate literal, to be kept in step with the parser by hand.
 */
#include "app/CommandLine.h"

#include <charconv>

std::optional<CommandLineOptions> ParseCommandLine(const std::vector<std::string>& arguments,
                                                   std::string* error) {
  CommandLineOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Captures i by reference and advances it, so the loop does not read the value again as an
    // option. For "--seed 7" at i = 0 it returns "7" and leaves i at 1, and the loop goes on at 2.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) {
        *error = argument + " needs a value";
        return std::nullopt;
      }
      return arguments[++i];
    };
    if (argument == "--automation") {
      options.automation = true;
    } else if (argument == "--dev") {
      options.development = true;
    } else if (argument == "--fps") {
      options.showFps = true;
    } else if (argument == "--list-settings") {
      options.listSettings = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--save-dir") {
      auto dir = value();
      if (!dir) return std::nullopt;
      // An empty name would put the save in the current folder while claiming none.
      if (dir->empty()) {
        *error = "--save-dir needs a folder name, not an empty text";
        return std::nullopt;
      }
      options.saveDir = *dir;
    } else if (argument == "--config") {
      auto file = value();
      if (!file) return std::nullopt;
      // Repeats add up in the order given, whereas a repeated --save-dir, --data-dir or --seed
      // replaces the earlier value.
      options.configFiles.emplace_back(*file);
    } else if (argument == "--data-dir") {
      auto dir = value();
      if (!dir) return std::nullopt;
      options.dataDir = *dir;
    } else if (argument == "--seed") {
      auto text = value();
      if (!text) return std::nullopt;
      uint64_t seed = 0;
      // Parsing must succeed and also reach the end of the text: "12x" stops at the x and is
      // refused, as are an empty text, "-1" and a number too big for 64 bits.
      auto [end, failure] = std::from_chars(text->data(), text->data() + text->size(), seed);
      if (failure != std::errc{} || end != text->data() + text->size()) {
        *error = "--seed needs a whole number, not '" + *text + "'";
        return std::nullopt;
      }
      options.seed = seed;
    } else if (!argument.empty() && argument[0] != '-' && !options.link) {
      // Holds the first bare argument only; a second one, or an empty argument, falls through to
      // the error branch.
      options.link = argument;
    } else {
      *error = options.link && argument[0] != '-'
                   ? "only one link can be opened, not also '" + argument + "'"
                   : "unknown option '" + argument + "'";
      return std::nullopt;
    }
  }
  return options;
}

const char* UsageText() {
  return "usage: dorimba [--automation] [--save-dir DIR] [--config FILE] [--seed N] [--dev]\n"
         "               [--fps] [--data-dir DIR] [--list-settings] [--version] [LINK]\n"
         "  --automation     run headless, reading JSON commands on stdin (docs/automation.md)\n"
         "  --save-dir DIR   keep saved progress, logs and downloads in DIR\n"
         "  --config FILE    overlay settings from FILE on data/config.json\n"
         "  --seed N         make the random choices of the run reproducible\n"
         "  --dev            development build: extra log lines, ad test device\n"
         "  --fps            show the frame-rate counter\n"
         "  --data-dir DIR   read built-in resources from DIR\n"
         "  --list-settings  print every setting with its default and meaning\n"
         "  --version        print the name and version and exit\n"
         "  LINK             a shared riddle's link (...?tebakan=3-17, ...?harian=123) to open\n";
}
