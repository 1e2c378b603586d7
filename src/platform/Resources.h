#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Built-in resources under the data folder, addressed by path without extension
// ("Database/ttsDorimbaData").
namespace Resources {
void SetDataDir(const std::filesystem::path& folder);
const std::filesystem::path& DataDir();
// The file for `path` with the first of `extensions` that exists; nullopt when none does or
// when the path would leave the data folder.
std::optional<std::filesystem::path> Find(std::string_view path,
                                          std::initializer_list<std::string_view> extensions);
// A text resource (".json", ".txt" or no extension); nullopt when missing or unreadable.
std::optional<std::string> LoadText(std::string_view path);
// Reads a whole file; nullopt on any failure.
std::optional<std::string> ReadFile(const std::filesystem::path& file);
}  // namespace Resources

}  // namespace platform
