// Opening the settings store on a file of arbitrary bytes: it opens (or moves the file aside),
// reads, writes and commits without crashing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Log.h"
#include "platform/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::Log::SetQuiet(true);
  static const auto folder = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("dorimba-fuzz-store-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto file = folder / "settings.db";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  {
    auto store = platform::SettingsStore::Open(file);
    (void)store->GetInt("save_hint", 50);
    store->SetInt("save_hint", 7);
    (void)store->Flush();
  }
  auto reopened = platform::SettingsStore::Open(file);
  if (reopened->IsPersistent() && reopened->GetInt("save_hint", 0) != 7) __builtin_trap();
  return 0;
}
