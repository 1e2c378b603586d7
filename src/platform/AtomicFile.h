#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to `temporary`, syncs it and renames it over `file`, then syncs the folder, so
// a crash or a full disk never leaves a partial file under `file`'s name. On failure the
// temporary is removed, `file` is left as it was, and `error` says which step failed and why.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         const std::filesystem::path& temporary, std::string* error);

}  // namespace platform
