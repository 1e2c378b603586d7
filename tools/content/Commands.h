#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/PuzzleTebakanClass.h"

// Exit statuses of the tool.
constexpr int kExitClean = 0;
constexpr int kExitFaults = 1;  // the table has faults; nothing was written
constexpr int kExitUsage = 2;   // bad command line, unreadable file, failed write

enum class TableKind { Quiz, Chapter };

struct LintOptions {
  std::filesystem::path file;
  std::optional<TableKind> kind;  // guessed from the first element's keys when unset
  std::optional<std::filesystem::path>
      chapters;             // chapter table for a quiz; the built-in one when unset
  std::size_t maxBytes{0};  // largest text the game accepts
};

// One fault of a table, located the way an author finds it in the file.
struct LintFault {
  std::size_t line{0};  // 1-based
  std::string message;  // names the riddle or chapter (and its element) and the problem
};

struct LintReport {
  TableKind kind{TableKind::Quiz};
  std::size_t records{0};
  std::vector<LintFault> faults;
  // What an author should look at again but the game can play: never a reason to refuse.
  std::vector<LintFault> warnings;
};

// Checks `text` strictly (the reader the game uses) and for playability. `chapterCount` is
// the number of chapters a quiz's riddles may point into.
// `builtIn` says the text is the game's own quiz table (see AuthorWarnings).
LintReport LintText(std::string_view text, TableKind kind, std::size_t chapterCount,
                    std::size_t maxBytes, bool builtIn = false);
// The authors' warnings for a quiz that reads: an answer word printed in its own question,
// and, for the game's built-in table (`builtIn`), a sender other than ADMIN.
std::vector<LintFault> AuthorWarnings(std::string_view text,
                                      const std::vector<PuzzleTebakanClass>& puzzles, bool builtIn);
// Which table the text looks like: a chapter table when its first element has a chapter key
// and no quiz key; a quiz otherwise.
TableKind GuessTableKind(std::string_view text);
// The 1-based line on which each element of the top-level array starts; empty when the text
// is not an array. Expects well-formed JSON.
std::vector<std::size_t> ElementStartLines(std::string_view text);

// Commands: each prints its findings to `out`, its failures to `error`, and returns an exit status.
int RunLint(const LintOptions& options, std::ostream& out, std::ostream& error);

struct BundleOptions {
  LintOptions lint;  // the quiz file and how to check it
  std::filesystem::path outputFolder;
  std::string assetName;
  std::string bundleFileName{"quiz.zip"};
  std::string versionFileName{"version.txt"};
  // The bundle's own list of daily riddles, checked against the quiz and packed as DailyList.json.
  std::optional<std::filesystem::path> dailyList;
};
int RunBundle(const BundleOptions& options, std::ostream& out, std::ostream& error);

struct ServeOptions {
  std::filesystem::path folder;
  int port{8080};  // 0 picks a free port
};
int RunServe(const ServeOptions& options, std::ostream& out, std::ostream& error);

struct InboxOptions {
  std::filesystem::path folder;  // its database, the published tables and the served bundle
  int port{8090};                // 0 picks a free port
};
// Receives players' riddles (POST /kirim) and reports (POST /lapor), serves the moderation page
// (/moderasi) and publishes accepted riddles into FOLDER/site.
int RunInbox(const InboxOptions& options, std::ostream& out, std::ostream& error);

// Reads a whole file; nullopt (with `why` set) when it cannot.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string* why);
