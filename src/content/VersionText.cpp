/*
 * Finds a version number in a text and, the other way round, derives one from content and writes
 * it in the same layout. A version from ContentVersionOf, written by MakeVersionText, fills the
 * six-character window exactly, so ReadContentVersion returns it unchanged.
 */
#include "content/VersionText.h"

#include <limits>

namespace {

constexpr std::string_view kMarker{"CRC"};
// The marker's letters plus its two separator characters (": ").
constexpr std::size_t kNumberOffset{5};
constexpr std::size_t kNumberWidth{6};
constexpr int32_t kSmallestVersion{100000};
constexpr uint64_t kVersionCount{900000};

bool IsBlank(char character) {
  return character == ' ' || character == '\t' || character == '\r' || character == '\n' ||
         character == '\v' || character == '\f';
}

std::optional<int32_t> ReadInteger(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  bool negative = false;
  if (begin < end && (text[begin] == '-' || text[begin] == '+')) {
    negative = text[begin] == '-';
    ++begin;
  }
  if (begin == end) return std::nullopt;
  int64_t value = 0;
  for (std::size_t position = begin; position < end; ++position) {
    const char digit = text[position];
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
    // Checking after each digit keeps value far from int64_t overflow, however long the text. The
    // bound is one above the int32_t maximum because the sign comes later: "-2147483648" must pass
    // here.
    if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

uint64_t Fnv1a64(std::string_view text) {
  uint64_t hash{14695981039346656037ull};
  for (char character : text) {
    // Without the cast, bytes from 0x80 up would sign-extend where char is signed, giving
    // platform-dependent versions.
    hash ^= static_cast<unsigned char>(character);
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

VersionReading ReadContentVersion(std::string_view text) {
  VersionReading reading;
  const std::size_t marker = text.find(kMarker);
  if (marker == std::string_view::npos) return reading;
  reading.foundMarker = true;
  const std::size_t start = marker + kNumberOffset;
  // substr throws when start lies past the end, as for a text ending in "CRC".
  if (start >= text.size()) return reading;
  reading.window = std::string(text.substr(start, kNumberWidth));
  reading.version = ReadInteger(reading.window);
  return reading;
}

int32_t ContentVersionOf(std::string_view content) {
  // The remainder is at most 899999, so the cast loses nothing.
  return kSmallestVersion + static_cast<int32_t>(Fnv1a64(content) % kVersionCount);
}

std::string MakeVersionText(int32_t version) { return "CRC: " + std::to_string(version) + "\n"; }
