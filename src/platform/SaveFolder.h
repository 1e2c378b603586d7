#pragma once

#include <filesystem>

namespace platform {

// The folder that holds this install's files (settings store, log, per-install identifier).
// Empty until the app sets it; services that need it then keep their data in memory only.
const std::filesystem::path& SaveFolder();
void SetSaveFolder(std::filesystem::path folder);

}  // namespace platform
