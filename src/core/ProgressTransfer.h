#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/ProgressCode.h"

namespace platform {
class SettingsStore;
}

// Moving progress between devices, on the settings store: what the store holds as progress,
// replacing it with an imported one (keeping the old one as a backup in the same commit), and
// undoing the last import. The game's own state is reloaded from the store afterwards.
namespace ProgressTransfer {

// Keys of the backup: every progress key of the store before the last import, under this
// prefix, and a marker that says a backup exists (an empty progress is a backup too).
inline constexpr std::string_view kBackupPrefix = "transfer_backup/";
inline constexpr std::string_view kBackupMarker = "transfer_backup";

// The bounds of the tables the game has loaded (empty ones when none are).
ProgressCode::Bounds CurrentBounds();

// The progress the store holds, as it would be exported.
ProgressCode::Progress Current(const platform::SettingsStore& store,
                               const ProgressCode::Bounds& bounds);

// Keeps every progress key of the store as the backup (replacing an older backup), removes
// them, writes `incoming` and commits it all at once. False when the commit failed (a full or
// read-only disk): the store then still holds the new values and retries on its next flush.
bool Replace(platform::SettingsStore& store, const ProgressCode::Progress& incoming);

bool HasBackup(const platform::SettingsStore& store);
// Puts the backup back in place of the progress and forgets it. False when there is none or the
// commit failed.
bool RestoreBackup(platform::SettingsStore& store);
// The progress of the backup (for showing what "Kembalikan" brings back).
ProgressCode::Progress Backup(const platform::SettingsStore& store);

// Reads the store's progress into the running game: counters, chapter and riddle records, the
// shown counters and the player's settings.
void ReloadGame();

}  // namespace ProgressTransfer
