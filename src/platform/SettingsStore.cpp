#include "platform/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/Log.h"

namespace platform {
namespace {

// Opening at start may wait this long for a lock; a frame's commit never waits (see Commit).
constexpr int kBusyTimeoutMilliseconds = 100;
// The last commit at exit may wait longer: nothing else is left to do.
constexpr int kFinalBusyTimeoutMilliseconds = 2000;
// A commit that found the file locked is tried again after this pause, doubled up to the most.
constexpr std::chrono::milliseconds kFirstBusyBackoff{50};
constexpr std::chrono::milliseconds kLongestBusyBackoff{2000};
// Rows that cannot be read are named in the log up to this many, then counted.
constexpr int kNamedSkippedRows = 3;
constexpr int kMaximumAsideNames = 100;
// Older backups of damaged files are removed: each may be as large as the save.
constexpr std::size_t kKeptBackups = 3;
// A failed reconnect is retried at once this many times (a disk freed a moment later), then
// after the growing pause that a held lock gets.
constexpr int kImmediateReconnects = 2;
// Longer keys are refused: one key the database rejects would block every later save.
constexpr std::size_t kMaximumKeyBytes = 64 * 1024;
// The exact text SQLite keeps for our table; a file whose table reads otherwise is not ours.
constexpr const char* kTableSql =
    "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID";
constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL) "
    "WITHOUT ROWID";
constexpr const char* kSchemaSql =
    "SELECT type, name, sql FROM sqlite_schema WHERE tbl_name = 'settings' OR type = 'trigger'";
constexpr const char* kSelectSql = "SELECT key, value FROM settings";
constexpr const char* kUpsertSql =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM settings WHERE key = ?1";

std::string Describe(const std::filesystem::path& file) {
  std::string text(1, '"');
  text += file.native();
  text.push_back('"');
  return text;
}

// SQLite reads "file:" names as URIs when the library is built that way, so every name is
// handed over as a URI of our own making, with the open mode spelled out.
std::string FileUri(const std::filesystem::path& file, std::string_view parameters) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(file, error);
  const std::string text = error ? file.string() : absolute.string();
  constexpr const char* kHexDigits = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char character : text) {
    const auto byte = static_cast<unsigned char>(character);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || byte == '/' || byte == '-' || byte == '_' ||
                       byte == '.' || byte == '~';
    if (plain) {
      uri.push_back(character);
    } else {
      uri.push_back('%');
      uri.push_back(kHexDigits[byte >> 4]);
      uri.push_back(kHexDigits[byte & 0x0F]);
    }
  }
  uri.push_back('?');
  uri.append(parameters);
  return uri;
}

// A name beside `file` for a backup of it, stamped with the time: "<file>.corrupt-YYYYmmdd-HHMMSS".
std::optional<std::filesystem::path> FreeAsideName(const std::filesystem::path& file,
                                                   std::string& problem) {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
  const std::string base = file.string() + ".corrupt-" + stamp;

  std::error_code error;
  std::filesystem::path target;
  for (int attempt = 0; attempt < kMaximumAsideNames; ++attempt) {
    std::filesystem::path candidate = attempt == 0 ? base : base + "-" + std::to_string(attempt);
    if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) {
      target = std::move(candidate);
      break;
    }
  }
  if (target.empty()) {
    problem = "no free name beside it";
    return std::nullopt;
  }
  return target;
}

std::atomic<std::size_t> gRowLoads{0};

}  // namespace

class SettingsStore::Database {
 public:
  // kSalvaged: the file is not wholly ours (rows that are no key and 32-bit value, foreign
  // schema entries) but its good rows read; `values` holds them.
  enum class Outcome { kReady, kSalvaged, kCorrupt, kUnavailable };
  enum class Access { kWritable, kReadOnly, kImmutable };
  struct Result {
    Outcome outcome{Outcome::kReady};
    int code{SQLITE_OK};
    std::string detail;
    std::unique_ptr<Database> database;
    ValueMap values;
  };

  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    sqlite3_close_v2(handle);
  }

  // Opens the file; a writable connection also gets WAL mode, the table and the prepared
  // statements. With `loadRows` every row is read and checked.
  static Result Connect(const std::filesystem::path& file, Access access, bool loadRows,
                        int busyMilliseconds = kBusyTimeoutMilliseconds);

  std::string ErrorText() const { return handle != nullptr ? sqlite3_errmsg(handle) : ""; }
  // Reads every row that is a text key with a 32-bit integer value; the others are skipped and
  // described in `skipped`.
  int LoadRows(ValueMap& values, std::string& problem, std::string& skipped);

  sqlite3* handle{nullptr};
  sqlite3_stmt* upsert{nullptr};
  sqlite3_stmt* remove{nullptr};

 private:
  static Result Failure(int code, std::string detail) {
    Result result;
    result.outcome = Classify(code);
    result.code = code;
    result.detail = std::move(detail);
    return result;
  }

  // Errors that say the file's content is unusable, as opposed to the file being out of reach.
  static Outcome Classify(int code) {
    switch (code & 0xFF) {
      case SQLITE_CORRUPT:
      case SQLITE_NOTADB:
      case SQLITE_FORMAT:
      case SQLITE_ERROR:
      case SQLITE_MISMATCH:
      case SQLITE_SCHEMA:
      case SQLITE_CONSTRAINT:
      case SQLITE_RANGE:
        return Outcome::kCorrupt;
      default:
        return Outcome::kUnavailable;
    }
  }

  int Execute(const char* sql) { return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr); }
  // Empty text: the schema is ours (or, read-only, absent); otherwise what is wrong with it.
  int CheckSchema(bool& tablePresent, std::string& problem);
  // An upper guess of the row count from the file size, so the map grows once.
  std::size_t EstimateRows();
};

std::size_t SettingsStore::Database::EstimateRows() {
  // A stored row takes at least this many bytes of a page, with its key and cell header.
  constexpr sqlite3_int64 kSmallestRowBytes = 24;
  constexpr sqlite3_int64 kMostRowsReserved = 4'000'000;
  sqlite3_int64 bytes = 0;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(
          handle, "SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()", -1,
          &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    bytes = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  return static_cast<std::size_t>(
      std::clamp<sqlite3_int64>(bytes / kSmallestRowBytes, 0, kMostRowsReserved));
}

int SettingsStore::Database::CheckSchema(bool& tablePresent, std::string& problem) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(handle, kSchemaSql, -1, &statement, nullptr);
  int rows = 0;
  while (code == SQLITE_OK) {
    const int step = sqlite3_step(statement);
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) {
      code = step;
      break;
    }
    ++rows;
    const auto column = [statement](int index) {
      const unsigned char* text = sqlite3_column_text(statement, index);
      return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    };
    if (column(0) != "table" || column(1) != "settings" || column(2) != kTableSql) {
      problem = "unexpected schema entry " + column(0) + " \"" + column(1) + "\"";
    }
  }
  if (code != SQLITE_OK) problem = ErrorText();
  sqlite3_finalize(statement);
  if (code == SQLITE_OK && rows > 1 && problem.empty()) problem = "unexpected schema entries";
  tablePresent = rows > 0;
  return code != SQLITE_OK ? code : (problem.empty() ? SQLITE_OK : SQLITE_CORRUPT);
}

int SettingsStore::Database::LoadRows(ValueMap& values, std::string& problem,
                                      std::string& skipped) {
  gRowLoads.fetch_add(1, std::memory_order_relaxed);
  values.reserve(EstimateRows());
  sqlite3_stmt* statement = nullptr;
  int skippedRows = 0;
  const auto skip = [&](const std::string& what) {
    if (++skippedRows <= kNamedSkippedRows) skipped += (skipped.empty() ? "" : ", ") + what;
  };
  int code = sqlite3_prepare_v2(handle, kSelectSql, -1, &statement, nullptr);
  while (code == SQLITE_OK) {
    const int step = sqlite3_step(statement);
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) {
      code = step;
      break;
    }
    if (sqlite3_column_type(statement, 0) != SQLITE_TEXT) {
      skip("a key that is not text");
      continue;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    const int length = sqlite3_column_bytes(statement, 0);
    std::string key(text != nullptr ? text : "",
                    text != nullptr ? static_cast<std::size_t>(length) : 0);
    const sqlite3_int64 value = sqlite3_column_int64(statement, 1);
    if (sqlite3_column_type(statement, 1) != SQLITE_INTEGER ||
        value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
      skip("key \"" + key.substr(0, 64) + "\" holds no 32-bit integer");
      continue;
    }
    if (key.size() > kMaximumKeyBytes) {
      skip("a key of " + std::to_string(key.size()) + " bytes");
      continue;
    }
    values.InsertOrAssign(key, static_cast<int32_t>(value));
  }
  if (skippedRows > kNamedSkippedRows) {
    skipped += " and " + std::to_string(skippedRows - kNamedSkippedRows) + " more";
  }
  if (skippedRows > 0) skipped = std::to_string(skippedRows) + " rows skipped: " + skipped;
  if (code != SQLITE_OK && problem.empty()) problem = ErrorText();
  sqlite3_finalize(statement);
  return code;
}

SettingsStore::Database::Result SettingsStore::Database::Connect(const std::filesystem::path& file,
                                                                 Access access, bool loadRows,
                                                                 int busyMilliseconds) {
  const bool writable = access == Access::kWritable;
  const std::string uri = FileUri(file, writable                      ? "mode=rwc"
                                        : access == Access::kReadOnly ? "mode=ro"
                                                                      : "mode=ro&immutable=1");
  const int flags = (writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
                    SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  auto database = std::make_unique<Database>();
  int code = sqlite3_open_v2(uri.c_str(), &database->handle, flags, nullptr);
  if (code != SQLITE_OK) {
    return Failure(code,
                   database->handle != nullptr ? database->ErrorText() : sqlite3_errstr(code));
  }
  sqlite3* handle = database->handle;
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_timeout(handle, busyMilliseconds);
  // The file may come from anywhere: nothing stored in it gets to run code of its own.
  sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);

  if (writable && sqlite3_db_readonly(handle, "main") == 1) {
    return Failure(SQLITE_READONLY, "the file is read-only");
  }
  // The file is judged before anything is written to it, so a file moved aside keeps every byte.
  bool tablePresent = false;
  std::string problem;
  code = database->CheckSchema(tablePresent, problem);
  // A schema that is not exactly ours (an extra index, say) is no reason to lose the rows that
  // still read: the store keeps them and starts a clean file with them.
  std::string salvage;
  if (code == SQLITE_CORRUPT && !problem.empty() && tablePresent && loadRows) {
    salvage = problem;
    problem.clear();
  } else if (code != SQLITE_OK) {
    return Failure(code, problem);
  }

  Result result;
  if (loadRows && tablePresent) {
    std::string skipped;
    code = database->LoadRows(result.values, problem, skipped);
    if (code != SQLITE_OK)
      return Failure(code, salvage.empty() ? problem : salvage + "; " + problem);
    if (!skipped.empty()) salvage += (salvage.empty() ? "" : "; ") + skipped;
  }
  if (!salvage.empty()) {
    result.outcome = Outcome::kSalvaged;
    result.detail = std::move(salvage);
    if (!writable) result.database = std::move(database);
    return result;
  }
  if (!writable) {
    result.database = std::move(database);
    return result;
  }
  // WAL with synchronous=NORMAL: a commit is one append to the log, and a killed process loses
  // no committed transaction.
  sqlite3_stmt* statement = nullptr;
  code = sqlite3_prepare_v2(handle, "PRAGMA journal_mode=WAL", -1, &statement, nullptr);
  if (code == SQLITE_OK && (code = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    if (mode == nullptr || std::string_view(mode) != "wal") {
      Log::Debug("settings: " + Describe(file) + " stays in journal mode " +
                 (mode != nullptr ? mode : "?"));
    }
    code = SQLITE_OK;
  }
  if (code != SQLITE_OK) problem = database->ErrorText();
  sqlite3_finalize(statement);
  if (code != SQLITE_OK) return Failure(code, problem);
  if ((code = database->Execute("PRAGMA synchronous=NORMAL")) != SQLITE_OK ||
      (code = database->Execute(kCreateSql)) != SQLITE_OK ||
      (code = sqlite3_prepare_v3(handle, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT,
                                 &database->upsert, nullptr)) != SQLITE_OK ||
      (code = sqlite3_prepare_v3(handle, kDeleteSql, -1, SQLITE_PREPARE_PERSISTENT,
                                 &database->remove, nullptr)) != SQLITE_OK) {
    return Failure(code, database->ErrorText());
  }
  result.database = std::move(database);
  return result;
}

namespace {
// Reads a file this store cannot lock through a copy of it and its write-ahead log.
SettingsStore::Database::Result ReadPrivateCopy(const std::filesystem::path& file) {
  using Database = SettingsStore::Database;
  std::error_code error;
  char name[64];
  std::snprintf(name, sizeof name, "dorimba-settings-%ld-%p", static_cast<long>(::getpid()),
                static_cast<const void*>(&file));
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error) / name;
  std::filesystem::remove_all(folder, error);
  Database::Result result;
  if (!error && std::filesystem::create_directories(folder, error) && !error) {
    const std::filesystem::path copy = folder / "settings.db";
    bool copied = std::filesystem::copy_file(file, copy, error) && !error;
    const std::filesystem::path log = file.string() + "-wal";
    if (copied && std::filesystem::exists(std::filesystem::status(log, error))) {
      copied = std::filesystem::copy_file(log, copy.string() + "-wal", error) && !error;
    }
    if (copied) result = Database::Connect(copy, Database::Access::kWritable, true);
    result.database.reset();
    std::filesystem::remove_all(folder, error);
    if (copied) return result;
  }
  // No room for a copy: the file alone is better than nothing.
  result = Database::Connect(file, Database::Access::kImmutable, true);
  if (result.outcome == Database::Outcome::kReady) {
    Log::Error("settings: " + Describe(file) +
               " read without its write-ahead log; the latest progress may be missing");
  }
  return result;
}

namespace fs = std::filesystem;

constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

bool SyncPath(const fs::path& path, bool folder) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (descriptor < 0) return false;
  const bool synced = ::fsync(descriptor) == 0;
  ::close(descriptor);
  return synced;
}

void SyncFolderOf(const fs::path& file) {
  SyncPath(file.has_parent_path() ? file.parent_path() : fs::path("."), true);
}

void RemoveWithSideFiles(const fs::path& file) {
  std::error_code error;
  fs::remove(file, error);
  for (const char* suffix : kSideSuffixes) fs::remove(file.string() + suffix, error);
}

// The file a replacement is written to, and the name it gets once it is complete and synced.
fs::path PartialName(const fs::path& file) { return file.string() + ".partial"; }
fs::path FreshName(const fs::path& file) { return file.string() + ".fresh"; }

// The backups beside `file` ("<file>.corrupt-…", not their side files), newest first.
std::vector<fs::path> Backups(const fs::path& file) {
  const std::string prefix = file.filename().string() + ".corrupt-";
  // The stamp, then the number added when a stamp was taken.
  std::vector<std::pair<std::pair<std::string, long>, fs::path>> found;
  std::error_code error;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    // YYYYmmdd-HHMMSS, optionally followed by -N; side files end in a suffix that is no number.
    if (rest.size() < 15) continue;
    const std::string stamp = rest.substr(0, 15);
    long number = 0;
    if (rest.size() > 15) {
      const std::string tail = rest.substr(15);
      if (tail.size() < 2 || tail[0] != '-' ||
          tail.find_first_not_of("0123456789", 1) != std::string::npos) {
        continue;
      }
      number = std::stol(tail.substr(1));
    }
    found.push_back({{stamp, number}, entry->path()});
  }
  std::sort(found.begin(), found.end(),
            [](const auto& left, const auto& right) { return left.first > right.first; });
  std::vector<fs::path> backups;
  for (auto& item : found) backups.push_back(std::move(item.second));
  return backups;
}

void PruneBackups(const fs::path& file) {
  const std::vector<fs::path> backups = Backups(file);
  for (std::size_t index = kKeptBackups; index < backups.size(); ++index)
    RemoveWithSideFiles(backups[index]);
}

// Writes every value into a new file in one transaction, synced to the disk before it returns.
bool WriteFreshFile(const fs::path& file, FlatStringMap& values, std::string& problem) {
  RemoveWithSideFiles(file);
  sqlite3* handle = nullptr;
  const std::string uri = FileUri(file, "mode=rwc");
  int code = sqlite3_open_v2(
      uri.c_str(), &handle,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  const auto run = [&](const char* sql) {
    if (code == SQLITE_OK) code = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
  };
  // A rollback journal, gone once the file is closed: the file is then all there is.
  run("PRAGMA journal_mode=DELETE");
  run("PRAGMA synchronous=FULL");
  run(kCreateSql);
  run("BEGIN");
  sqlite3_stmt* insert = nullptr;
  if (code == SQLITE_OK) {
    code = sqlite3_prepare_v2(handle, "INSERT INTO settings(key, value) VALUES(?1, ?2)", -1,
                              &insert, nullptr);
  }
  std::vector<std::pair<std::string_view, int32_t>> rows;
  rows.reserve(values.size());
  values.ForEach([&rows](std::string_view key, int32_t value) { rows.emplace_back(key, value); });
  std::sort(rows.begin(), rows.end());
  for (const auto& [key, value] : rows) {
    if (code != SQLITE_OK) break;
    code = sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (code == SQLITE_OK) code = sqlite3_bind_int(insert, 2, value);
    if (code == SQLITE_OK && (code = sqlite3_step(insert)) == SQLITE_DONE) code = SQLITE_OK;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  run("COMMIT");
  if (code != SQLITE_OK) {
    problem = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
  }
  sqlite3_close_v2(handle);
  if (code == SQLITE_OK && !SyncPath(file, false)) {
    problem = "cannot sync " + Describe(file);
    code = SQLITE_IOERR;
  }
  if (code != SQLITE_OK) RemoveWithSideFiles(file);
  return code == SQLITE_OK;
}

// Puts the complete fresh file in place of `file`. The old file, when there is one, is kept as
// a backup (its write-ahead log with it) before anything of it is removed, and its side files
// go before the rename, since SQLite would replay them into the fresh file. Either the old or
// the fresh file is in place at every moment; a start that finds the fresh one still beside it
// ends the work (see Open). The backup's name, or an empty one when there was no old file.
std::optional<fs::path> PutFreshInPlace(const fs::path& file, std::string& problem) {
  std::error_code error;
  fs::path aside;
  if (fs::exists(fs::symlink_status(file, error))) {
    const std::optional<fs::path> name = FreeAsideName(file, problem);
    if (!name) return std::nullopt;
    aside = *name;
    // A second name for the old file costs no room; where links are not possible, a copy.
    fs::create_hard_link(file, aside, error);
    if (error) {
      error.clear();
      fs::copy_file(file, aside, error);
    }
    const fs::path log = file.string() + "-wal";
    std::error_code absent;
    if (!error && fs::exists(fs::symlink_status(log, absent)))
      fs::copy_file(log, aside.string() + "-wal", error);
    if (error) {
      problem = "cannot keep the old file as " + Describe(aside) + ": " + error.message();
      RemoveWithSideFiles(aside);
      return std::nullopt;
    }
    SyncPath(aside, false);
  }
  for (const char* suffix : kSideSuffixes) {
    const fs::path side = file.string() + suffix;
    fs::remove(side, error);  // no error when there is nothing to remove
    if (error) {
      problem = "cannot remove " + Describe(side) + ": " + error.message();
      return std::nullopt;
    }
  }
  fs::rename(FreshName(file), file, error);
  if (error) {
    problem = "cannot rename the fresh file: " + error.message();
    return std::nullopt;
  }
  SyncFolderOf(file);
  PruneBackups(file);
  return aside;
}

// Replaces `file` with a fresh one holding exactly `values`, written under a temporary name
// and synced first, so a kill or a full disk at any step leaves the old file or the new one.
std::optional<fs::path> ReplaceWithFresh(const fs::path& file, FlatStringMap& values,
                                         std::string& problem) {
  const fs::path partial = PartialName(file);
  if (!WriteFreshFile(partial, values, problem)) return std::nullopt;
  std::error_code error;
  fs::rename(partial, FreshName(file), error);
  if (error) {
    problem = "cannot rename " + Describe(partial) + ": " + error.message();
    RemoveWithSideFiles(partial);
    return std::nullopt;
  }
  SyncFolderOf(file);
  return PutFreshInPlace(file, problem);
}

// What a kill during a replacement left: a fresh file, complete once it has its name, is put in
// place; a partial one is dropped. With no file at all, the newest backup that reads becomes the
// save: a start from nothing would lose everything the backup holds.
void RecoverBeforeOpening(const fs::path& file) {
  RemoveWithSideFiles(PartialName(file));
  std::error_code error;
  if (fs::exists(fs::symlink_status(FreshName(file), error))) {
    std::string problem;
    if (PutFreshInPlace(file, problem)) {
      Log::Error("settings: finished replacing " + Describe(file) +
                 " with the fresh file left by an interrupted run");
    } else {
      Log::Error("settings: cannot finish replacing " + Describe(file) + " (" + problem + ")");
    }
  }
  if (fs::exists(fs::symlink_status(file, error))) return;
  for (const fs::path& backup : Backups(file)) {
    SettingsStore::Database::Result read = ReadPrivateCopy(backup);
    if (read.outcome != SettingsStore::Database::Outcome::kReady &&
        read.outcome != SettingsStore::Database::Outcome::kSalvaged) {
      continue;
    }
    if (read.values.size() == 0) continue;
    std::string problem;
    const fs::path partial = PartialName(file);
    if (!WriteFreshFile(partial, read.values, problem)) {
      Log::Error("settings: cannot restore " + Describe(file) + " from " + Describe(backup) + " (" +
                 problem + ")");
      return;
    }
    fs::rename(partial, file, error);
    SyncFolderOf(file);
    if (error) {
      RemoveWithSideFiles(partial);
      Log::Error("settings: cannot restore " + Describe(file) + " from " + Describe(backup) + " (" +
                 error.message() + ")");
      return;
    }
    Log::Error("settings: no " + Describe(file) + " was found; restored " +
               std::to_string(read.values.size()) + " values from the backup " + Describe(backup));
    return;
  }
}
}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : _path(std::move(file)) {}

std::unique_ptr<SettingsStore> SettingsStore::InMemory() {
  return std::unique_ptr<SettingsStore>(new SettingsStore({}));
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::filesystem::path& file) {
  using Access = Database::Access;
  using Outcome = Database::Outcome;
  if (file.empty()) {
    Log::Error("settings: no store file given; running from memory");
    return InMemory();
  }
  std::unique_ptr<SettingsStore> store(new SettingsStore(file));
  std::error_code error;
  // A failure here shows up as a failure to open below.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
  RecoverBeforeOpening(file);

  Database::Result result = Database::Connect(file, Access::kWritable, true);
  if (result.outcome == Outcome::kUnavailable &&
      std::filesystem::exists(std::filesystem::status(file, error))) {
    // Out of reach for writing (read-only folder or file, locked): keep what it holds.
    Database::Result readOnly = Database::Connect(file, Access::kReadOnly, true);
    if (readOnly.outcome == Outcome::kUnavailable) {
      // Read without locks, the file alone lacks what is committed only in its write-ahead
      // log; a private copy of both shows everything committed.
      readOnly = ReadPrivateCopy(file);
      // A file that another process is writing can look torn to a reader without locks: that
      // is no proof of damage, so it is never moved aside on this evidence.
      if (readOnly.outcome == Outcome::kCorrupt) readOnly.outcome = Outcome::kUnavailable;
    }
    if (readOnly.outcome == Outcome::kReady || readOnly.outcome == Outcome::kSalvaged) {
      store->_values = std::move(readOnly.values);
      Log::Error(
          "settings: cannot write " + Describe(file) + " (" + result.detail + "); " +
          std::to_string(store->_values.size()) + " saved values kept in memory, saving retries" +
          (readOnly.outcome == Outcome::kSalvaged ? " (" + readOnly.detail + ")" : std::string()));
      return store;
    }
    if (readOnly.outcome == Outcome::kCorrupt) result = std::move(readOnly);
  }

  if (result.outcome == Outcome::kSalvaged) {
    // Every row that reads is kept in a fresh file; the old file stays beside it as a backup.
    std::string problem;
    store->_values = std::move(result.values);
    const std::optional<std::filesystem::path> aside =
        ReplaceWithFresh(file, store->_values, problem);
    if (!aside) {
      // The old file stays where it is, untouched, until a fresh one can be written.
      store->_needsFreshFile = true;
      store->_values.ForEach([&store](std::string_view key, int32_t) { store->MarkPending(key); });
      Log::Error("settings: " + Describe(file) + " holds rows that cannot be read (" +
                 result.detail + ") and " + "no fresh file can be written (" + problem + "); " +
                 std::to_string(store->_values.size()) +
                 " values kept in memory, the old file is left as it is and saving retries");
      return store;
    }
    Log::Error("settings: " + Describe(file) + " holds rows that cannot be read (" + result.detail +
               "); kept " + std::to_string(store->_values.size()) +
               " values, the old file is kept as " + Describe(*aside));
    store->ConnectToFreshFile();
    return store;
  }

  if (result.outcome == Outcome::kCorrupt) {
    std::string problem;
    FlatStringMap nothing;
    const std::optional<std::filesystem::path> aside = ReplaceWithFresh(file, nothing, problem);
    if (!aside) {
      store->_mayReconnect = false;
      Log::Error("settings: " + Describe(file) + " is corrupt (" + result.detail +
                 ") and cannot be replaced (" + problem + "); running from memory");
      return store;
    }
    Log::Error("settings: " + Describe(file) + " is corrupt (" + result.detail +
               "); moved aside to " + Describe(*aside) + ", starting empty");
    result = Database::Connect(file, Access::kWritable, true);
  }

  if (result.outcome == Outcome::kReady) {
    store->_database = std::move(result.database);
    // From here on a lock held by someone else is met with a later retry, never a wait.
    sqlite3_busy_timeout(store->_database->handle, 0);
    store->_values = std::move(result.values);
    Log::Debug("settings: " + std::to_string(store->_values.size()) + " values from " +
               Describe(file));
    return store;
  }
  Log::Error("settings: cannot open or create " + Describe(file) + " (" + result.detail +
             "); running from memory, saving retries");
  return store;
}

SettingsStore::~SettingsStore() {
  // The last chance to save: wait for a lock a while, and ignore the retry pause.
  if (_database != nullptr) sqlite3_busy_timeout(_database->handle, kFinalBusyTimeoutMilliseconds);
  _retryAt = {};
  if (!_pending.empty() && !Flush()) {
    Log::Error("settings: " + std::to_string(_pending.size()) + " unsaved changes are lost");
  }
}

int32_t SettingsStore::GetInt(std::string_view key, int32_t defaultValue) const {
  const int32_t* found = _values.Find(key);
  return found != nullptr ? *found : defaultValue;
}

bool SettingsStore::HasKey(std::string_view key) const { return _values.Contains(key); }

void SettingsStore::MarkPending(std::string_view key) {
  if (_pending.find(key) == _pending.end()) _pending.emplace(key);
}

bool SettingsStore::SetInt(std::string_view key, int32_t value) {
  if (key.size() > kMaximumKeyBytes) {
    Log::Error("settings: refused a key of " + std::to_string(key.size()) + " bytes");
    return false;
  }
  if (int32_t* found = _values.Find(key)) {
    // Unchanged values are common (whole tables are saved at once) and need no disk write.
    if (*found == value) return true;
    *found = value;
  } else {
    _values.InsertOrAssign(key, value);
  }
  MarkPending(key);
  return true;
}

void SettingsStore::DeleteKey(std::string_view key) {
  if (!_values.Erase(key)) return;
  MarkPending(key);
}

bool SettingsStore::HasPendingWrites() const { return !_pending.empty(); }
void SettingsStore::ForEach(
    const std::function<void(std::string_view key, int32_t value)>& visit) const {
  _values.ForEach([&visit](std::string_view key, int32_t value) { visit(key, value); });
}
std::size_t SettingsStore::Size() const { return _values.size(); }
bool SettingsStore::IsPersistent() const { return _database != nullptr; }
const std::filesystem::path& SettingsStore::Path() const { return _path; }
void SettingsStore::InjectWriteFailureForTesting(bool fail) { _injectWriteFailure = fail; }

bool SettingsStore::IsBusy(int code) {
  return (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
}

void SettingsStore::BackOff(std::chrono::steady_clock::time_point now) {
  _busyBackoff = _busyBackoff.count() == 0 ? kFirstBusyBackoff
                                           : std::min(_busyBackoff * 2, kLongestBusyBackoff);
  _retryAt = now + _busyBackoff;
}

bool SettingsStore::ReportFailure(int code, std::string_view detail) {
  const int kind = code & 0xFF;
  if (std::find(_loggedFailureKinds.begin(), _loggedFailureKinds.end(), kind) ==
      _loggedFailureKinds.end()) {
    _loggedFailureKinds.push_back(kind);
    Log::Error("settings: cannot save " + std::to_string(_pending.size()) + " changes to " +
               (_path.empty() ? std::string("memory") : Describe(_path)) + " (" +
               std::string(detail) + "); they stay in memory and saving retries");
  }
  return false;
}

int SettingsStore::WritePending(std::string& problem) {
  sqlite3* handle = _database->handle;
  const auto rollBack = [handle] {
    if (sqlite3_get_autocommit(handle) == 0) {
      sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  };
  // A rollback that failed last time leaves its transaction open.
  rollBack();
  int code = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    problem = sqlite3_errmsg(handle);
    return code;
  }
  // In key order the rows go into the tree's pages one after another; a large save is several
  // times faster than in hash order.
  std::vector<const std::string*> keys;
  keys.reserve(_pending.size());
  for (const std::string& key : _pending) keys.push_back(&key);
  std::sort(keys.begin(), keys.end(),
            [](const std::string* left, const std::string* right) { return *left < *right; });
  for (const std::string* pendingKey : keys) {
    const std::string& key = *pendingKey;
    const int32_t* found = _values.Find(key);
    sqlite3_stmt* statement = found != nullptr ? _database->upsert : _database->remove;
    code = sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (code == SQLITE_OK && found != nullptr) {
      code = sqlite3_bind_int(statement, 2, *found);
    }
    if (code == SQLITE_OK) {
      code = sqlite3_step(statement);
      if (code == SQLITE_DONE) code = SQLITE_OK;
    }
    if (code != SQLITE_OK) problem = sqlite3_errmsg(handle);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (code != SQLITE_OK) {
      rollBack();
      return code;
    }
  }
  if (_injectWriteFailure) {
    rollBack();
    problem = sqlite3_errstr(SQLITE_FULL);
    return SQLITE_FULL;
  }
  code = sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    problem = sqlite3_errmsg(handle);
    rollBack();
  }
  return code;
}

// A file can read well and still be damaged where reading did not look, so that every write
// fails: the game would play on and never save again. What the store holds is all that the
// file held plus the game's changes, so a fresh file with all of it loses nothing.
int SettingsStore::ReplaceDamagedFile(std::string& problem) {
  Log::Error("settings: " + Describe(_path) + " is damaged (" + problem + ")");
  _database.reset();
  // From here on every value is written, by this commit or, if it fails, by a later one.
  _values.ForEach([this](std::string_view key, int32_t) { MarkPending(key); });
  std::string replaceProblem;
  const std::optional<std::filesystem::path> aside =
      ReplaceWithFresh(_path, _values, replaceProblem);
  if (!aside) {
    _needsFreshFile = true;
    problem = "no fresh file can be written: " + replaceProblem;
    return SQLITE_CORRUPT;
  }
  Log::Error("settings: kept the damaged file as " + Describe(*aside) + "; saved " +
             std::to_string(_values.size()) + " values into a fresh one");
  ConnectToFreshFile();
  return SQLITE_OK;
}

void SettingsStore::ConnectToFreshFile() {
  // The fresh file holds every value: nothing is pending any more, connected or not.
  _pending.clear();
  _needsFreshFile = false;
  Database::Result fresh = Database::Connect(_path, Database::Access::kWritable, false);
  if (fresh.outcome != Database::Outcome::kReady) return;
  _database = std::move(fresh.database);
  sqlite3_busy_timeout(_database->handle, 0);
}

std::size_t SettingsStore::RowLoadsForTesting() {
  return gRowLoads.load(std::memory_order_relaxed);
}

bool SettingsStore::Flush() {
  if (_pending.empty()) return true;
  // Inside a frame a flush is the frame's commit point: the writes of one frame reach the file
  // together or not at all, even when the game asks for several flushes during it.
  if (_frameDepth > 0) return true;
  return Commit();
}

void SettingsStore::BeginFrame() { ++_frameDepth; }

bool SettingsStore::EndFrame() {
  if (_frameDepth > 0) --_frameDepth;
  if (_frameDepth > 0) return true;
  return Commit();
}

bool SettingsStore::Commit() {
  if (_pending.empty()) return true;
  // A file another process holds is not waited for: a frame would stall on every commit. The
  // writes stay pending and a later frame tries again, less often while the lock lasts.
  const auto now = std::chrono::steady_clock::now();
  if (now < _retryAt) return false;
  if (_database == nullptr) {
    if (_path.empty()) {
      if (_injectWriteFailure) return ReportFailure(SQLITE_FULL, sqlite3_errstr(SQLITE_FULL));
      _pending.clear();
      return true;
    }
    if (!_mayReconnect) return ReportFailure(SQLITE_CORRUPT, "the corrupt file is left as it is");
    if (_needsFreshFile) {
      std::string problem;
      const std::optional<std::filesystem::path> aside = ReplaceWithFresh(_path, _values, problem);
      if (!aside) {
        if (++_failedReconnects > kImmediateReconnects) BackOff(now);
        return ReportFailure(SQLITE_FULL, problem);
      }
      Log::Error("settings: saved " + std::to_string(_values.size()) + " values into a fresh " +
                 Describe(_path) + "; the old file is kept as " + Describe(*aside));
      _failedReconnects = 0;
      _busyBackoff = {};
      ConnectToFreshFile();
      _loggedFailureKinds.clear();
      if (_commitListener) _commitListener();
      return true;
    }
    // The connection is made writable before any row is read: a file that stays out of reach
    // (a full disk) then costs a frame an open, not a read of the whole save.
    Database::Result result = Database::Connect(_path, Database::Access::kWritable, false, 0);
    if (result.outcome == Database::Outcome::kReady) {
      std::string problem;
      std::string skipped;
      const int code = result.database->LoadRows(result.values, problem, skipped);
      if (code != SQLITE_OK) {
        result.outcome = Database::Outcome::kUnavailable;
        result.code = code;
        result.detail = problem;
      } else if (!skipped.empty()) {
        result.outcome = Database::Outcome::kSalvaged;
        result.detail = skipped;
      }
    }
    if (result.outcome != Database::Outcome::kReady) {
      if (IsBusy(result.code) || ++_failedReconnects > kImmediateReconnects) BackOff(now);
      return ReportFailure(result.code, result.detail);
    }
    _failedReconnects = 0;
    _database = std::move(result.database);
    // The file is the truth for every key the player has not changed since the store lost it:
    // what was read then may be older than what the file holds now. What was written or
    // deleted since then wins.
    std::vector<std::string> gone;
    _values.ForEach([&](std::string_view key, int32_t) {
      if (_pending.find(key) == _pending.end() && !result.values.Contains(key))
        gone.emplace_back(key);
    });
    for (const std::string& key : gone) _values.Erase(key);
    result.values.ForEach([this](std::string_view key, int32_t value) {
      if (_pending.find(key) == _pending.end()) _values.InsertOrAssign(key, value);
    });
    Log::Debug("settings: " + Describe(_path) + " is writable again");
  }
  std::string problem;
  int code = WritePending(problem);
  if ((code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB)
    code = ReplaceDamagedFile(problem);
  if (code != SQLITE_OK) {
    if (IsBusy(code)) BackOff(now);
    return ReportFailure(code, problem);
  }
  _busyBackoff = {};
  _pending.clear();
  if (!_loggedFailureKinds.empty()) {
    _loggedFailureKinds.clear();
    Log::Debug("settings: saving works again");
  }
  if (_commitListener) _commitListener();
  return true;
}

void SettingsStore::SetCommitListener(std::function<void()> listener) {
  _commitListener = std::move(listener);
}

namespace {

std::unique_ptr<SettingsStore>& InstalledStore() {
  static std::unique_ptr<SettingsStore> store = [] {
    // Creating the log's state first makes it outlive this store, which may log when it
    // commits at exit.
    (void)IsDevelopmentBuild();
    return SettingsStore::InMemory();
  }();
  return store;
}

}  // namespace

SettingsStore& Settings() { return *InstalledStore(); }

void InstallSettings(std::unique_ptr<SettingsStore> store) {
  if (store == nullptr) store = SettingsStore::InMemory();
  std::unique_ptr<SettingsStore>& slot = InstalledStore();
  slot->Flush();
  slot.swap(store);  // the previous store closes when `store` goes out of scope
}

}  // namespace platform
