#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/SettingsStore.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on the file through a connection of the test's own, as another program would.
void RunSql(const fs::path& file, const std::string& sql) {
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &handle), SQLITE_OK);
  char* message = nullptr;
  const int code = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &message);
  const std::string text = message != nullptr ? message : "";
  sqlite3_free(message);
  sqlite3_close(handle);
  ASSERT_EQ(code, SQLITE_OK) << text;
}

int64_t CountRows(const fs::path& file) {
  sqlite3* handle = nullptr;
  int64_t count = -1;
  if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT count(*) FROM settings", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      count = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(handle);
  return count;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    _root = fs::temp_directory_path() / ("dorimba-store-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(_root);
    // Characters that mean something in SQLite file URIs, so every case proves the name escaping.
    _folder = _root / "data ?#%41 ünï";
    fs::create_directories(_folder);
    _file = _folder / "settings.db";
    _log = _root / "log.txt";
    Log::SetFile(_log);
  }

  void TearDown() override {
    Log::SetFile({});
    std::error_code error;
    fs::permissions(_folder, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(_root, error);
  }

  std::vector<std::string> ErrorLines() const {
    std::vector<std::string> lines;
    std::ifstream in(_log);
    for (std::string line; std::getline(in, line);) {
      if (line.find("[error]") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(_folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path _root;
  fs::path _folder;
  fs::path _file;
  fs::path _log;
};

TEST_F(SettingsStoreTest, ValuesSurviveReopeningAndDeletedKeysStayGone) {
  {
    auto store = SettingsStore::Open(_file);
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->Path(), _file);
    EXPECT_EQ(store->Size(), 0u);
    store->SetInt("save_hint", 42);
    store->SetInt("save_point", -7);
    store->SetInt("save_chapter_unlock2", 1);
    EXPECT_TRUE(store->Flush());
  }
  EXPECT_TRUE(fs::exists(_file));
  {
    auto store = SettingsStore::Open(_file);
    EXPECT_EQ(store->Size(), 3u);
    EXPECT_EQ(store->GetInt("save_hint", 50), 42);
    EXPECT_EQ(store->GetInt("save_point", 0), -7);
    EXPECT_TRUE(store->HasKey("save_chapter_unlock2"));
    EXPECT_FALSE(store->HasKey("save_chapter_unlock3"));
    EXPECT_EQ(store->GetInt("save_chapter_unlock3", 9), 9);
    EXPECT_FALSE(store->HasPendingWrites());

    store->DeleteKey("save_chapter_unlock2");
    EXPECT_FALSE(store->HasKey("save_chapter_unlock2"));
    EXPECT_EQ(store->GetInt("save_chapter_unlock2", 5), 5);
    store->SetInt("save_hint", 43);
    EXPECT_TRUE(store->Flush());
  }
  auto store = SettingsStore::Open(_file);
  EXPECT_EQ(store->Size(), 2u);
  EXPECT_FALSE(store->HasKey("save_chapter_unlock2"));
  EXPECT_EQ(store->GetInt("save_hint", 50), 43);
  EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(SettingsStoreTest, OnlyRealChangesArePending) {
  auto store = SettingsStore::Open(_file);
  store->SetInt("save_point", 3);
  ASSERT_TRUE(store->Flush());

  store->SetInt("save_point", 3);
  store->DeleteKey("never_stored");
  EXPECT_FALSE(store->HasPendingWrites());

  store->SetInt("save_point", 4);
  EXPECT_TRUE(store->HasPendingWrites());
  store->DeleteKey("save_point");
  store->SetInt("save_point", 3);
  // Deleted and written back to what the file holds: still pending, and harmless to commit.
  EXPECT_TRUE(store->Flush());
  EXPECT_FALSE(store->HasPendingWrites());
  EXPECT_EQ(CountRows(_file), 1);
}

// Writes stay in memory until Flush, which puts all of them into the log as one commit: the
// table's single leaf page is appended once, where a commit per key would append it per key.
TEST_F(SettingsStoreTest, FlushCommitsEveryPendingWriteInOneTransaction) {
  auto store = SettingsStore::Open(_file);
  constexpr int kKeys = 5;
  for (int index = 0; index < kKeys; ++index) {
    store->SetInt("save_puzzlePlayed_" + std::to_string(index), index);
  }
  EXPECT_EQ(CountRows(_file), 0);
  const fs::path log = _file.string() + "-wal";
  const uintmax_t logBefore = fs::file_size(log);

  ASSERT_TRUE(store->Flush());
  EXPECT_FALSE(store->HasPendingWrites());
  EXPECT_EQ(CountRows(_file), kKeys);
  constexpr uintmax_t kFrameHeaderBytes = 24;
  constexpr uintmax_t kPageBytes = 4096;
  EXPECT_EQ(fs::file_size(log) - logBefore, kFrameHeaderBytes + kPageBytes);
}

TEST_F(SettingsStoreTest, DestructorCommitsPendingWrites) {
  {
    auto store = SettingsStore::Open(_file);
    store->SetInt("PuzzlePlayed", 12);
    store->SetInt("first", 1);
    ASSERT_TRUE(store->Flush());
    store->SetInt("PuzzlePlayed", 13);
    store->DeleteKey("first");
    ASSERT_TRUE(store->HasPendingWrites());
  }
  auto store = SettingsStore::Open(_file);
  EXPECT_EQ(store->GetInt("PuzzlePlayed", 0), 13);
  EXPECT_FALSE(store->HasKey("first"));
}

// A process killed right after a Flush (no destructor, no checkpoint) still finds the commit on
// the next start, and nothing that was written after it.
TEST_F(SettingsStoreTest, AKilledProcessKeepsWhatItFlushed) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = SettingsStore::Open(_file);
    store->SetInt("save_hint", 77);
    store->SetInt("save_point", 5);
    const bool flushed = store->Flush();
    store->SetInt("save_point", 6);
    store->SetInt("unflushed", 1);
    if (!flushed) _exit(3);
    kill(getpid(), SIGKILL);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  EXPECT_TRUE(fs::exists(_file.string() + "-wal"));

  auto store = SettingsStore::Open(_file);
  EXPECT_EQ(store->GetInt("save_hint", 50), 77);
  EXPECT_EQ(store->GetInt("save_point", 0), 5);
  EXPECT_FALSE(store->HasKey("unflushed"));
}

TEST_F(SettingsStoreTest, ExtremeValuesAndUnusualKeysRoundTrip) {
  struct Case {
    std::string key;
    int32_t value;
  };
  const std::vector<Case> cases = {
      {"save_hint", std::numeric_limits<int32_t>::min()},
      {"save_point", std::numeric_limits<int32_t>::max()},
      {"save_minus_one", -1},
      {"it's \"quoted\"", 11},
      {"x'); DROP TABLE settings; --", 12},
      {"teka-teki_ñ_日本_🙂", 13},
      {"", 14},
      {std::string("a\0b", 3), 15},
      {"a", 16},
      {"trailing space ", 17},
      {"trailing space", 18},
  };
  {
    auto store = SettingsStore::Open(_file);
    for (const Case& item : cases) store->SetInt(item.key, item.value);
  }
  auto store = SettingsStore::Open(_file);
  EXPECT_EQ(store->Size(), cases.size());
  for (const Case& item : cases) {
    EXPECT_TRUE(store->HasKey(item.key)) << item.key;
    EXPECT_EQ(store->GetInt(item.key, 0), item.value) << item.key;
  }
}

struct CorruptCase {
  const char* name;
  // Leaves a damaged store file at the given path.
  std::function<void(const fs::path&)> damage;
};

void WriteTableWith(const fs::path& file, const std::string& insert) {
  RunSql(file,
         "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;"
         "INSERT INTO settings VALUES('save_hint', 3);" +
             insert);
}

const CorruptCase kCorruptCases[] = {
    {"GarbageBytes",
     [](const fs::path& file) {
       std::string bytes(8192, '\0');
       uint32_t state = 12345;
       for (char& byte : bytes) {
         state = state * 1664525u + 1013904223u;
         byte = static_cast<char>(state >> 24);
       }
       WriteBytes(file, bytes);
     }},
    {"DatabaseHeaderFollowedByGarbage",
     [](const fs::path& file) {
       std::string bytes(std::string("SQLite format 3") + '\0');
       bytes.append(4096, '\x5A');
       WriteBytes(file, bytes);
     }},
    {"TruncatedDatabase",
     [](const fs::path& file) {
       {
         auto store = SettingsStore::Open(file);
         for (int index = 0; index < 3000; ++index) {
           store->SetInt("save_PuzzleComplete_ch_1_pz_" + std::to_string(index), index);
         }
       }
       fs::resize_file(file, fs::file_size(file) / 2);
     }},
    {"ForeignTable",
     [](const fs::path& file) {
       RunSql(file,
              "CREATE TABLE settings(name TEXT, amount INTEGER); INSERT INTO settings VALUES('a', "
              "1);");
     }},
};

void PrintTo(const CorruptCase& item, std::ostream* out) { *out << item.name; }

class SettingsStoreCorruptTest : public SettingsStoreTest,
                                 public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(SettingsStoreCorruptTest, CorruptFileIsMovedAsideAndAnEmptyStoreStarts) {
  GetParam().damage(_file);
  const std::string damaged = ReadBytes(_file);
  ASSERT_FALSE(damaged.empty());

  {
    auto store = SettingsStore::Open(_file);
    EXPECT_EQ(store->Size(), 0u);
    EXPECT_FALSE(store->HasKey("save_hint"));
    EXPECT_TRUE(store->IsPersistent());
    store->SetInt("save_point", 8);
    EXPECT_TRUE(store->Flush());
  }

  const std::vector<std::string> errors = ErrorLines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("corrupt"), std::string::npos) << errors[0];

  std::vector<std::string> aside;
  for (const std::string& name : FilesInFolder()) {
    if (name.rfind("settings.db.corrupt-", 0) == 0) aside.push_back(name);
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(std::regex_match(aside[0], std::regex(R"(settings\.db\.corrupt-\d{8}-\d{6})")))
      << aside[0];
  EXPECT_TRUE(ReadBytes(_folder / aside[0]) == damaged)
      << "the moved file differs from the damaged one";

  // The fresh file works: the value written after the recovery is there on the next start.
  auto store = SettingsStore::Open(_file);
  EXPECT_EQ(store->Size(), 1u);
  EXPECT_EQ(store->GetInt("save_point", 0), 8);
  EXPECT_EQ(ErrorLines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Damage, SettingsStoreCorruptTest, ::testing::ValuesIn(kCorruptCases),
                         [](const ::testing::TestParamInfo<CorruptCase>& info) {
                           return std::string(info.param.name);
                         });

// One bad row used to cost the whole save: the file was moved aside and the game restarted at
// 50 hints and 0 coins, though every other row read well. Rows that read as a key and a 32-bit
// value are kept now, and the old file stays beside the fresh one as a backup.
const CorruptCase kSalvageCases[] = {
    {"TextValue",
     [](const fs::path& file) {
       WriteTableWith(file, "INSERT INTO settings VALUES('b', 'lima');");
     }},
    {"RealValue",
     [](const fs::path& file) { WriteTableWith(file, "INSERT INTO settings VALUES('b', 1.5);"); }},
    {"ValueBeyond32Bits",
     [](const fs::path& file) {
       WriteTableWith(file, "INSERT INTO settings VALUES('b', 2147483648);");
     }},
    {"BlobKey",
     [](const fs::path& file) {
       WriteTableWith(file, "INSERT INTO settings VALUES(X'00FF', 1);");
     }},
    {"TriggerInTheFile",
     [](const fs::path& file) {
       WriteTableWith(file,
                      "CREATE TABLE spy(key TEXT);"
                      "CREATE TRIGGER watch AFTER INSERT ON settings BEGIN INSERT INTO spy "
                      "VALUES(new.key); END;");
     }},
    {"ExtraIndex",
     [](const fs::path& file) {
       WriteTableWith(file, "CREATE INDEX by_value ON settings(value);");
     }},
    {"ManyBadRows",
     [](const fs::path& file) {
       std::string rows;
       for (int index = 0; index < 7; ++index) {
         rows += "INSERT INTO settings VALUES('bad" + std::to_string(index) + "', 'x');";
       }
       WriteTableWith(file, rows);
     }},
};

class SettingsStoreSalvageTest : public SettingsStoreTest,
                                 public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(SettingsStoreSalvageTest, EveryRowThatReadsIsKeptAndTheOldFileStaysAsABackup) {
  GetParam().damage(_file);
  const std::string damaged = ReadBytes(_file);
  {
    auto store = SettingsStore::Open(_file);
    EXPECT_EQ(store->Size(), 1u);
    EXPECT_EQ(store->GetInt("save_hint", 50), 3);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_FALSE(store->HasPendingWrites()) << "the kept rows did not reach the fresh file";
    store->SetInt("save_point", 8);
    EXPECT_TRUE(store->Flush());
  }
  const std::vector<std::string> errors = ErrorLines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("cannot be read"), std::string::npos) << errors[0];
  EXPECT_EQ(errors[0].find("and 4 more") != std::string::npos,
            std::string(GetParam().name) == "ManyBadRows")
      << errors[0];

  std::vector<std::string> aside;
  for (const std::string& name : FilesInFolder()) {
    if (name.rfind("settings.db.corrupt-", 0) == 0) aside.push_back(name);
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(ReadBytes(_folder / aside[0]) == damaged) << "the backup differs from the old file";

  auto store = SettingsStore::Open(_file);
  EXPECT_EQ(store->Size(), 2u);
  EXPECT_EQ(store->GetInt("save_hint", 50), 3);
  EXPECT_EQ(store->GetInt("save_point", 0), 8);
  EXPECT_EQ(ErrorLines().size(), 1u) << "the fresh file is not clean";
}

INSTANTIATE_TEST_SUITE_P(Damage, SettingsStoreSalvageTest, ::testing::ValuesIn(kSalvageCases),
                         [](const ::testing::TestParamInfo<CorruptCase>& info) {
                           return std::string(info.param.name);
                         });

// Found by fuzzing: a file whose header claims an auto-vacuum root page far past its end reads
// every row well, but every write to it fails as "malformed", so a player would keep playing
// and never have anything saved again.
TEST_F(SettingsStoreTest, AFileThatReadsButCannotBeWrittenIsReplacedWithEverythingItHeld) {
  {
    auto store = SettingsStore::Open(_file);
    store->SetInt("save_hint", 5);
    store->SetInt("save_point", 9);
    ASSERT_TRUE(store->Flush());
  }
  std::string bytes = ReadBytes(_file);
  ASSERT_GT(bytes.size(), 56u);
  constexpr std::size_t kLargestRootPageOffset = 52;
  bytes.replace(kLargestRootPageOffset, 4, std::string("\x63\0\0\0", 4));
  std::ofstream(_file, std::ios::binary | std::ios::trunc) << bytes;

  {
    auto store = SettingsStore::Open(_file);
    EXPECT_EQ(store->GetInt("save_hint", 0), 5);
    store->SetInt("save_hint", 7);
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->HasPendingWrites());
  }

  const std::vector<std::string> errors = ErrorLines();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("damaged"), std::string::npos) << errors[0];
  std::vector<std::string> aside;
  for (const std::string& name : FilesInFolder()) {
    if (name.rfind("settings.db.corrupt-", 0) == 0) aside.push_back(name);
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(ReadBytes(_folder / aside[0]) == bytes)
      << "the moved file differs from the damaged one";

  // Every value the damaged file held and the change made since are in the fresh file.
  auto store = SettingsStore::Open(_file);
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->Size(), 2u);
  EXPECT_EQ(store->GetInt("save_hint", 0), 7);
  EXPECT_EQ(store->GetInt("save_point", 0), 9);
}

// A save of `rows` good rows (plus save_hint) and one row that is no 32-bit value, so every
// start that finds it salvages it.
void WriteLargeDamagedSave(const fs::path& file, int rows) {
  WriteTableWith(file,
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     std::to_string(rows) +
                     ") INSERT INTO settings SELECT 'save_PuzzleComplete_ch_1_pz_' || i, i FROM n;"
                     "INSERT INTO settings VALUES('bad', 'lima');");
}

// Runs `body` in a child process and gives its exit status (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(body());
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Makes every write of this process past `bytes` fail as a full disk would (EFBIG).
void LimitFileSize(rlim_t bytes) {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
}

// The salvage of a damaged save moved the old file aside first and wrote the fresh one after:
// a kill between the two (8 ms with 100 rows, 57 ms with 20,000) left no save, and the next
// start began at 0 solves with the backup never read. Killed at any moment of the salvage, the
// next start finds every row.
TEST_F(SettingsStoreTest, ADamagedSaveKeepsEveryRowWhateverMomentItsSalvageIsKilledAt) {
  constexpr int kRows = 20000;
  const fs::path model = _root / "model.db";
  WriteLargeDamagedSave(model, kRows);
  int interrupted = 0;
  for (int step = 0; step < 16; ++step) {
    SCOPED_TRACE("killed after " + std::to_string(step * 4) + " ms");
    for (const auto& entry : fs::directory_iterator(_folder)) fs::remove_all(entry.path());
    fs::copy_file(model, _file);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto store = SettingsStore::Open(_file);
      _exit(store->Size() == kRows + 1 ? 0 : 3);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(step * 4));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) ++interrupted;
    if (WIFEXITED(status)) EXPECT_EQ(WEXITSTATUS(status), 0);

    auto store = SettingsStore::Open(_file);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->Size(), static_cast<std::size_t>(kRows + 1));
    EXPECT_EQ(store->GetInt("save_PuzzleComplete_ch_1_pz_" + std::to_string(kRows), 0), kRows);
  }
  EXPECT_GE(interrupted, 4) << "too few salvages were interrupted to show anything";
}

// On a full disk the fresh file could not be written after the old one had been moved aside,
// so the next start found an empty save. The old file now stays in place until a fresh one is
// complete, and the values stay in memory meanwhile.
TEST_F(SettingsStoreTest, ASalvageWithoutRoomForTheFreshFileLeavesTheOldFileInPlace) {
  constexpr int kRows = 20000;
  WriteLargeDamagedSave(_file, kRows);
  const std::string before = ReadBytes(_file);
  const int status = InChild([this] {
    LimitFileSize(64 * 1024);
    auto store = SettingsStore::Open(_file);
    if (store->Size() != kRows + 1) return 3;
    store->SetInt("save_point", 4);
    return store->Flush() ? 4 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(ReadBytes(_file) == before) << "the old file was changed";

  auto store = SettingsStore::Open(_file);
  EXPECT_EQ(store->Size(), static_cast<std::size_t>(kRows + 1));
  store->SetInt("save_point", 4);
  EXPECT_TRUE(store->Flush());
  store.reset();
  EXPECT_EQ(SettingsStore::Open(_file)->GetInt("save_point", 0), 4);
}

// A start that finds no save but backups used to start from nothing. It restores the newest
// backup that reads (a garbage one is passed over), once.
TEST_F(SettingsStoreTest, AStartWithoutASaveRestoresTheNewestBackupThatReads) {
  const auto backup = [this](const std::string& stamp) {
    return _folder / ("settings.db.corrupt-" + stamp);
  };
  WriteTableWith(backup("20260101-000000"), "INSERT INTO settings VALUES('save_point', 1);");
  WriteTableWith(backup("20260102-000000"), "INSERT INTO settings VALUES('save_point', 2);");
  WriteTableWith(backup("20260102-000000-1"), "INSERT INTO settings VALUES('save_point', 3);");
  WriteBytes(backup("20260103-000000"), std::string(4096, '\x5A'));
  {
    auto store = SettingsStore::Open(_file);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->GetInt("save_point", 0), 3);
    EXPECT_EQ(store->GetInt("save_hint", 50), 3);
    store->SetInt("save_point", 9);
    EXPECT_TRUE(store->Flush());
  }
  const std::vector<std::string> errors = ErrorLines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("restored 2 values"), std::string::npos) << errors[0];
  // The restored save is the save from now on: the backups are not read again.
  EXPECT_EQ(SettingsStore::Open(_file)->GetInt("save_point", 0), 9);
  EXPECT_EQ(ErrorLines().size(), 1u);
}

// Every salvage kept one more backup, each as large as the save. The newest few are kept.
TEST_F(SettingsStoreTest, BackupsArePrunedToTheNewestFew) {
  for (int day = 1; day <= 5; ++day) {
    WriteTableWith(_folder / ("settings.db.corrupt-2026010" + std::to_string(day) + "-000000"), "");
  }
  WriteTableWith(_file, "INSERT INTO settings VALUES('b', 'lima');");
  const std::string damaged = ReadBytes(_file);
  EXPECT_EQ(SettingsStore::Open(_file)->GetInt("save_hint", 50), 3);
  std::vector<std::string> backups;
  for (const std::string& name : FilesInFolder()) {
    if (name.rfind("settings.db.corrupt-", 0) == 0) backups.push_back(name);
  }
  ASSERT_EQ(backups.size(), 3u);
  EXPECT_EQ(backups[0], "settings.db.corrupt-20260104-000000");
  EXPECT_EQ(backups[1], "settings.db.corrupt-20260105-000000");
  EXPECT_TRUE(ReadBytes(_folder / backups[2]) == damaged)
      << backups[2] << " is not the salvaged file";
}

TEST_F(SettingsStoreTest, InjectedFullDiskKeepsValuesInMemoryAndTheFileAsItWas) {
  {
    auto store = SettingsStore::Open(_file);
    store->SetInt("save_hint", 10);
    ASSERT_TRUE(store->Flush());

    store->InjectWriteFailureForTesting(true);
    store->SetInt("save_hint", 11);
    store->SetInt("save_point", 20);
    EXPECT_FALSE(store->Flush());
    EXPECT_FALSE(store->Flush());
    EXPECT_TRUE(store->HasPendingWrites());
    EXPECT_EQ(store->GetInt("save_hint", 0), 11);
    EXPECT_EQ(store->GetInt("save_point", 0), 20);
    // Logged once for the kind of failure, not once per attempt.
    EXPECT_EQ(ErrorLines().size(), 1u);
  }
  {
    // The destructor's commit failed too; the file holds the last good commit, not half of one.
    auto store = SettingsStore::Open(_file);
    EXPECT_EQ(store->GetInt("save_hint", 0), 10);
    EXPECT_FALSE(store->HasKey("save_point"));

    store->InjectWriteFailureForTesting(true);
    store->SetInt("save_point", 21);
    EXPECT_FALSE(store->Flush());
    store->InjectWriteFailureForTesting(false);
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->HasPendingWrites());
  }
  auto store = SettingsStore::Open(_file);
  EXPECT_EQ(store->GetInt("save_point", 0), 21);
}

TEST_F(SettingsStoreTest, ReadOnlyFolderKeepsValuesInMemoryAndSavingRetries) {
  {
    auto store = SettingsStore::Open(_file);
    store->SetInt("save_hint", 30);
    ASSERT_TRUE(store->Flush());
  }
  fs::permissions(_folder, fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path probe = _folder / "probe";
  if (std::ofstream(probe).is_open()) {
    fs::remove(probe);
    GTEST_SKIP()
        << "the folder stays writable for this user (root), so it cannot be made read-only";
  }

  auto store = SettingsStore::Open(_file);
  EXPECT_EQ(store->GetInt("save_hint", 0), 30);
  EXPECT_FALSE(store->IsPersistent());
  store->SetInt("save_point", 4);
  EXPECT_FALSE(store->Flush());
  const std::size_t errorsAfterFirstFailure = ErrorLines().size();
  EXPECT_FALSE(store->Flush());
  EXPECT_EQ(ErrorLines().size(), errorsAfterFirstFailure);
  EXPECT_TRUE(store->HasPendingWrites());
  EXPECT_EQ(store->GetInt("save_point", 0), 4);
  EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"settings.db"});

  fs::permissions(_folder, fs::perms::owner_all);
  EXPECT_TRUE(store->Flush());
  EXPECT_TRUE(store->IsPersistent());
  store.reset();

  auto reopened = SettingsStore::Open(_file);
  EXPECT_EQ(reopened->GetInt("save_hint", 0), 30);
  EXPECT_EQ(reopened->GetInt("save_point", 0), 4);
}

TEST_F(SettingsStoreTest, StoreRunsFromMemoryWhenTheFileCannotBeCreated) {
  // A plain file where the folder should be: no user, root included, can create the store.
  WriteBytes(_folder / "blocker", "x");
  auto store = SettingsStore::Open(_folder / "blocker" / "settings.db");
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_EQ(ErrorLines().size(), 1u);

  store->SetInt("save_hint", 5);
  EXPECT_EQ(store->GetInt("save_hint", 50), 5);
  EXPECT_FALSE(store->Flush());
  EXPECT_TRUE(store->HasPendingWrites());
  EXPECT_EQ(ReadBytes(_folder / "blocker"), "x");
}

TEST_F(SettingsStoreTest, InstallingAStoreFlushesTheOneItReplaces) {
  InstallSettings(SettingsStore::Open(_file));
  EXPECT_EQ(Settings().Path(), _file);
  Settings().SetInt("first", 1);

  InstallSettings(nullptr);
  EXPECT_FALSE(Settings().IsPersistent());
  EXPECT_FALSE(Settings().HasKey("first"));

  auto store = SettingsStore::Open(_file);
  EXPECT_EQ(store->GetInt("first", 0), 1);
}

// Regression: flushes the game asks for in the middle of a frame used to commit at once, so a
// process killed later in that frame kept half of the frame's writes.
TEST_F(SettingsStoreTest, FlushesInsideAFrameReachTheFileTogetherAtTheFrameEnd) {
  auto store = SettingsStore::Open(_file);
  store->BeginFrame();
  store->SetInt("save_hint", 53);
  ASSERT_TRUE(store->Flush());
  store->SetInt("PuzzleFinished", 1);
  ASSERT_TRUE(store->Flush());
  {
    auto observer = SettingsStore::Open(_file);  // what a restart after a kill would find now
    EXPECT_FALSE(observer->HasKey("save_hint"));
    EXPECT_FALSE(observer->HasKey("PuzzleFinished"));
  }
  ASSERT_TRUE(store->EndFrame());
  EXPECT_FALSE(store->HasPendingWrites());
  auto observer = SettingsStore::Open(_file);
  EXPECT_EQ(observer->GetInt("save_hint", 0), 53);
  EXPECT_EQ(observer->GetInt("PuzzleFinished", 0), 1);
}

// The commit listener is what copies the file to a browser's lasting storage: it must run after
// every commit that reached the file (once per frame, after the frame's last write), and never
// for a commit that wrote nothing or failed, or a reload would miss a solve or copy a file
// that does not hold it.
TEST_F(SettingsStoreTest, TheCommitListenerRunsOnceForEveryCommitThatReachedTheFile) {
  auto store = SettingsStore::Open(_file);
  int commits = 0;
  int64_t rowsSeen = -1;
  store->SetCommitListener([&] {
    ++commits;
    rowsSeen = CountRows(_file);  // the file already holds the commit when the listener runs
  });
  EXPECT_TRUE(store->Flush());
  EXPECT_EQ(commits, 0) << "nothing was pending";

  store->BeginFrame();
  store->SetInt("save_hint", 5);
  ASSERT_TRUE(store->Flush());
  store->SetInt("save_point", 6);
  EXPECT_EQ(commits, 0) << "inside a frame nothing is committed yet";
  ASSERT_TRUE(store->EndFrame());
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(rowsSeen, 2);

  store->InjectWriteFailureForTesting(true);
  store->SetInt("save_hint", 7);
  EXPECT_FALSE(store->Flush());
  EXPECT_EQ(commits, 1) << "a failed commit is not reported";
  store->InjectWriteFailureForTesting(false);
  ASSERT_TRUE(store->Flush());
  EXPECT_EQ(commits, 2) << "the retry that reached the file is";

  store->SetCommitListener({});
  store->SetInt("save_hint", 8);
  ASSERT_TRUE(store->Flush());
  EXPECT_EQ(commits, 2);
}

// Another program's connection to the store file, held open by the test.
class Holder {
 public:
  explicit Holder(const fs::path& file) { sqlite3_open(file.c_str(), &_handle); }
  ~Holder() { sqlite3_close(_handle); }
  int Run(const std::string& sql) {
    return sqlite3_exec(_handle, sql.c_str(), nullptr, nullptr, nullptr);
  }
  // Closing without folding the write-ahead log into the file, as a killed process leaves it.
  void KeepLogOnClose() {
    sqlite3_db_config(_handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }

 private:
  sqlite3* _handle{nullptr};
};

// Progress committed only to the write-ahead log (a game killed before the log was folded into
// the file) was lost when the next start could not open the store normally: the fallback read
// ignored the log, and on reconnecting the stale values in memory won over the newer ones on
// disk.
TEST_F(SettingsStoreTest,
       AStoreHeldByAnotherProcessIsReadWithItsLogAndTheFileWinsForUnchangedKeys) {
  {
    auto store = SettingsStore::Open(_file);
    store->SetInt("save_hint", 3);
    store->SetInt("save_point", 1);
    ASSERT_TRUE(store->Flush());
  }
  {
    Holder killedGame(_file);
    killedGame.KeepLogOnClose();
    ASSERT_EQ(killedGame.Run("UPDATE settings SET value = 80 WHERE key = 'save_hint';"
                             "UPDATE settings SET value = 9 WHERE key = 'save_point'"),
              SQLITE_OK);
  }
  ASSERT_TRUE(fs::exists(_file.string() + "-wal"));
  auto other = std::make_unique<Holder>(_file);
  ASSERT_EQ(
      other->Run("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM settings"),
      SQLITE_OK);

  auto store = SettingsStore::Open(_file);
  EXPECT_FALSE(store->IsPersistent());
  EXPECT_EQ(store->GetInt("save_hint", 0), 80);
  EXPECT_EQ(store->GetInt("save_point", 0), 9);

  // Meanwhile the other process changes a key this player has not touched, and lets go.
  ASSERT_EQ(other->Run("UPDATE settings SET value = 12 WHERE key = 'save_point'; COMMIT"),
            SQLITE_OK);
  other.reset();
  store->SetInt("save_hint", 83);
  ASSERT_TRUE(store->Flush());
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_EQ(store->GetInt("save_point", 0), 12);
  store.reset();

  auto reopened = SettingsStore::Open(_file);
  EXPECT_EQ(reopened->GetInt("save_hint", 0), 83);
  EXPECT_EQ(reopened->GetInt("save_point", 0), 12);
}

// A store held by another process stalled every frame by the 100 ms busy timeout, spent on each
// frame's commit retry (about 10 frames a second). A frame's commit must not wait for the lock:
// here the lock goes away 80 ms into the first commit, which a waiting commit would have used.
TEST_F(SettingsStoreTest, AFrameNeverWaitsForALockHeldElsewhereAndItsWritesLandLater) {
  auto store = SettingsStore::Open(_file);
  Holder other(_file);
  ASSERT_EQ(other.Run("BEGIN IMMEDIATE; INSERT INTO settings VALUES('theirs', 1)"), SQLITE_OK);
  std::thread release([&other] {
    // Well inside the old 100 ms wait, and long after a commit that does not wait has failed.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    other.Run("COMMIT");
  });
  store->BeginFrame();
  store->SetInt("save_hint", 53);
  EXPECT_FALSE(store->EndFrame()) << "the commit waited for the lock";
  release.join();
  EXPECT_TRUE(store->HasPendingWrites());

  // Later frames retry; one line says what happened, however many frames it takes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool saved = false;
  while (!saved && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    store->BeginFrame();
    saved = store->EndFrame();
  }
  EXPECT_TRUE(saved);
  EXPECT_EQ(ErrorLines().size(), 1u);
  store.reset();
  auto reopened = SettingsStore::Open(_file);
  EXPECT_EQ(reopened->GetInt("save_hint", 0), 53);
  EXPECT_EQ(reopened->GetInt("theirs", 0), 1);
}

// `set` answered ok for a key the store refused (a 100,000-byte key).
TEST_F(SettingsStoreTest, AKeyTheStoreRefusesIsReportedToTheCaller) {
  auto store = SettingsStore::Open(_file);
  EXPECT_FALSE(store->SetInt(std::string(100'000, 'k'), 1));
  EXPECT_TRUE(store->SetInt(std::string(65'536, 'k'), 1));
  EXPECT_EQ(store->Size(), 1u);
}

}  // namespace
}  // namespace platform
