#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace test_support {

// Collects the log lines written while it lives (through the log file, the one place every
// line goes besides stderr). The one log capture of every test program.
class LogCapture {
 public:
  LogCapture()
      : _file(std::filesystem::temp_directory_path() /
              ("dorimba-test-log-" + std::to_string(::getpid()) + "-" + std::to_string(_counter++) +
               ".txt")) {
    std::filesystem::remove(_file);
    platform::Log::SetFile(_file);
  }
  ~LogCapture() {
    platform::Log::SetFile({});
    std::filesystem::remove(_file);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Lines of one level ("debug" or "error"), without their time stamps.
  std::vector<std::string> Lines(const std::string& level) const {
    std::ifstream input(_file);
    std::vector<std::string> lines;
    const std::string marker = "[" + level + "] ";
    for (std::string line; std::getline(input, line);) {
      const auto found = line.find(marker);
      if (found != std::string::npos) lines.push_back(line.substr(found + marker.size()));
    }
    return lines;
  }
  int Count(const std::string& level, const std::string& line) const {
    int count = 0;
    for (const auto& entry : Lines(level)) count += entry == line ? 1 : 0;
    return count;
  }
  bool Has(const std::string& level, const std::string& line) const {
    return Count(level, line) > 0;
  }
  // Everything written, time stamps included.
  std::string Text() const {
    std::ifstream stream(_file);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  }
  bool Contains(const std::string& level, const std::string& part) const {
    for (const auto& line : Lines(level)) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  static inline int _counter{0};
  std::filesystem::path _file;
};

}  // namespace test_support
