/*
 * Keeps one process-wide path; the reference SaveFolder returns also shows what a later
 * SetSaveFolder stores.
 */
#include "platform/SaveFolder.h"

#include <utility>

namespace platform {
namespace {
std::filesystem::path& Folder() {
  static std::filesystem::path folder;
  return folder;
}
}  // namespace

const std::filesystem::path& SaveFolder() { return Folder(); }
void SetSaveFolder(std::filesystem::path folder) { Folder() = std::move(folder); }

}  // namespace platform
