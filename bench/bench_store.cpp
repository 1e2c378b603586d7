// Times the settings store on a save the size of a long-played game (400,000 keys) and compares
// a frame's commit with rewriting one XML file of every key, as mobile preference stores save.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/SettingsStore.h"

namespace {

// Fills a settings store on disk with 400,000 keys, then measures the first save, reopening, small
// commits and reading every key back, and sets the commits against rewriting the same keys as one
// XML file. The order matters: the filled store is closed before it is opened again, and the later
// stages work on the file the first one left. One list of key names from GameKeys serves the fill,
// the changes, the reads and the XML writer. Repeated timings become medians, and a failed flush
// shows in both the report and the exit code.
constexpr int kChapters = 100;
constexpr int kPuzzlesPerChapter = 2000;  // two keys per riddle: 400,000 keys
constexpr int kOpenRuns = 5;
constexpr int kFlushRuns = 21;
constexpr int kChangedKeysPerFlush = 10;
constexpr int kXmlRuns = 5;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Returns the upper middle of a sorted copy, index 10 for 21 runs and index 2 for 5; the input
// must hold at least one value.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<std::string> GameKeys() {
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(kChapters) * kPuzzlesPerChapter * 2);
  for (int chapter = 0; chapter < kChapters; ++chapter) {
    for (int puzzle = 1; puzzle <= kPuzzlesPerChapter; ++puzzle) {
      const std::string suffix = "_ch_" + std::to_string(chapter) + "_pz_" + std::to_string(puzzle);
      // Each riddle adds its unlocked key at an even index and its complete key at the next odd
      // one, so chapter 1, puzzle 1 sits at 4000 and 4001. The fill by index % 2 therefore stores
      // 0 for unlocked and 1 for complete.
      keys.push_back("save_PuzzleUnlocked" + suffix);
      keys.push_back("save_PuzzleComplete" + suffix);
    }
  }
  return keys;
}

// Makes text fit for an attribute in double quotes, which is why an apostrophe passes unchanged.
// Each input character is looked at once, so the & of an entity just written is not escaped again.
void AppendEscaped(std::string& out, const std::string& text) {
  for (const char character : text) {
    switch (character) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(character);
    }
  }
}

// The whole map is serialised and written to a temporary file that is renamed over the old one.
// Returns the time in milliseconds, or a negative number when the file could not be written.
double RewriteXml(const std::filesystem::path& file, const std::vector<std::string>& keys,
                  int round, bool sync) {
  // Building the text is part of the measured time, since this way of saving has to repeat it for
  // every change.
  const Clock::time_point start = Clock::now();
  std::string text = "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n";
  // The longest keys have 33 characters and make lines of 63 bytes, so 64 a key holds the whole
  // map without growing the string again.
  text.reserve(keys.size() * 64);
  for (std::size_t index = 0; index < keys.size(); ++index) {
    text += "    <int name=\"";
    AppendEscaped(text, keys[index]);
    text += "\" value=\"";
    // The round shifts the parity, so every value flips between 0 and 1 from one round to the
    // next.
    text += std::to_string(static_cast<int>((index + static_cast<std::size_t>(round)) % 2));
    text += "\" />\n";
  }
  text += "</map>\n";

  const std::string temporary = file.string() + ".tmp";
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (descriptor < 0) return -1;
  std::size_t written = 0;
  while (written < text.size()) {
    // write may accept only part of the data, so each call goes on from the bytes already taken.
    const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  // Flushed before the rename, so the new contents reach the disk before the old file's name
  // points to them.
  if (sync) ::fsync(descriptor);
  ::close(descriptor);
  // A short write returns before the rename is tried, so an incomplete file never replaces the
  // previous one.
  if (written != text.size() || ::rename(temporary.c_str(), file.c_str()) != 0) return -1;
  return MillisecondsSince(start);
}

}  // namespace

int main() {
  platform::Log::SetQuiet(true);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("dorimba-bench-store-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "settings.db";
  const std::vector<std::string> keys = GameKeys();

  double fillMilliseconds = 0;
  {
    // This store lives only in the enclosing block, so it is closed before the opening runs start
    // on its file.
    auto store = platform::SettingsStore::Open(file);
    if (!store->IsPersistent()) {
      std::fprintf(stderr, "cannot create %s\n", file.c_str());
      return 1;
    }
    for (std::size_t index = 0; index < keys.size(); ++index) {
      store->SetInt(keys[index], static_cast<int32_t>(index % 2));
    }
    // The clock starts once all values are set, so only the commit is measured.
    const Clock::time_point start = Clock::now();
    if (!store->Flush()) {
      std::fprintf(stderr, "the first save failed\n");
      return 1;
    }
    fillMilliseconds = MillisecondsSince(start);
  }

  std::vector<double> openTimes;
  std::size_t loadedKeys = 0;
  for (int run = 0; run < kOpenRuns; ++run) {
    const Clock::time_point start = Clock::now();
    auto store = platform::SettingsStore::Open(file);
    openTimes.push_back(MillisecondsSince(start));
    loadedKeys = store->Size();
  }

  auto store = platform::SettingsStore::Open(file);
  std::vector<double> flushTimes;
  bool flushesSucceeded = true;
  for (int run = 0; run < kFlushRuns; ++run) {
    for (int change = 0; change < kChangedKeysPerFlush; ++change) {
      // The two strides scatter the changes over the table: run 20, change 9 gives 158380 + 360081
      // = 518461, which wraps to 118461. Within a run the ten offsets stay below 400,000, so each
      // flush has ten different keys.
      const std::size_t index =
          (static_cast<std::size_t>(run) * 7919 + static_cast<std::size_t>(change) * 40009) %
          keys.size();
      // Adding one to the stored value makes sure that each key really changes and the flush has
      // something to write.
      store->SetInt(keys[index], store->GetInt(keys[index], 0) + 1);
    }
    const Clock::time_point start = Clock::now();
    // Flush stands on the left of &&, so it still runs after an earlier one has failed.
    flushesSucceeded = store->Flush() && flushesSucceeded;
    flushTimes.push_back(MillisecondsSince(start));
  }

  const Clock::time_point readStart = Clock::now();
  int64_t sum = 0;
  // The sum is printed later, which keeps the compiler from dropping the reads.
  for (const std::string& key : keys) sum += store->GetInt(key, 0);
  const double readMilliseconds = MillisecondsSince(readStart);
  // The store is closed before the XML runs and before the size of its file is taken.
  store.reset();

  std::vector<double> xmlTimes;
  std::vector<double> xmlSyncTimes;
  const std::filesystem::path xml = folder / "preferences.xml";
  for (int run = 0; run < kXmlRuns; ++run) {
    xmlTimes.push_back(RewriteXml(xml, keys, run, false));
    xmlSyncTimes.push_back(RewriteXml(xml, keys, run, true));
  }
  // With an error code the file calls below report trouble through it and do not throw.
  std::error_code error;
  const auto databaseBytes = std::filesystem::file_size(file, error);
  const auto xmlBytes = std::filesystem::file_size(xml, error);

  const double openMedian = Median(openTimes);
  const double flushMedian = Median(flushTimes);
  const double xmlMedian = Median(xmlTimes);
  const double xmlSyncMedian = Median(xmlSyncTimes);
  std::printf("settings store benchmark, %zu keys (database %.1f MB, XML %.1f MB)\n", keys.size(),
              static_cast<double>(databaseBytes) / 1e6, static_cast<double>(xmlBytes) / 1e6);
  std::printf("first save of all keys, one transaction: %8.2f ms\n", fillMilliseconds);
  std::printf("open (median of %d), %zu keys loaded:  %8.2f ms   goal < 300 ms\n", kOpenRuns,
              loadedKeys, openMedian);
  std::printf("flush of %d changed keys (median of %d): %8.3f ms   goal < 5 ms (max %.3f ms)%s\n",
              kChangedKeysPerFlush, kFlushRuns, flushMedian,
              *std::max_element(flushTimes.begin(), flushTimes.end()),
              flushesSucceeded ? "" : "  SOME FLUSHES FAILED");
  std::printf("read of every key from memory:          %8.2f ms   (checksum %lld)\n",
              readMilliseconds, static_cast<long long>(sum));
  std::printf("XML rewrite + rename (median of %d):     %8.2f ms\n", kXmlRuns, xmlMedian);
  std::printf("XML rewrite + fsync + rename (median):   %8.2f ms\n", xmlSyncMedian);
  // Guards the division, as a median of zero would give no usable ratio.
  if (flushMedian > 0) {
    std::printf("XML rewrite / store flush:               %8.0f x (with fsync %.0f x)\n",
                xmlMedian / flushMedian, xmlSyncMedian / flushMedian);
  }
  std::filesystem::remove_all(folder, error);
  return flushesSucceeded ? 0 : 1;
}
