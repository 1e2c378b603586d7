/*
 * Gives a test its own scratch folder: the constructor creates it, WriteFile fills it and the
 * destructor deletes it.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace hardening {

// A fresh folder under the temporary directory, removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& tag) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("dorimba-" + tag + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real name afterwards.
    // On failure _path stays empty and the destructor removes nothing.
    if (::mkdtemp(pattern.data()) != nullptr) _path = pattern;
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    if (!_path.empty()) std::filesystem::remove_all(_path, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return _path; }
  std::filesystem::path WriteFile(const std::string& name, const std::string& text) const {
    const auto file = _path / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

 private:
  std::filesystem::path _path;
};

}  // namespace hardening
