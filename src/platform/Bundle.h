#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct zip;

namespace platform {

// A content bundle: a zip of named text entries, read in memory and never extracted to disk.
// Texts taken from it are copies, so the bundle can be released while they stay in use.
class Bundle {
 public:
  // Reads a zip held in memory and checks every entry's data (its CRC included) up to
  // maxEntryBytes. Returns nullptr with *error set when the bytes are not a readable zip.
  static std::shared_ptr<Bundle> FromZipBytes(std::string bytes, std::size_t maxEntryBytes,
                                              std::string* error);
  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  // The entry of exactly this name; nullopt (logged) if absent, unreadable, or inflating past
  // maxEntryBytes.
  std::optional<std::string> LoadText(std::string_view name) const;
  std::vector<std::string> EntryNames() const;

 private:
  Bundle() = default;

  std::string _bytes;  // the archive reads straight from this buffer
  zip* _archive{nullptr};
  std::size_t _maxEntryBytes{0};
};

// Writes a zip (deflate) of the given entries, for the content tool and tests. Returns an
// empty string (logged) on failure, e.g. for a duplicate or empty name.
std::string MakeZipBytes(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace platform
