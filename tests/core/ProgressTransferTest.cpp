#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

#include "core/ProgressTransfer.h"
#include "platform/SettingsStore.h"

namespace {
namespace fs = std::filesystem;

std::map<std::string, int32_t> Everything(const platform::SettingsStore& store) {
  std::map<std::string, int32_t> all;
  store.ForEach([&all](std::string_view key, int32_t value) { all.emplace(key, value); });
  return all;
}

class ProgressTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder =
        fs::temp_directory_path() / ("dorimba-progress-transfer-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  std::unique_ptr<platform::SettingsStore> Reopen() {
    return platform::SettingsStore::Open(folder / "settings.db");
  }
  fs::path folder;
};

}  // namespace

// The backup and the new progress reach the file in one commit: a failed commit leaves the file
// as it was, and a later one writes both.
TEST_F(ProgressTransferTest, TheBackupAndTheImportReachTheFileTogetherOrNotAtAll) {
  std::map<std::string, int32_t> before;
  {
    auto store = Reopen();
    store->SetInt("save_point", 700);
    store->SetInt("save_PuzzleComplete_ch_0_pz_1", 1);
    store->SetInt("first", 1);
    ASSERT_TRUE(store->Flush());
    before = Everything(*store);
    store->InjectWriteFailureForTesting(true);
    EXPECT_FALSE(ProgressTransfer::Replace(*store, {{"save_point", 5}, {"Audio", 0}}));
    // The running game already plays with the import; the file still holds the old progress.
    EXPECT_EQ(store->GetInt("save_point", 0), 5);
    auto onDisk = Reopen();
    EXPECT_EQ(Everything(*onDisk), before);
    onDisk.reset();
    store->InjectWriteFailureForTesting(false);
    ASSERT_TRUE(store->Flush());
  }
  auto store = Reopen();
  EXPECT_EQ(Everything(*store),
            (std::map<std::string, int32_t>{{"Audio", 0},
                                            {"first", 1},
                                            {"save_point", 5},
                                            {"transfer_backup", 1},
                                            {"transfer_backup/save_PuzzleComplete_ch_0_pz_1", 1},
                                            {"transfer_backup/save_point", 700}}));
  ASSERT_TRUE(ProgressTransfer::RestoreBackup(*store));
  store.reset();
  EXPECT_EQ(Everything(*Reopen()), before);
}

// Only the last import is undone: a second import keeps the progress it replaces, not the first.
TEST_F(ProgressTransferTest, ASecondImportReplacesTheBackupAndUndoingTwiceDoesNothingMore) {
  auto store = platform::SettingsStore::InMemory();
  store->SetInt("save_point", 1);
  ASSERT_TRUE(ProgressTransfer::Replace(*store, {{"save_point", 2}}));
  ASSERT_TRUE(ProgressTransfer::Replace(*store, {{"save_hint", 3}}));
  EXPECT_EQ(ProgressTransfer::Backup(*store), (ProgressCode::Progress{{"save_point", 2}}));
  ASSERT_TRUE(ProgressTransfer::RestoreBackup(*store));
  EXPECT_EQ(Everything(*store), (std::map<std::string, int32_t>{{"save_point", 2}}));
  EXPECT_FALSE(ProgressTransfer::HasBackup(*store));
  EXPECT_FALSE(ProgressTransfer::RestoreBackup(*store));
  EXPECT_EQ(Everything(*store), (std::map<std::string, int32_t>{{"save_point", 2}}));
}
