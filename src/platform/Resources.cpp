/*
 * Finds and reads the game's built-in data files under one data folder. The folder is chosen on
 * first use and can be replaced through SetDataDir. LoadText chains the steps: Find turns a
 * relative name into an existing file, ReadFile loads it whole, and a failure of either is logged
 * and returned as an empty optional.
 */
#include "platform/Resources.h"

#include <cstdlib>
#include <fstream>

#include "platform/Log.h"

namespace platform::Resources {
namespace {
// An installed game keeps its data in share/dorimba beside the folder of the program
// (PREFIX/games/dorimba and PREFIX/share/dorimba), wherever the prefix is.
std::optional<std::filesystem::path> InstalledDataDir() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return std::nullopt;
  // Two steps up from the program: /usr/games/dorimba gives /usr, then /usr/share/dorimba. It
  // counts only if config.json is there.
  const std::filesystem::path candidate = program.parent_path().parent_path() / "share" / "dorimba";
  if (!std::filesystem::is_regular_file(candidate / "config.json", error)) return std::nullopt;
  return candidate;
}

std::filesystem::path& Folder() {
  // Runs once: a non-empty environment variable comes first, then an installed folder, then the
  // compiled-in path. Later changes to the environment have no effect.
  static std::filesystem::path folder = [] {
    const char* fromEnvironment = std::getenv("DORIMBA_DATA_DIR");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
      return std::filesystem::path(fromEnvironment);
    }
    if (auto installed = InstalledDataDir()) return *installed;
    return std::filesystem::path(DORIMBA_DATA_DIR);
  }();
  return folder;
}

bool IsSafeRelative(std::string_view path) {
  // Joining an absolute path to the folder would discard the folder.
  if (path.empty() || path.front() == '/') return false;
  const std::filesystem::path relative{std::string(path)};
  for (const auto& part : relative) {
    // Whole components are compared, so "a/../b" is refused while "a..b" passes.
    if (part == "..") return false;
  }
  return true;
}
}  // namespace

void SetDataDir(const std::filesystem::path& folder) { Folder() = folder; }
const std::filesystem::path& DataDir() { return Folder(); }

std::optional<std::filesystem::path> Find(std::string_view path,
                                          std::initializer_list<std::string_view> extensions) {
  if (!IsSafeRelative(path)) return std::nullopt;
  for (std::string_view extension : extensions) {
    // The extension is appended as text, so "a.b" with ".json" becomes "a.b.json".
    std::filesystem::path candidate = Folder() / (std::string(path) + std::string(extension));
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return std::nullopt;
  // In large blocks: a stream copied character by character takes half a second for the fonts
  // in a browser's WebAssembly.
  constexpr std::size_t kBlock = 64 * 1024;
  std::string contents;
  std::size_t length = 0;
  while (stream) {
    contents.resize(length + kBlock);
    stream.read(contents.data() + length, static_cast<std::streamsize>(kBlock));
    // The last read usually comes up short and ends the loop; gcount tells how much arrived. A
    // file of 100000 bytes adds 65536, then 34464, and the final resize trims 131072 back to
    // 100000.
    length += static_cast<std::size_t>(stream.gcount());
  }
  if (stream.bad()) return std::nullopt;
  contents.resize(length);
  return contents;
}

std::optional<std::string> LoadText(std::string_view path) {
  // The empty extension comes last, for names that already carry their own.
  auto file = Find(path, {".json", ".txt", ""});
  if (!file) {
    Log::Error("built-in resource '" + std::string(path) + "' is missing from " +
               Folder().string());
    return std::nullopt;
  }
  auto text = ReadFile(*file);
  if (!text) Log::Error("built-in resource '" + file->string() + "' cannot be read");
  return text;
}

}  // namespace platform::Resources
