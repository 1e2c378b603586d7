/*
 * Turns the player's progress, a map of settings keys to 32-bit numbers, into a typed code or a
 * JSON file, and reads either back. Both ways rest on Classify, which sorts a key into a family by
 * its spelling. Encode packs the map with Body and frames it with version, length and checksum,
 * while ToFile writes the entries by name. Decode and FromFile test the outer form and checksum
 * first, then let Check refuse what does not fit this game and Collect normalise the rest. Body
 * and ReadBody must keep the same order of sections.
 */
#include "core/ProgressCode.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/DailyStatsStore.h"
#include "core/PlayStats.h"

namespace ProgressCode {
namespace {

// ---- keys ------------------------------------------------------------------------------------

// How a plain (unnumbered) key's value is bounded.
enum class Range {
  Any,       // a 32-bit counter or seed
  Flag,      // 0 or 1
  Position,  // a place in the riddle order: 0 .. riddles - 1
  Size,      // a count of riddles: 1 .. kMaxEntries
  Count,     // a count or a day number that is never negative; 0 is the same as absent
};

// One plain key: its name in the store, how Collect and Check bound its value, and the version
// from which ReadBody accepts it. The entry's place in kScalars is the number written into a code.
struct Scalar {
  std::string_view key;
  Range range;
  int32_t since;  // the format version that first carries it
};

// The plain keys, by their number in a code. A number is never reused or moved: new keys are
// appended with the version that brings them.
constexpr std::array<Scalar, 21> kScalars{{
    {"save_hint", Range::Any, 1},
    {"save_point", Range::Any, 1},
    {"PuzzlePlayed", Range::Position, 1},
    {"PuzzleFinished", Range::Any, 1},
    {"PuzzleTutorialPlayed", Range::Any, 1},
    {"PuzzleSequenceSeed", Range::Any, 1},
    {"PuzzleSequenceSize", Range::Size, 1},
    {"Audio", Range::Flag, 1},
    {"TextSize", Range::Flag, 1},
    {"Motion", Range::Flag, 1},
    // The daily riddle and the statistics.
    {DailyStatsStore::kDailyLastSolved, Range::Count, 2},
    {DailyStatsStore::kDailyStreak, Range::Count, 2},
    {DailyStatsStore::kDailyBest, Range::Count, 2},
    {DailyStatsStore::kDailySolvedDays, Range::Count, 2},
    {DailyStatsStore::kSolvedRandom, Range::Count, 2},
    {DailyStatsStore::kSolvedStage, Range::Count, 2},
    {DailyStatsStore::kSolvedDaily, Range::Count, 2},
    {DailyStatsStore::kFirstTry, Range::Count, 2},
    {DailyStatsStore::kHintsSpent, Range::Count, 2},
    {DailyStatsStore::kDaysPlayed, Range::Count, 2},
    {DailyStatsStore::kLastDayPlayed, Range::Count, 2},
}};

// The statistics' chart of the last days: a day number and its solves per slot.
constexpr int32_t kRecentSlots = kRecentDays;

// The shapes a progress key can have. None stands both for a foreign key and for a known prefix
// followed by a malformed number.
enum class Family {
  None,
  Scalar,
  RiddleUnlocked,   // save_PuzzleUnlocked_ch_C_pz_P
  RiddleComplete,   // save_PuzzleComplete_ch_C_pz_P
  SolveCount,       // save_puzzlePlayed_N
  ShownCount,       // PuzzleAlreadyPlayedN
  ChapterUnlock,    // save_chapter_unlockI
  ChapterComplete,  // save_chapterComplete_N
  RecentDay,        // stats.recentDayN
  RecentCount,      // stats.recentCountN
};

// What Classify reads out of a key. The default value, with family None, is its answer for a key
// that is not progress.
struct KeyInfo {
  Family family{Family::None};
  int32_t a{0};  // scalar number, chapter, index or chapter id
  int32_t b{0};  // stage id of a riddle flag
};

// Classify matches these prefixes and RiddleKey and NumberedKey build from them, so a key read
// from a code is spelled as the one that went in. Changing one cuts off the values already stored
// under it.
constexpr std::string_view kRiddleUnlocked = "save_PuzzleUnlocked_ch_";
constexpr std::string_view kRiddleComplete = "save_PuzzleComplete_ch_";
constexpr std::string_view kRiddleMiddle = "_pz_";
constexpr std::string_view kSolveCount = "save_puzzlePlayed_";
constexpr std::string_view kShownCount = "PuzzleAlreadyPlayed";
constexpr std::string_view kChapterUnlock = "save_chapter_unlock";
constexpr std::string_view kChapterComplete = "save_chapterComplete_";
constexpr std::string_view kRecentDay = DailyStatsStore::kRecentDayPrefix;
constexpr std::string_view kRecentCount = DailyStatsStore::kRecentCountPrefix;

// A number as the game writes it into a key: decimal, no plus, no leading zero, no "-0".
std::optional<int32_t> KeyNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::string_view digits = text.front() == '-' ? text.substr(1) : text;
  // A lone "-", "-0" and "07" end here, while "0" passes. With one spelling per number, two
  // different keys can never stand for the same entry.
  if (digits.empty() || (digits.front() == '0' && (digits.size() > 1 || text.front() == '-'))) {
    return std::nullopt;
  }
  // Checked ahead of the conversion so that a second minus or a stray letter is turned away here.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int32_t value = 0;
  // The whole text goes in, since from_chars reads the minus itself. It reports overflow as an
  // error: "2147483648" is refused, while "-2147483648" still fits.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Tries the plain keys by exact name, then the riddle flags with their two numbers, then the
// prefixes with one number. "save_PuzzleUnlocked_ch_-1_pz_4" gives RiddleUnlocked with a = -1 and
// b = 4. Only the spelling is judged; whether such a riddle exists is left to Collect and Check.
KeyInfo Classify(std::string_view key) {
  for (std::size_t i = 0; i < kScalars.size(); ++i) {
    if (key == kScalars[i].key) return {Family::Scalar, static_cast<int32_t>(i), 0};
  }
  const auto numbered = [&key](std::string_view prefix, Family family) -> std::optional<KeyInfo> {
    if (!key.starts_with(prefix)) return std::nullopt;
    const auto number = KeyNumber(key.substr(prefix.size()));
    // The prefix fits but the number does not: an engaged result with family None ends the search,
    // where nullopt would let the next prefix be tried.
    if (!number) return KeyInfo{};
    return KeyInfo{family, *number, 0};
  };
  for (const auto& [prefix, family] : {std::pair{kRiddleUnlocked, Family::RiddleUnlocked},
                                       std::pair{kRiddleComplete, Family::RiddleComplete}}) {
    if (!key.starts_with(prefix)) continue;
    const std::string_view rest = key.substr(prefix.size());
    // The chapter may be negative, so the first "_pz_" splits the two numbers.
    const auto middle = rest.find(kRiddleMiddle);
    if (middle == std::string_view::npos) return {};
    const auto chapter = KeyNumber(rest.substr(0, middle));
    const auto stage = KeyNumber(rest.substr(middle + kRiddleMiddle.size()));
    if (!chapter || !stage) return {};
    return {family, *chapter, *stage};
  }
  if (auto info = numbered(kSolveCount, Family::SolveCount)) return *info;
  if (auto info = numbered(kShownCount, Family::ShownCount)) return *info;
  if (auto info = numbered(kChapterUnlock, Family::ChapterUnlock)) return *info;
  if (auto info = numbered(kChapterComplete, Family::ChapterComplete)) return *info;
  if (auto info = numbered(kRecentDay, Family::RecentDay)) return *info;
  if (auto info = numbered(kRecentCount, Family::RecentCount)) return *info;
  return {};
}

// The reverse of Classify for riddle flags. A family other than RiddleUnlocked gets the prefix of
// RiddleComplete, so pass only these two.
std::string RiddleKey(Family family, int32_t chapter, int32_t stage) {
  std::string key(family == Family::RiddleUnlocked ? kRiddleUnlocked : kRiddleComplete);
  key += std::to_string(chapter);
  key += kRiddleMiddle;
  key += std::to_string(stage);
  return key;
}

// The reverse of Classify for keys with one number; std::to_string writes exactly the form
// KeyNumber accepts.
std::string NumberedKey(std::string_view prefix, int32_t number) {
  return std::string(prefix) + std::to_string(number);
}

bool ChapterIdKnown(const Bounds& bounds, int32_t id) {
  return std::find(bounds.chapterIds.begin(), bounds.chapterIds.end(), id) !=
         bounds.chapterIds.end();
}

// The sign is tested before the cast, because a negative index would turn into a huge unsigned
// one.
bool IndexInTable(int32_t index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

// Riddle stage ids and positions travel as places in bit sets, so they must lie in 0 .. limit.
bool Representable(int32_t number) { return number >= 0 && number < kMaxEntries; }

Refusal Refuse(Refusal::Kind kind, std::string message) { return {kind, std::move(message)}; }

// ---- bytes -----------------------------------------------------------------------------------

uint32_t Crc32(const uint8_t* data, std::size_t size) {
  // Built once, on the first call, and shared by the codes and the files. This is the common
  // reflected CRC-32, as in zip and PNG; another polynomial would make existing codes and files
  // fail their checksum.
  static const auto table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  // Starting from all ones lets leading zero bytes change the result too.
  uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Folds the sign into the lowest bit so that small negative numbers stay short as a varint: 0, -1,
// 1, -2 become 0, 1, 2, 3. The shift is done unsigned, so the whole 32-bit range is defined.
uint32_t ZigZag(int32_t value) {
  return (static_cast<uint32_t>(value) << 1) ^ (value < 0 ? 0xFFFFFFFFu : 0u);
}
// Undoes ZigZag: the lowest bit picks a mask of all zeros or all ones. For 3 that is 1 xor all
// ones, which is -2.
int32_t UnZigZag(uint32_t value) {
  return static_cast<int32_t>((value >> 1) ^ (0u - (value & 1u)));
}

// Collects the bytes of a code. Each method appends at the end, and Reader has to take the values
// back in the same order.
class Writer {
 public:
  // Seven bits per byte, lowest first, with the top bit set while more follow. 300 becomes 0xAC
  // 0x02: its low seven bits are 0x2C, marked with 0x80, and 2 remains. A 32-bit value takes at
  // most five bytes.
  void Varint(uint32_t value) {
    while (value >= 0x80) {
      _bytes.push_back(static_cast<uint8_t>(value | 0x80));
      value >>= 7;
    }
    _bytes.push_back(static_cast<uint8_t>(value));
  }
  void Signed(int32_t value) { Varint(ZigZag(value)); }
  void Bytes(const std::vector<uint8_t>& bytes) {
    _bytes.insert(_bytes.end(), bytes.begin(), bytes.end());
  }
  void Bits(const std::vector<bool>& bits);
  std::vector<uint8_t>& bytes() { return _bytes; }

 private:
  std::vector<uint8_t> _bytes;
};

// A set of places 0 .. n-1, n one past the highest member: either n/8 bytes (dense) or the
// lengths of its alternating runs, absent places first (runs); the shorter is written.
void Writer::Bits(const std::vector<bool>& bits) {
  // Absent places at the end are cut off, so the last place written is a member. Reader::Bits
  // insists on that, and equal sets of different vector lengths give the same bytes.
  std::size_t n = bits.size();
  while (n > 0 && !bits[n - 1]) --n;
  Varint(static_cast<uint32_t>(n));
  if (n == 0) return;
  // Both forms are built in full and begin with their mode number, 0 or 1, so the size comparison
  // at the end counts everything but the shared n.
  Writer dense;
  dense.Varint(0);
  for (std::size_t at = 0; at < n; at += 8) {
    uint8_t byte = 0;
    for (std::size_t bit = 0; bit < 8 && at + bit < n; ++bit) {
      if (bits[at + bit]) byte = static_cast<uint8_t>(byte | (1u << bit));
    }
    dense._bytes.push_back(byte);
  }
  Writer runs;
  // The first run counts absent places and is 0 when place 0 is a member. Places 0 to 99 all
  // present give mode 1 and runs 0 and 100, three bytes, against fourteen in the dense form.
  runs.Varint(1);
  bool current = false;
  uint32_t length = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (bits[i] != current) {
      runs.Varint(length);
      current = bits[i];
      length = 0;
    }
    ++length;
  }
  // The loop writes a run only when the value flips, so the last one is still pending here.
  runs.Varint(length);
  // On a tie the dense form is taken, which keeps the output the same for the same set.
  Bytes(runs._bytes.size() < dense._bytes.size() ? runs._bytes : dense._bytes);
}

// Reading stops at the first fault; every read after it gives nothing and `ok` stays false.
class Reader {
 public:
  Reader(const uint8_t* data, std::size_t size) : _begin(data), _at(data), _end(data + size) {}
  bool ok() const { return _ok; }
  bool AtEnd() const { return _at == _end; }
  std::size_t Consumed() const { return static_cast<std::size_t>(_at - _begin); }
  void Fail() { _ok = false; }

  uint32_t Varint() {
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (_at == _end) return Fail(), 0;
      const uint8_t byte = *_at++;
      // The fifth byte has room for only four more bits. The mask also covers its continuation
      // bit, so a sixth byte is never read.
      if (shift == 28 && (byte & 0xF0u) != 0) return Fail(), 0;  // past 32 bits
      value |= static_cast<uint32_t>(byte & 0x7Fu) << shift;
      if ((byte & 0x80u) == 0) return value;
    }
    return Fail(), 0;
  }
  int32_t Signed() { return UnZigZag(Varint()); }
  // A count of entries, at most kMaxEntries.
  uint32_t Count() {
    // The cap keeps a damaged length from causing a huge allocation in Bits or a very long loop in
    // ReadBody. After a fault the count is 0, so such a loop does not start.
    const uint32_t count = Varint();
    if (count > static_cast<uint32_t>(kMaxEntries)) Fail();
    return _ok ? count : 0;
  }
  std::vector<bool> Bits();

 private:
  const uint8_t* _begin;
  const uint8_t* _at;
  const uint8_t* _end;
  bool _ok{true};
};

// Reads back either form that Writer::Bits writes. An empty result means an empty set or a fault,
// and only ok() tells the two apart.
std::vector<bool> Reader::Bits() {
  const uint32_t n = Count();
  if (!_ok || n == 0) return {};
  std::vector<bool> bits(n, false);
  const uint32_t mode = Varint();
  if (mode == 0) {
    for (uint32_t at = 0; at < n && _ok; at += 8) {
      if (_at == _end) return Fail(), std::vector<bool>{};
      const uint8_t byte = *_at++;
      for (uint32_t bit = 0; bit < 8; ++bit) {
        // Zero bits past n are the padding of the last byte and pass; a set one there is refused
        // just below.
        if ((byte & (1u << bit)) == 0) continue;
        if (at + bit >= n) return Fail(), std::vector<bool>{};  // past the end of the set
        bits[at + bit] = true;
      }
    }
  } else if (mode == 1) {
    uint32_t filled = 0;
    bool current = false;
    bool first = true;
    // The lengths have to add up to exactly n. As filled stays below n inside the loop, n - filled
    // cannot wrap, and no run writes past the vector.
    while (_ok && filled < n) {
      const uint32_t length = Varint();
      // Only the leading run of absent places may be empty.
      if (!_ok || (length == 0 && !first) || length > n - filled)
        return Fail(), std::vector<bool>{};
      for (uint32_t i = 0; i < length; ++i) bits[filled + i] = current;
      filled += length;
      current = !current;
      first = false;
    }
  } else {
    Fail();
  }
  // The writer ends every set on a member, so a set whose last place is absent was not written by
  // it.
  if (!_ok || !bits[n - 1]) return Fail(), std::vector<bool>{};
  return bits;
}

// ---- the body of a code ----------------------------------------------------------------------

void PutBit(std::vector<bool>& bits, int32_t place) {
  // The place must not be negative: the cast would make it enormous and the resize would follow.
  // Callers filter with Representable or IndexInTable, or pass a rank counted from 0.
  const auto at = static_cast<std::size_t>(place);
  if (bits.size() <= at) bits.resize(at + 1, false);
  bits[at] = true;
}

// Counters by place: the places that hold one, the ones among them that hold other than 1, and
// those values.
void WriteCounters(Writer& out, const std::map<int32_t, int32_t>& counters) {
  // Most of the saving comes from values of 1, which cost no bytes of their own. For 3→1, 7→5 and
  // 9→1 the places 3, 7 and 9 are written, then rank 1 as the only one other than 1, then the
  // value 5. Values of 0 must be left out beforehand, because ReadCounters refuses them.
  std::vector<bool> present;
  for (const auto& [index, value] : counters) PutBit(present, index);
  out.Bits(present);
  std::vector<bool> notOne;
  std::vector<int32_t> others;
  int32_t rank = 0;
  for (const auto& [index, value] : counters) {
    // The second set is numbered by rank among the present places, not by place, which keeps it
    // short when the places lie far apart.
    if (value != 1) {
      PutBit(notOne, rank);
      others.push_back(value);
    }
    ++rank;
  }
  out.Bits(notOne);
  for (int32_t value : others) out.Signed(value);
}

// Takes the three parts in the order WriteCounters puts them. After a fault the map may be
// incomplete, so the caller has to look at ok() before using it.
std::map<int32_t, int32_t> ReadCounters(Reader& in) {
  const std::vector<bool> present = in.Bits();
  std::vector<int32_t> places;
  for (std::size_t i = 0; i < present.size(); ++i) {
    if (present[i]) places.push_back(static_cast<int32_t>(i));
  }
  const std::vector<bool> notOne = in.Bits();
  // A mark for a rank that has no place would otherwise pass unnoticed, as the loop below stops at
  // the last place.
  if (notOne.size() > places.size()) in.Fail();
  std::map<int32_t, int32_t> counters;
  for (std::size_t rank = 0; rank < places.size() && in.ok(); ++rank) {
    int32_t value = 1;
    if (rank < notOne.size() && notOne[rank]) {
      value = in.Signed();
      // 0 is not written and 1 is not marked: anything else is not this game's writing.
      if (value == 0 || value == 1) in.Fail();
    }
    counters[places[rank]] = value;
  }
  return counters;
}

// Sorts the entries into one ordered map per family, then writes the sections one after another.
// The maps give the increasing order that ReadBody demands. Keys of no family, and numbers that
// fail the tests for their family, are left out without notice, so this is not the place that
// reports them.
std::vector<uint8_t> Body(const Progress& progress) {
  std::map<int32_t, int32_t> scalars;
  std::map<int32_t, int32_t> chapterUnlock;
  std::map<int32_t, int32_t> chapterComplete;
  std::map<int32_t, std::pair<std::vector<bool>, std::vector<bool>>> riddles;
  std::map<int32_t, int32_t> solveCounts;
  std::map<int32_t, int32_t> shownCounts;
  std::map<int32_t, int32_t> recentDays;
  std::map<int32_t, int32_t> recentCounts;
  for (const auto& [key, value] : progress) {
    const KeyInfo info = Classify(key);
    switch (info.family) {
      case Family::Scalar:
        scalars[info.a] = value;
        break;
      case Family::ChapterUnlock:
        chapterUnlock[info.a] = value;
        break;
      case Family::ChapterComplete:
        // For counters 0 is the same as absent, and ReadBody refuses a written 0. Chapter unlocks
        // above are different: their 0 is kept, because a stored 0 closes the first chapter, which
        // is open when nothing is stored.
        if (value != 0) chapterComplete[info.a] = value;
        break;
      case Family::RiddleUnlocked:
      case Family::RiddleComplete:
        // Only a flag of 1 travels. The chapter's entry is made just when a bit goes into it, so
        // no chapter is written with two empty sets.
        if (value == 1 && Representable(info.b)) {
          auto& sets = riddles[info.a];
          PutBit(info.family == Family::RiddleUnlocked ? sets.first : sets.second, info.b);
        }
        break;
      case Family::SolveCount:
        if (value != 0 && Representable(info.a)) solveCounts[info.a] = value;
        break;
      case Family::ShownCount:
        if (value != 0 && Representable(info.a)) shownCounts[info.a] = value;
        break;
      case Family::RecentDay:
        if (value != 0 && IndexInTable(info.a, kRecentSlots)) recentDays[info.a] = value;
        break;
      case Family::RecentCount:
        if (value != 0 && IndexInTable(info.a, kRecentSlots)) recentCounts[info.a] = value;
        break;
      case Family::None:
        break;
    }
  }
  Writer out;
  out.Varint(static_cast<uint32_t>(scalars.size()));
  for (const auto& [number, value] : scalars) {
    out.Varint(static_cast<uint32_t>(number));
    out.Signed(value);
  }
  out.Varint(static_cast<uint32_t>(chapterUnlock.size()));
  for (const auto& [id, value] : chapterUnlock) {
    // Chapter ids may be negative and are written signed; the riddles' chapter numbers below
    // follow the same rule.
    out.Signed(id);
    out.Varint(value == 1 ? 1 : 0);
  }
  out.Varint(static_cast<uint32_t>(chapterComplete.size()));
  for (const auto& [index, value] : chapterComplete) {
    out.Varint(static_cast<uint32_t>(index));
    out.Signed(value);
  }
  out.Varint(static_cast<uint32_t>(riddles.size()));
  for (const auto& [chapter, sets] : riddles) {
    out.Signed(chapter);
    out.Bits(sets.first);
    out.Bits(sets.second);
  }
  WriteCounters(out, solveCounts);
  WriteCounters(out, shownCounts);
  // Since version 2: the chart's slots, as the set of slots that hold a value and each value as
  // its difference from the one before (the days lie close together, the counts are small).
  for (const auto* slots : {&recentDays, &recentCounts}) {
    std::vector<bool> present;
    for (const auto& [slot, value] : *slots) PutBit(present, slot);
    out.Bits(present);
    // Starts anew for the days and for the counts. Days 700, 701 and 702 in slots 0, 1 and 2 are
    // written as 700, 1, 1.
    int32_t previous = 0;
    for (const auto& [slot, value] : *slots) {
      // The subtraction is unsigned, so far-apart values wrap in a defined way, and the matching
      // addition in ReadBody brings them back exactly.
      out.Signed(
          static_cast<int32_t>(static_cast<uint32_t>(value) - static_cast<uint32_t>(previous)));
      previous = value;
    }
  }
  // bytes() returns a reference, so without the move the whole body would be copied.
  return std::move(out.bytes());
}

// Reads a body of `version`; nothing when it is not well formed.
std::optional<Progress> ReadBody(Reader& in, int32_t version) {
  Progress progress;
  // Takes the key by value and moves it into the map. A key that is already there fails the read
  // instead of being dropped quietly.
  const auto add = [&progress, &in](std::string key, int32_t value) {
    if (!progress.emplace(std::move(key), value).second) in.Fail();
  };
  // Every list is in increasing order, so each key appears once.
  int64_t last = std::numeric_limits<int64_t>::min();
  // Held in 64 bits so that the starting value lies below every 32-bit id; with a 32-bit start, an
  // id equal to the smallest int32_t could not come first. Each list resets it before its own
  // first entry.
  const auto increasing = [&last, &in](int64_t value) {
    if (value <= last) in.Fail();
    last = value;
  };
  const uint32_t scalarCount = in.Count();
  for (uint32_t i = 0; i < scalarCount && in.ok(); ++i) {
    const uint32_t number = in.Varint();
    const int32_t value = in.Signed();
    // The number is compared with the table size before it is used as an index. A key newer than
    // the stated version is refused as well: number 10 came with version 2, so a version 1 body
    // may not hold it.
    if (number >= kScalars.size() || kScalars[number].since > version) return std::nullopt;
    increasing(number);
    add(std::string(kScalars[number].key), value);
  }
  last = std::numeric_limits<int64_t>::min();
  const uint32_t unlockCount = in.Count();
  for (uint32_t i = 0; i < unlockCount && in.ok(); ++i) {
    const int32_t id = in.Signed();
    const uint32_t value = in.Varint();
    if (value > 1) in.Fail();
    increasing(id);
    add(NumberedKey(kChapterUnlock, id), static_cast<int32_t>(value));
  }
  last = std::numeric_limits<int64_t>::min();
  const uint32_t completeCount = in.Count();
  for (uint32_t i = 0; i < completeCount && in.ok(); ++i) {
    const uint32_t index = in.Varint();
    const int32_t value = in.Signed();
    // The upper bound also guarantees that the cast to int32_t below keeps the value.
    if (index >= static_cast<uint32_t>(kMaxEntries) || value == 0) in.Fail();
    increasing(index);
    add(NumberedKey(kChapterComplete, static_cast<int32_t>(index)), value);
  }
  last = std::numeric_limits<int64_t>::min();
  const uint32_t chapterCount = in.Count();
  for (uint32_t i = 0; i < chapterCount && in.ok(); ++i) {
    const int32_t chapter = in.Signed();
    increasing(chapter);
    const std::vector<bool> unlocked = in.Bits();
    const std::vector<bool> complete = in.Bits();
    // Body writes a chapter only when at least one of its sets has a member.
    if (unlocked.empty() && complete.empty()) in.Fail();
    for (std::size_t stage = 0; stage < unlocked.size() && in.ok(); ++stage) {
      if (unlocked[stage])
        add(RiddleKey(Family::RiddleUnlocked, chapter, static_cast<int32_t>(stage)), 1);
    }
    for (std::size_t stage = 0; stage < complete.size() && in.ok(); ++stage) {
      if (complete[stage])
        add(RiddleKey(Family::RiddleComplete, chapter, static_cast<int32_t>(stage)), 1);
    }
  }
  for (std::string_view prefix : {kSolveCount, kShownCount}) {
    if (!in.ok()) break;
    for (const auto& [index, value] : ReadCounters(in)) add(NumberedKey(prefix, index), value);
  }
  // A version 1 body ends after the counters. Reading on would run out of bytes and refuse every
  // older code.
  if (version >= 2) {
    for (std::string_view prefix : {kRecentDay, kRecentCount}) {
      if (!in.ok()) break;
      const std::vector<bool> present = in.Bits();
      // A place past the last slot would name a day the chart has no room for.
      if (present.size() > static_cast<std::size_t>(kRecentSlots)) in.Fail();
      int32_t previous = 0;
      for (std::size_t slot = 0; slot < present.size() && in.ok(); ++slot) {
        if (!present[slot]) continue;
        const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(previous) +
                                                   static_cast<uint32_t>(in.Signed()));
        // The sum is tested, not the difference: a difference of 0 is fine and means the same
        // value as in the slot before.
        if (value == 0) in.Fail();
        add(NumberedKey(prefix, static_cast<int32_t>(slot)), value);
        previous = value;
      }
    }
  }
  // The one place where most faults above take effect. Leftover bytes count as a fault too, so a
  // body has to be used up exactly.
  if (!in.ok() || !in.AtEnd()) return std::nullopt;
  return progress;
}

// ---- letters ---------------------------------------------------------------------------------

std::string ToLetters(const std::vector<uint8_t>& bytes) {
  // Regroups eight-bit bytes into five-bit symbols, highest bits first. A single byte 0xFF gives
  // symbol 31 and then, from the three bits left over, 28. Old bits stay in the buffer above the
  // part in use and are masked off or shifted out.
  std::string text;
  uint32_t buffer = 0;
  int bits = 0;
  for (uint8_t byte : bytes) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      text.push_back(kAlphabet[(buffer >> bits) & 0x1Fu]);
    }
  }
  // The last symbol is filled up with zero bits on the right. Decode checks that they are zero.
  if (bits > 0) text.push_back(kAlphabet[(buffer << (5 - bits)) & 0x1Fu]);
  return text;
}

// The symbol's value, forgiving look-alikes and case; -1 for a separator, -2 for a stranger.
int SymbolValue(char c) {
  if (c == ' ' || c == '-' || c == '\n' || c == '\r' || c == '\t') return -1;
  // Case is folded before the look-alikes are, so "o", "i" and "l" are forgiven as well as their
  // capitals.
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == 'O') c = '0';
  if (c == 'I' || c == 'L') c = '1';
  const auto at = kAlphabet.find(c);
  return at == std::string_view::npos ? -2 : static_cast<int>(at);
}

// A sign as it is quoted in a message. Bytes outside printable ASCII are only described, since one
// byte of a longer UTF-8 character would leave the message with broken text.
std::string Shown(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x21 && byte < 0x7F) return std::string("\xE2\x80\x9C") + c + "\xE2\x80\x9D";
  return "yang bukan huruf atau angka";
}

// ---- file ------------------------------------------------------------------------------------

constexpr std::string_view kFileFormat = "dorimba-progres";

// Always eight lowercase digits, filled from the last to the first: 31 gives "0000001f". The array
// is not terminated, hence the explicit length at the end.
std::string Hex(uint32_t value) {
  char text[9];
  for (int i = 7; i >= 0; --i) {
    text[i] = "0123456789abcdef"[value & 0xFu];
    value >>= 4;
  }
  return {text, 8};
}

// The file's checksum covers "key=value\n" for every entry, in key order.
uint32_t FileChecksum(const std::vector<std::pair<std::string, int64_t>>& entries) {
  // An entry save_hint of 3 adds the line "save_hint=3". The order of the entries changes the
  // result, so both sides have to pass them sorted by key.
  std::string lines;
  for (const auto& [key, value] : entries) lines += key + "=" + std::to_string(value) + "\n";
  return Crc32(reinterpret_cast<const uint8_t*>(lines.data()), lines.size());
}

std::string DamagedCode() { return "Kode rusak: ini bukan kode progres Dorimba."; }

}  // namespace

// True for a well-formed key even when its number is beyond this game's tables.
bool IsProgressKey(std::string_view key) { return Classify(key).family != Family::None; }

// Keeps what this game can use and brings it into one form; what does not fit is dropped without a
// message. It serves to gather stored entries that may hold anything, and to tidy entries that
// Check has already let through.
Progress Collect(const Progress& entries, const Bounds& bounds) {
  Progress progress;
  // A negative puzzle count is taken as 0, since the cast would otherwise let every index pass.
  const auto count = static_cast<std::size_t>(std::max(bounds.puzzleCount, 0));
  for (const auto& [key, value] : entries) {
    const KeyInfo info = Classify(key);
    switch (info.family) {
      case Family::None:
        break;
      case Family::Scalar: {
        const Scalar& scalar = kScalars[static_cast<std::size_t>(info.a)];
        if (scalar.range == Range::Position && !IndexInTable(value, count)) break;
        if (scalar.range == Range::Size && (value < 1 || value > kMaxEntries)) break;
        if (scalar.range == Range::Count && value <= 0) break;
        int32_t kept = value;
        // The sound is on for anything but 0; text size and motion change only for exactly 1.
        if (scalar.range == Range::Flag)
          kept = scalar.key == "Audio" ? (value != 0 ? 1 : 0) : (value == 1 ? 1 : 0);
        progress.emplace(key, kept);
        break;
      }
      case Family::RiddleUnlocked:
      case Family::RiddleComplete:
        if (value == 1 && Representable(info.b) && bounds.riddles.count({info.a, info.b}) != 0) {
          progress.emplace(key, 1);
        }
        break;
      case Family::SolveCount:
      case Family::ShownCount:
        if (value != 0 && IndexInTable(info.a, count) && Representable(info.a))
          progress.emplace(key, value);
        break;
      case Family::ChapterUnlock:
        // Both states are kept, so a chapter stored as closed stays distinct from one never
        // stored.
        if (ChapterIdKnown(bounds, info.a)) progress.emplace(key, value == 1 ? 1 : 0);
        break;
      case Family::ChapterComplete:
        if (value != 0 && IndexInTable(info.a, bounds.chapterIds.size()))
          progress.emplace(key, value);
        break;
      case Family::RecentDay:
      case Family::RecentCount:
        if (value > 0 && IndexInTable(info.a, kRecentSlots)) progress.emplace(key, value);
        break;
    }
  }
  return progress;
}

// Holds progress from outside against this game's tables and returns the first entry that does not
// fit, or nothing. It runs ahead of Collect, which would drop the same entries without telling the
// player.
std::optional<Refusal> Check(const Progress& progress, const Bounds& bounds) {
  using Kind = Refusal::Kind;
  const auto count = static_cast<std::size_t>(std::max(bounds.puzzleCount, 0));
  for (const auto& [key, value] : progress) {
    const KeyInfo info = Classify(key);
    const auto outOfRange = [&key = key, value = value] {
      return Refuse(Kind::OutOfRange,
                    "Nilai di luar batas: " + key + " = " + std::to_string(value) + ".");
    };
    const bool flag = value == 0 || value == 1;
    switch (info.family) {
      case Family::None:
        return Refuse(Kind::UnknownKey, "Isi yang tidak dikenal: " + key + ".");
      case Family::Scalar: {
        const Scalar& scalar = kScalars[static_cast<std::size_t>(info.a)];
        if (scalar.range == Range::Flag && !flag) return outOfRange();
        if (scalar.range == Range::Size && (value < 1 || value > kMaxEntries)) return outOfRange();
        // A 0 is allowed here, unlike in Collect, because it means the same as an absent entry;
        // Collect then removes it.
        if (scalar.range == Range::Count && value < 0) return outOfRange();
        if (scalar.range == Range::Position && !IndexInTable(value, count)) {
          return Refuse(Kind::NotInTable, "Posisi main acak " + std::to_string(value) +
                                              " tidak ada di daftar tebakan game ini.");
        }
        break;
      }
      case Family::RiddleUnlocked:
      case Family::RiddleComplete:
        if (!flag) return outOfRange();
        if (bounds.riddles.count({info.a, info.b}) == 0 || !Representable(info.b)) {
          // Chapters are counted from 0 and shown from 1. Widening first keeps the + 1 from
          // overflowing at the largest int32_t.
          return Refuse(Kind::NotInTable, "Tebakan LEVEL " + std::to_string(int64_t{info.a} + 1) +
                                              " nomor " + std::to_string(info.b) +
                                              " tidak ada di game ini.");
        }
        break;
      case Family::SolveCount:
      case Family::ShownCount:
        if (!IndexInTable(info.a, count) || !Representable(info.a)) {
          return Refuse(Kind::NotInTable,
                        "Tebakan nomor urut " + std::to_string(info.a) + " tidak ada di game ini.");
        }
        break;
      case Family::ChapterUnlock:
        if (!flag) return outOfRange();
        if (!ChapterIdKnown(bounds, info.a)) {
          return Refuse(Kind::NotInTable,
                        "LEVEL dengan kode " + std::to_string(info.a) + " tidak ada di game ini.");
        }
        break;
      case Family::ChapterComplete:
        if (!IndexInTable(info.a, bounds.chapterIds.size())) {
          return Refuse(Kind::NotInTable,
                        "LEVEL " + std::to_string(int64_t{info.a} + 1) + " tidak ada di game ini.");
        }
        break;
      case Family::RecentDay:
      case Family::RecentCount:
        // The key is spelled correctly, but the chart has no such slot, so it is treated like a
        // key nobody knows.
        if (!IndexInTable(info.a, kRecentSlots)) {
          return Refuse(Kind::UnknownKey, "Isi yang tidak dikenal: " + key + ".");
        }
        if (value < 0) return outOfRange();
        break;
    }
  }
  return std::nullopt;
}

// Does not test the entries against any table, so the caller should pass what Collect returned.
std::string Encode(const Progress& progress) { return detail::Frame(kVersion, Body(progress)); }

namespace detail {
std::string Frame(int32_t version, const std::vector<uint8_t>& body) {
  // Layout: version, body length, body, then four checksum bytes with the highest first. Version 2
  // with a body of 10 bytes makes 1 + 1 + 10 + 4 = 16 bytes, or 128 bits, which take 26 symbols.
  Writer out;
  out.Varint(static_cast<uint32_t>(version));
  out.Varint(static_cast<uint32_t>(body.size()));
  out.Bytes(body);
  // Taken before its own bytes are appended. It covers the version and the length as well as the
  // body.
  const uint32_t crc = Crc32(out.bytes().data(), out.bytes().size());
  for (int shift = 24; shift >= 0; shift -= 8)
    out.bytes().push_back(static_cast<uint8_t>(crc >> shift));
  return ToLetters(out.bytes());
}
}  // namespace detail

// Undoes Frame from the outside in: letters to bytes, then length, checksum, version, body and
// contents. Each stage relies on the ones before it, and the first that fails decides the message.
Decoded Decode(std::string_view code, const Bounds& bounds) {
  using Kind = Refusal::Kind;
  Decoded result;
  const auto refuse = [&result](Kind kind, std::string message) {
    result.refusal = Refuse(kind, std::move(message));
    return result;
  };
  // Separators count towards this limit, as it is applied before a single character is read.
  if (code.size() > kMaxCodeLength)
    return refuse(Kind::TooLarge, "Kode terlalu panjang untuk kode progres.");
  std::vector<uint8_t> bytes;
  uint32_t buffer = 0;
  int bits = 0;
  std::size_t symbols = 0;
  for (char c : code) {
    const int value = SymbolValue(c);
    // A code may be split by spaces, dashes or line breaks. They are not counted as symbols, so a
    // text of dashes alone is reported as empty.
    if (value == -1) continue;
    if (value == -2)
      return refuse(Kind::BadCharacter,
                    "Kode memuat tanda " + Shown(c) + " yang tidak dipakai dalam kode.");
    ++symbols;
    // At most seven bits are waiting when five more arrive, so twelve bits hold everything still
    // needed.
    buffer = ((buffer << 5) | static_cast<uint32_t>(value)) & 0xFFFu;
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<uint8_t>(buffer >> bits));
    }
  }
  if (symbols == 0) return refuse(Kind::Empty, "Kode masih kosong.");
  // A complete code leaves fewer than five bits over. For 16 bytes, 26 symbols leave 2 bits; a
  // 27th leaves 7 without filling another byte, so the byte count alone would miss it.
  const bool extraSymbol = bits >= 5;
  const bool paddingSet = (buffer & ((1u << bits) - 1u)) != 0;

  Reader header(bytes.data(), bytes.size());
  const uint32_t version = header.Varint();
  const uint32_t length = header.Varint();
  if (!header.ok())
    return refuse(Kind::CutShort, "Kode terpotong: ada huruf yang hilang di ujungnya.");
  const std::size_t used = header.Consumed();
  // Added up in 64 bits, because the length is whatever the code claims and could wrap a 32-bit
  // size.
  const uint64_t expected = uint64_t{used} + length + 4;
  // Lengths are compared before the checksum so that a lost or extra letter gets its own message.
  if (bytes.size() < expected)
    return refuse(Kind::CutShort, "Kode terpotong: ada huruf yang hilang di ujungnya.");
  if (bytes.size() > expected || extraSymbol)
    return refuse(Kind::TooLong, "Kode kelebihan huruf: periksa ujungnya.");
  // The size equals expected here, which includes the four checksum bytes, so the subtraction
  // cannot wrap.
  const std::size_t signedSize = bytes.size() - 4;
  const uint32_t crc = Crc32(bytes.data(), signedSize);
  const uint32_t written = (uint32_t{bytes[signedSize]} << 24) |
                           (uint32_t{bytes[signedSize + 1]} << 16) |
                           (uint32_t{bytes[signedSize + 2]} << 8) | uint32_t{bytes[signedSize + 3]};
  // The padding bits lie outside the checksum. Without this test some wrong last letters would
  // pass.
  if (crc != written || paddingSet) {
    return refuse(Kind::Checksum,
                  "Kode salah: ada huruf yang keliru. Periksa lagi huruf demi huruf.");
  }
  // Tested only after the checksum holds, so a mistyped letter is not mistaken for a newer
  // version.
  if (version > static_cast<uint32_t>(kVersion)) {
    return refuse(Kind::NewerVersion,
                  "Kode ini dibuat oleh versi Dorimba yang lebih baru. Perbarui game dulu.");
  }
  if (version == 0) return refuse(Kind::Damaged, DamagedCode());
  result.version = static_cast<int32_t>(version);
  // This reader sees the body alone, so its AtEnd is the end of the body and not of the checksum.
  Reader body(bytes.data() + used, length);
  std::optional<Progress> progress = ReadBody(body, result.version);
  if (!progress) return refuse(Kind::Damaged, DamagedCode());
  if (auto refusal = Check(*progress, bounds)) {
    result.refusal = std::move(refusal);
    return result;
  }
  result.progress = Collect(*progress, bounds);
  return result;
}

std::string ToFile(const Progress& progress, std::string_view madeOn) {
  std::vector<std::pair<std::string, int64_t>> entries(progress.begin(), progress.end());
  // The ordered variant keeps the fields in the order they are set here.
  nlohmann::ordered_json file;
  file["format"] = kFileFormat;
  file["version"] = kVersion;
  file["made"] = madeOn;
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  for (const auto& [key, value] : progress) values[key] = value;
  file["progress"] = std::move(values);
  // Covers only the progress entries; the format, version and date are not part of it.
  file["checksum"] = Hex(FileChecksum(entries));
  return file.dump(1) + "\n";
}

// Reads what ToFile writes, from the outer form inwards: JSON, format name, version, field types,
// checksum, and last the entries themselves. Every type is tested before its value is taken,
// because a mismatched get would throw.
Decoded FromFile(std::string_view text, const Bounds& bounds) {
  using Kind = Refusal::Kind;
  Decoded result;
  const auto refuse = [&result](Kind kind, std::string message) {
    result.refusal = Refuse(kind, std::move(message));
    return result;
  };
  if (text.size() > kMaxFileBytes)
    return refuse(Kind::TooLarge, "Berkas terlalu besar untuk berkas progres.");
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    return refuse(Kind::Empty, "Berkas kosong.");
  // Each object's keys must be unique: a second "save_point" would otherwise win unseen.
  std::vector<std::set<std::string>> open;
  bool duplicate = false;
  const auto watch = [&open, &duplicate](int, nlohmann::json::parse_event_t event,
                                         nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    // One set of names per object still open, so the same name at two different depths is no
    // duplicate.
    if (event == Event::object_start) open.emplace_back();
    if (event == Event::object_end && !open.empty()) open.pop_back();
    if (event == Event::key && !open.empty() &&
        !open.back().insert(parsed.get<std::string>()).second) {
      duplicate = true;
    }
    return true;
  };
  // The last argument turns exceptions off: malformed text comes back as a discarded value, which
  // is tested next.
  const nlohmann::json file = nlohmann::json::parse(text.begin(), text.end(), watch, false);
  const std::string notOurs = "Berkas ini bukan berkas progres Dorimba.";
  if (file.is_discarded() || !file.is_object()) return refuse(Kind::NotProgress, notOurs);
  const auto format = file.find("format");
  if (format == file.end() || !format->is_string() || format->get<std::string>() != kFileFormat) {
    return refuse(Kind::NotProgress, notOurs);
  }
  // Reported only once the format name has matched, so a foreign JSON file is called foreign and
  // not damaged.
  if (duplicate) return refuse(Kind::Damaged, "Berkas rusak: ada isi yang tertulis dua kali.");
  const auto version = file.find("version");
  if (version == file.end() || !version->is_number_integer()) {
    return refuse(Kind::WrongType, "Berkas rusak: \"version\" harus berupa bilangan bulat.");
  }
  if (version->get<int64_t>() > kVersion) {
    return refuse(Kind::NewerVersion,
                  "Berkas ini dibuat oleh versi Dorimba yang lebih baru. Perbarui game dulu.");
  }
  if (version->get<int64_t>() < 1)
    return refuse(Kind::Damaged, "Berkas rusak: versinya tidak dikenal.");
  for (const auto& [name, value] : file.items()) {
    // These names are outside the checksum, so an extra field would not be noticed there.
    if (name != "format" && name != "version" && name != "made" && name != "progress" &&
        name != "checksum") {
      return refuse(Kind::UnknownKey, "Berkas memuat isi yang tidak dikenal: " + name + ".");
    }
  }
  const auto made = file.find("made");
  // The date may be missing, and its text is not examined.
  if (made != file.end() && !made->is_string()) {
    return refuse(Kind::WrongType, "Berkas rusak: \"made\" harus berupa tanggal.");
  }
  const auto values = file.find("progress");
  if (values == file.end() || !values->is_object()) {
    return refuse(Kind::WrongType, "Berkas rusak: \"progress\" harus berupa objek.");
  }
  const auto checksum = file.find("checksum");
  if (checksum == file.end() || !checksum->is_string()) {
    return refuse(Kind::WrongType, "Berkas rusak: \"checksum\" tidak ada.");
  }
  std::vector<std::pair<std::string, int64_t>> entries;
  for (const auto& [key, value] : values->items()) {
    if (!value.is_number_integer()) {
      return refuse(Kind::WrongType, "Berkas rusak: " + key + " harus berupa bilangan bulat.");
    }
    // Unsigned values above 2^63 read as floats, so every integer here fits in 64 bits.
    const auto number = value.is_number_unsigned() && value.get<uint64_t>() > uint64_t{INT64_MAX}
                            ? std::optional<int64_t>{}
                            : std::optional<int64_t>{value.get<int64_t>()};
    // Compared in 64 bits before the cast below: 2147483648 is refused here instead of turning
    // negative.
    if (!number || *number < std::numeric_limits<int32_t>::min() ||
        *number > std::numeric_limits<int32_t>::max()) {
      return refuse(Kind::OutOfRange, "Nilai di luar batas bilangan 32 bit: " + key + ".");
    }
    entries.emplace_back(key, *number);
  }
  // Brings the entries into the key order in which ToFile took its checksum, whatever their order
  // in the text.
  std::sort(entries.begin(), entries.end());
  // Compared as text, so only the lowercase, eight-digit form from Hex matches.
  if (checksum->get<std::string>() != Hex(FileChecksum(entries))) {
    return refuse(Kind::Checksum,
                  "Berkas rusak: isinya berubah sejak dibuat (checksum tidak cocok).");
  }
  Progress progress;
  for (const auto& [key, value] : entries) progress.emplace(key, static_cast<int32_t>(value));
  result.version = static_cast<int32_t>(version->get<int64_t>());
  if (auto refusal = Check(progress, bounds)) {
    result.refusal = std::move(refusal);
    return result;
  }
  result.progress = Collect(progress, bounds);
  return result;
}

// Keeps only the digits of the given date: "12-34" gives "dorimba-progres-1234.json". Without a
// digit the part after the last dash is empty.
std::string FileName(std::string_view madeOn) {
  std::string digits;
  for (char c : madeOn) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  return "dorimba-progres-" + digits + ".json";
}

std::string GroupThousands(int64_t value) {
  const bool negative = value < 0;
  // Through unsigned, so the most negative value has a magnitude too.
  std::string digits =
      std::to_string(negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
  // Dots go in from the right, so the positions still to come do not shift: 1234567 becomes
  // 1234.567 and then 1.234.567. Stopping above 0 keeps 123456 from getting a dot in front.
  for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ".");
  }
  return negative ? "-" + digits : digits;
}

// One line for the player, such as "Koin 1.250 · 12 bintang · LEVEL 1–3, 5". An absent coin entry
// reads as 0, and a star is a riddle completion flag of 1.
std::string Summary(const Progress& progress, const Bounds& bounds) {
  const auto point = progress.find("save_point");
  const int64_t coins = point == progress.end() ? 0 : point->second;
  int32_t stars = 0;
  for (const auto& [key, value] : progress) {
    if (value == 1 && Classify(key).family == Family::RiddleComplete) ++stars;
  }
  std::vector<int32_t> open;
  for (std::size_t index = 0; index < bounds.chapterIds.size(); ++index) {
    const auto stored = progress.find(NumberedKey(kChapterUnlock, bounds.chapterIds[index]));
    // The first chapter is open until a stored 0 says otherwise.
    const bool unlocked = stored == progress.end() ? index == 0 : stored->second == 1;
    // The number shown is the chapter's place in the table counted from 1, not its id.
    if (unlocked) open.push_back(static_cast<int32_t>(index) + 1);
  }
  std::string levels;
  for (std::size_t i = 0; i < open.size();) {
    // Joins neighbours into ranges: open chapters 1, 2, 3 and 5 give "1–3, 5". j runs to the end
    // of the range and i continues after it.
    std::size_t j = i;
    while (j + 1 < open.size() && open[j + 1] == open[j] + 1) ++j;
    if (!levels.empty()) levels += ", ";
    levels += std::to_string(open[i]);
    if (j > i) levels += "\xE2\x80\x93" + std::to_string(open[j]);
    i = j + 1;
  }
  std::string text =
      "Koin " + GroupThousands(coins) + " \xC2\xB7 " + std::to_string(stars) + " bintang \xC2\xB7 ";
  text += levels.empty() ? "belum ada LEVEL" : "LEVEL " + levels;
  return text;
}

}  // namespace ProgressCode
