#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Hands links (mailto:, web addresses) to the operating system, which opens them in the mail
// application or the browser. The game learns nothing about what happens there.
namespace LinkOpener {

enum class Mode {
  Record,  // only remember the link: tests, headless and automation runs open nothing
  Launch,  // start the desktop's opener as well
};

// The windowed game switches to Launch; everything else stays with Record.
void SetMode(Mode mode);
Mode CurrentMode();

// The opener program, looked up on PATH unless it contains a slash. Defaults to "xdg-open"
// ("open" on macOS); tests point it at a fake.
void SetOpenerPath(std::filesystem::path opener);
const std::filesystem::path& OpenerPath();

// Records `link` and, in Launch mode, starts the opener with the link as its single argument,
// never through a shell. Returns false (with a log line) when the link is refused (empty,
// starting with "-", holding control characters) or the opener cannot be started.
bool Open(std::string_view link);

// The last link Open() accepted; empty when none yet.
const std::string& LastOpenedLink();
void ClearLastOpenedLink();

// Waits for every opener started so far to exit and logs failures; for tests and shutdown.
// Finished openers are otherwise collected without waiting on the next Open().
void WaitForLaunched();

}  // namespace LinkOpener
}  // namespace platform
