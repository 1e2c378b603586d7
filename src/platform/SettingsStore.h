#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/FlatStringMap.h"

namespace platform {

// The player's saved progress: text keys mapped to 32-bit signed integers, kept in an SQLite
// file. Every row is read into memory once at open, so reads never wait on the disk; writes
// collect in memory and reach the file together on Flush. Not thread-safe: the game uses it
// from the main loop only.
class SettingsStore {
 public:
  // Opens or creates the store file. A corrupt or unreadable database is moved aside to
  // "<file>.corrupt-YYYYmmdd-HHMMSS" with an error log line and an empty store is started; one
  // whose table still reads keeps every good row (the others are logged) and starts a fresh file
  // with them, the old one kept under that name as a backup.
  // When the file cannot be created at all (read-only dir), the store runs from memory and logs it.
  static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& file);
  // A store with no file at all; Flush only forgets what is pending.
  static std::unique_ptr<SettingsStore> InMemory();
  // Commits pending writes.
  ~SettingsStore();

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The stored value, or `defaultValue` when the key holds nothing. Never touches the disk.
  int32_t GetInt(std::string_view key, int32_t defaultValue) const;
  bool HasKey(std::string_view key) const;
  // Stores the value in memory and marks the key pending; writing the value a key already
  // holds changes nothing. Keys longer than 64 KiB are refused with an error line and false.
  bool SetInt(std::string_view key, int32_t value);
  // Forgets the key; the removal reaches the file on the next Flush.
  void DeleteKey(std::string_view key);
  // Commits every pending write in ONE transaction. Returns false on failure (read-only or full
  // disk, I/O error): the error is logged once per failure kind, the values stay in memory and
  // stay pending so a later Flush retries; play continues. A file locked by another process is
  // not waited for: the commit fails at once and is not tried again before a pause that grows
  // while the lock lasts (up to 2 s).
  bool Flush();
  // Frames: between BeginFrame and EndFrame a Flush only marks the frame for commit, and
  // EndFrame commits everything the frame wrote in one transaction, so a killed process
  // never leaves half of a frame's writes on disk.
  void BeginFrame();
  bool EndFrame();
  bool HasPendingWrites() const;
  // Visits every key and value held, in no particular order (moving progress to another device
  // reads them all).
  void ForEach(const std::function<void(std::string_view key, int32_t value)>& visit) const;
  std::size_t Size() const;
  // True while the store holds a writable connection to its file, so a Flush can persist.
  bool IsPersistent() const;
  // The file given to Open; empty for InMemory.
  const std::filesystem::path& Path() const;
  // Called after every commit that reached the file (the browser build then copies the file
  // to the page's lasting storage). One listener; an empty one removes it.
  void SetCommitListener(std::function<void()> listener);
  // Test hook: makes the next Flush calls fail as a full disk would (until cleared).
  void InjectWriteFailureForTesting(bool fail);
  // Test hook: how many times any store of this process has read all rows of a file.
  static std::size_t RowLoadsForTesting();

  // The SQLite connection behind a file store; defined beside the implementation.
  class Database;

 private:
  // The hash of the pending keys' set (the values live in a FlatStringMap of their own).
  struct KeyHash {
    using is_transparent = void;
    // Not noexcept on purpose: libstdc++ then keeps each key's hash in its node, so growing the
    // set does not hash every pending key again.
    std::size_t operator()(std::string_view key) const {
      return std::hash<std::string_view>{}(key);
    }
  };
  // Every key and value read at open and written since, in one open-addressing table.
  using ValueMap = FlatStringMap;
  using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

  explicit SettingsStore(std::filesystem::path file);
  void MarkPending(std::string_view key);
  bool Commit();
  static bool IsBusy(int code);
  void BackOff(std::chrono::steady_clock::time_point now);
  int _frameDepth{0};
  bool ReportFailure(int code, std::string_view detail);
  // Writes the pending keys in one transaction; an SQLite result code, with `problem` on failure.
  int WritePending(std::string& problem);
  // After a write found the file damaged: moves it aside and writes everything held into a
  // fresh file. An SQLite result code, with `problem` on failure.
  int ReplaceDamagedFile(std::string& problem);
  // After a fresh file holding every value was put in place: connects to it.
  void ConnectToFreshFile();

  std::filesystem::path _path;
  std::unique_ptr<Database> _database;
  ValueMap _values;
  KeySet _pending;
  // Primary SQLite result codes already logged during the current run of failed flushes.
  std::vector<int> _loggedFailureKinds;
  // False when a corrupt file could not be moved aside: it is never written over.
  bool _mayReconnect{true};
  // The file in place is damaged and a fresh one with every value must replace it.
  bool _needsFreshFile{false};
  // Reconnects failed in a row; after the first few they wait for the growing pause.
  int _failedReconnects{0};
  bool _injectWriteFailure{false};
  // No commit is tried before this moment (set while another process holds the file).
  std::chrono::steady_clock::time_point _retryAt{};
  std::chrono::milliseconds _busyBackoff{0};
  std::function<void()> _commitListener;
};

// The process-wide store that game code uses (the engine's "player preferences").
// Before any Install, an in-memory store is used.
SettingsStore& Settings();
// Replaces (and flushes) the old store; a null store installs an in-memory one.
void InstallSettings(std::unique_ptr<SettingsStore> store);

}  // namespace platform
