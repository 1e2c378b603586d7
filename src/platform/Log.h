#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Debug and error logs. Both go to stderr and, once a log file is set, to that file.
namespace Log {
// Writes one line to the debug log.
void Debug(std::string_view message);
// Writes one line to the error log.
void Error(std::string_view message);
// Starts appending every line to `file` as well; failures to open are reported on stderr only.
// The file is kept under 1 MiB: a full one becomes "<file>.1" (replacing the previous one) and a
// new one starts. Lines longer than 4 KiB are cut, saying how much was left out.
void SetFile(const std::filesystem::path& file);
// Silences stderr output (the file still receives lines); used by benchmarks.
void SetQuiet(bool quiet);
}  // namespace Log

// Development-build flag: extra log lines and test devices. Set by `--dev`.
bool IsDevelopmentBuild();
void SetDevelopmentBuild(bool development);

}  // namespace platform
