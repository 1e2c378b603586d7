/*
 * Swaps the progress in the settings store for an imported one and can undo the last swap. Replace
 * moves the current progress keys under a backup prefix, RestoreBackup moves them back, and each
 * ends in a single flush. Neither touches the running game's variables, so ReloadGame has to
 * follow before the game sees the new values.
 */
#include "core/ProgressTransfer.h"

#include <vector>

#include "content/GameContentManager.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "core/PlayerSettings.h"
#include "core/SaveDataManager.h"
#include "core/StringManager.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"

namespace ProgressTransfer {
namespace {

// Takes the keys without checking them against the tables, so the backup also keeps values that
// Collect would leave out.
ProgressCode::Progress ProgressKeys(const platform::SettingsStore& store) {
  ProgressCode::Progress held;
  store.ForEach([&held](std::string_view key, int32_t value) {
    if (ProgressCode::IsProgressKey(key)) held.emplace(std::string(key), value);
  });
  return held;
}

// Copies the names out, so callers delete after the walk over the store has ended. The marker
// lacks the prefix's final slash and is not among them.
std::vector<std::string> BackupKeys(const platform::SettingsStore& store) {
  std::vector<std::string> keys;
  store.ForEach([&keys](std::string_view key, int32_t) {
    if (key.starts_with(kBackupPrefix)) keys.emplace_back(key);
  });
  return keys;
}

}  // namespace

ProgressCode::Bounds CurrentBounds() {
  ProgressCode::Bounds bounds;
  const auto* content = GameContentManager::Instance;
  if (content == nullptr) return bounds;
  bounds.puzzleCount = static_cast<int32_t>(content->_items.size());
  for (const auto& riddle : content->_items) bounds.riddles.insert({riddle._chapterId, riddle._id});
  for (const auto& chapter : content->_chapterItems) bounds.chapterIds.push_back(chapter._id);
  return bounds;
}

ProgressCode::Progress Current(const platform::SettingsStore& store,
                               const ProgressCode::Bounds& bounds) {
  return ProgressCode::Collect(ProgressKeys(store), bounds);
}

bool Replace(platform::SettingsStore& store, const ProgressCode::Progress& incoming) {
  // Leftovers of an older backup would otherwise mix with the new one and come back on a restore.
  for (const std::string& key : BackupKeys(store)) store.DeleteKey(key);
  const ProgressCode::Progress before = ProgressKeys(store);
  for (const auto& [key, value] : before) {
    store.SetInt(std::string(kBackupPrefix) + key, value);
    // A key the import lacks must end up absent, not keep its old value: save_point 120 now lives
    // only under transfer_backup/save_point.
    store.DeleteKey(key);
  }
  store.SetInt(kBackupMarker, 1);
  for (const auto& [key, value] : incoming) store.SetInt(key, value);
  const bool committed = store.Flush();
  platform::Log::Debug("progress: " + std::to_string(incoming.size()) + " values imported, " +
                       std::to_string(before.size()) + " kept as the backup" +
                       (committed ? "" : " (not yet on disk: the commit failed)"));
  return committed;
}

bool HasBackup(const platform::SettingsStore& store) { return store.GetInt(kBackupMarker, 0) == 1; }

ProgressCode::Progress Backup(const platform::SettingsStore& store) {
  ProgressCode::Progress backup;
  store.ForEach([&backup](std::string_view key, int32_t value) {
    if (key.starts_with(kBackupPrefix))
      backup.emplace(std::string(key.substr(kBackupPrefix.size())), value);
  });
  return backup;
}

bool RestoreBackup(platform::SettingsStore& store) {
  if (!HasBackup(store)) return false;
  const ProgressCode::Progress backup = Backup(store);
  // Clears keys the import added too, for which the backup has no value to write over them.
  for (const auto& [key, value] : ProgressKeys(store)) store.DeleteKey(key);
  for (const auto& [key, value] : backup) store.SetInt(key, value);
  // The backup was copied into a map above, so its keys can go. With the marker gone as well, a
  // second call returns false.
  for (const std::string& key : BackupKeys(store)) store.DeleteKey(key);
  store.DeleteKey(kBackupMarker);
  const bool committed = store.Flush();
  platform::Log::Debug("progress: the backup of " + std::to_string(backup.size()) +
                       " values is back" +
                       (committed ? "" : " (not yet on disk: the commit failed)"));
  return committed;
}

void ReloadGame() {
  if (auto* saved = SaveDataManager::Instance) {
    SaveDataManager::LoadHint();
    SaveDataManager::LoadPoint();
    saved->LoadChapter();
    saved->LoadPuzzlePlayer();
    saved->LoadChapterProgress();
    // Writes to the store as well: it sets the unlocked flag of riddles that are open from the
    // start.
    saved->LoadDataProgression();
  } else {
    SaveDataManager::LoadHint();
    SaveDataManager::LoadPoint();
  }
  GameController::_score = platform::Settings().GetInt(StringManager::PuzzleFinishedPrefs, 0);
  PlayerSettings::Apply();
  EventManager::UpdateUICurrencyMethod();
}

}  // namespace ProgressTransfer
