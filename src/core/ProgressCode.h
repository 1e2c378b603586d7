#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Moving progress to another device: the saved progress as a short code a player can copy or
// read aloud, or as a JSON file, and back. Pure functions over values; the settings store and
// the screens are handled by ProgressTransfer. docs/progress-format.md describes both forms.
namespace ProgressCode {

// The saved progress exactly as the store keeps it: key -> value, only the keys that make up
// progress (counters, flags, positions, settings), in canonical form (see Collect).
using Progress = std::map<std::string, int32_t, std::less<>>;

// What the tables of this game allow; a code is not trusted beyond them.
struct Bounds {
  int32_t puzzleCount{0};                         // riddles in the quiz table
  std::set<std::pair<int32_t, int32_t>> riddles;  // (chapter index, stage id) in the table
  std::vector<int32_t> chapterIds;                // chapter `_id`s, by chapter index
};

// The format version this game writes. Every earlier version is still read.
inline constexpr int32_t kVersion = 2;
// Longest code text read (characters, separators included) and largest file read (bytes).
inline constexpr std::size_t kMaxCodeLength = 8192;
inline constexpr std::size_t kMaxFileBytes = 1 << 20;
// No list in a code or file may be longer than this (riddles, chapters, bits of a set).
inline constexpr int32_t kMaxEntries = 1 << 16;
// The 32 symbols of a code: digits and capitals without I, L, O and U, so nothing looks like
// anything else. Reading forgives O for 0 and I or L for 1, lower case, blanks and dashes.
inline constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// What a refused code or file did wrong; `message` is the line the player reads.
struct Refusal {
  enum class Kind {
    Empty,
    TooLarge,
    BadCharacter,
    CutShort,
    TooLong,
    Checksum,
    NewerVersion,
    Damaged,
    NotProgress,
    WrongType,
    UnknownKey,
    OutOfRange,
    NotInTable,
  };
  Kind kind;
  std::string message;
};

struct Decoded {
  std::optional<Progress> progress;  // set when accepted
  std::optional<Refusal> refusal;    // set when refused
  int32_t version{0};                // the format version it was written in (0 when unreadable)
  bool ok() const { return progress.has_value(); }
};

// The progress among `entries` (any store keys and values): keys of other kinds are left out,
// flags read as the game reads them (exactly 1 is yes), values that are the default of their
// key are left out where an absent key means the same, and what the tables no longer hold (a
// riddle, a chapter, a position past the table) is left out. The result always passes Check.
Progress Collect(const Progress& entries, const Bounds& bounds);

// Whether `key` is one of the progress keys (of any table).
bool IsProgressKey(std::string_view key);

// Refuses a progress with a key that is not a progress key, a value outside its range, or a
// riddle, chapter or position the tables do not hold.
std::optional<Refusal> Check(const Progress& progress, const Bounds& bounds);

// The code of a progress that passes Check: format version, length, the progress, CRC-32.
std::string Encode(const Progress& progress);
// Reads a code (forgiving look-alikes, case, blanks and dashes), then checks it against `bounds`.
Decoded Decode(std::string_view code, const Bounds& bounds);

// The JSON file of a progress; `madeOn` is the date it is written, "YYYY-MM-DD".
std::string ToFile(const Progress& progress, std::string_view madeOn);
Decoded FromFile(std::string_view text, const Bounds& bounds);
// "dorimba-progres-YYYYMMDD.json" for a date given as "YYYY-MM-DD".
std::string FileName(std::string_view madeOn);

namespace detail {
// A code around a body as given, for tests that need codes a game never writes.
std::string Frame(int32_t version, const std::vector<uint8_t>& body);
}  // namespace detail

// What the player is shown of a progress: "Koin 1.234 · 57 bintang · LEVEL 1–3".
std::string Summary(const Progress& progress, const Bounds& bounds);

// Decimal with a dot between thousands, as Indonesian writes numbers: 1234 -> "1.234".
std::string GroupThousands(int64_t value);

}  // namespace ProgressCode
