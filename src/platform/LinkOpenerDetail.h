#pragma once

#include <filesystem>
#include <string>

// How a link leaves the game: a desktop opener program, or the browser's own window.open.
namespace platform::LinkOpener::detail {

// Starts `opener` with `link` as its single argument; false with a log line when it cannot.
bool Launch(const std::filesystem::path& opener, const std::string& link);
// Collects the openers that have finished; with `wait`, waits for every one first.
void Collect(bool wait);

}  // namespace platform::LinkOpener::detail
