/*
 * Copies progress between the settings store and the loaded content tables, and the hint and coin
 * counters between the store and GameController. Saving sets values in the store, and no method
 * here flushes it. Riddle flags are keyed by chapter and riddle id and chapter unlocks by chapter
 * id, but play counts and chapter completions go by list position, so reordering a table would
 * attach those to other entries.
 */
#include "core/SaveDataManager.h"

#include <algorithm>
#include <charconv>

#include "content/GameContentManager.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"

using platform::Settings;

namespace {
// An index outside its table is a caller error; it is logged and ignored rather than
// allowed to corrupt memory.
bool ValidPuzzleIndex(int32_t index, const char* operation) {
  // With 40 riddles, 0 to 39 pass. True also means the content manager exists, so callers use its
  // Instance without a check of their own.
  auto* content = GameContentManager::Instance;
  if (content != nullptr && index >= 0 &&
      static_cast<std::size_t>(index) < content->_items.size()) {
    return true;
  }
  platform::Log::Error(std::string(operation) + ": no riddle at index " + std::to_string(index));
  return false;
}
// Builds "<prefix><chapter>_pz_<id>" into a reused buffer: restoring a large table looks up two
// keys per riddle, and temporary strings would dominate the time.
class PuzzleKeyBuilder {
 public:
  explicit PuzzleKeyBuilder(std::string_view prefix) : _prefixLength(prefix.size()) {
    prefix.copy(_buffer, prefix.size());
  }
  // The view points into the builder's buffer: the next call overwrites it, and it must not
  // outlive the builder. With the unlocked prefix, (2, 5) gives save_PuzzleUnlocked_ch_2_pz_5.
  std::string_view operator()(int32_t chapterId, int32_t puzzleId) {
    char* end = _buffer + sizeof _buffer;
    char* at = std::to_chars(_buffer + _prefixLength, end, chapterId).ptr;
    constexpr std::string_view kMiddle = "_pz_";
    at = std::copy(kMiddle.begin(), kMiddle.end(), at);
    at = std::to_chars(at, end, puzzleId).ptr;
    return {_buffer, static_cast<std::size_t>(at - _buffer)};
  }

 private:
  // Holds the longest key: a 23-character prefix, two numbers of up to 11 characters and the 4
  // between them make 49.
  char _buffer[64]{};
  std::size_t _prefixLength;
};

constexpr std::string_view kUnlockedPrefix = "save_PuzzleUnlocked_ch_";
constexpr std::string_view kCompletePrefix = "save_PuzzleComplete_ch_";
}  // namespace

SaveDataManager::SaveDataManager() {
  // The loader pointer is set only after a successful claim, so an instance that was turned down
  // does not become the loader.
  if (platform::ClaimInstance(Instance, this, "SaveDataManager")) ProgressLoader::Instance = this;
}

SaveDataManager::~SaveDataManager() {
  // An instance that these pointers do not name must leave them alone when it goes.
  if (Instance == this) Instance = nullptr;
  if (ProgressLoader::Instance == this) ProgressLoader::Instance = nullptr;
}

std::string SaveDataManager::PuzzleUnlockedKey(int32_t chapterId, int32_t puzzleId) {
  // Copied into a string because the temporary builder and its buffer are gone after this
  // statement.
  return std::string(PuzzleKeyBuilder(kUnlockedPrefix)(chapterId, puzzleId));
}
std::string SaveDataManager::PuzzleCompleteKey(int32_t chapterId, int32_t puzzleId) {
  return std::string(PuzzleKeyBuilder(kCompletePrefix)(chapterId, puzzleId));
}
std::string SaveDataManager::PuzzlePlayedKey(int32_t puzzleIndex) {
  return "save_puzzlePlayed_" + std::to_string(puzzleIndex);
}
std::string SaveDataManager::ChapterUnlockKey(int32_t chapterId) {
  return "save_chapter_unlock" + std::to_string(chapterId);
}
std::string SaveDataManager::ChapterCompleteKey(int32_t chapterIndex) {
  return "save_chapterComplete_" + std::to_string(chapterIndex);
}

void SaveDataManager::LoadHint() {
  GameController::_hint = Settings().GetInt(kHintKey, kStartingHints);
}
void SaveDataManager::LoadPoint() {
  GameController::_point = Settings().GetInt(kPointKey, kEconomy.startingCoins);
}
void SaveDataManager::SaveHint() { Settings().SetInt(kHintKey, GameController::_hint); }
void SaveDataManager::SavePoint() { Settings().SetInt(kPointKey, GameController::_point); }

// Leaves out the riddles' unlocked and complete flags, which LoadDataProgression reads in a call
// of its own. The currency display is refreshed last, once both counters are loaded.
void SaveDataManager::Start() {
  LoadHint();
  LoadPoint();
  LoadChapter();
  LoadPuzzlePlayer();
  LoadChapterProgress();
  EventManager::UpdateUICurrencyMethod();
}

void SaveDataManager::LoadDataProgression() {
  auto* content = GameContentManager::Instance;
  if (content == nullptr) return;
  auto& items = content->_items;
  PuzzleKeyBuilder unlockedKey(kUnlockedPrefix);
  PuzzleKeyBuilder completeKey(kCompletePrefix);
  auto& store = Settings();
  for (auto& puzzle : items) {
    puzzle._unlocked = store.GetInt(unlockedKey(puzzle._chapterId, puzzle._id), 0);
    puzzle._complete = store.GetInt(completeKey(puzzle._chapterId, puzzle._id), 0);
    // A riddle with id 1 is open whatever the store holds, and finding one also opens the first
    // entry of the list, whatever its id. Both flags are stored too, so store and memory agree.
    // The first entry was read on the first pass, so no later pass sets it back.
    if (puzzle._id == 1) {
      puzzle._unlocked = 1;
      store.SetInt(unlockedKey(puzzle._chapterId, puzzle._id), puzzle._unlocked);
      auto& first = items.front();
      first._unlocked = 1;
      store.SetInt(unlockedKey(first._chapterId, first._id), first._unlocked);
    }
  }
}

void SaveDataManager::SaveDataProgression() {
  auto* content = GameContentManager::Instance;
  if (content == nullptr) return;
  PuzzleKeyBuilder unlockedKey(kUnlockedPrefix);
  PuzzleKeyBuilder completeKey(kCompletePrefix);
  for (const auto& puzzle : content->_items) {
    Settings().SetInt(unlockedKey(puzzle._chapterId, puzzle._id), puzzle._unlocked);
    Settings().SetInt(completeKey(puzzle._chapterId, puzzle._id), puzzle._complete);
  }
}

// The argument is a position in _items, while the stored keys are built from the riddle's own _id
// and chapter.
void SaveDataManager::SavePuzzleComplete(int32_t puzzleId) {
  if (!ValidPuzzleIndex(puzzleId, "SavePuzzleComplete")) return;
  auto& puzzle = GameContentManager::Instance->_items[static_cast<std::size_t>(puzzleId)];
  puzzle._unlocked = 1;
  puzzle._complete = 1;
  platform::Log::Debug("Benar " + std::to_string(puzzleId));
  Settings().SetInt(PuzzleUnlockedKey(puzzle._chapterId, puzzle._id), puzzle._unlocked);
  Settings().SetInt(PuzzleCompleteKey(puzzle._chapterId, puzzle._id), puzzle._complete);
}

void SaveDataManager::LoadPuzzlePlayer() {
  auto* content = GameContentManager::Instance;
  if (content == nullptr) return;
  for (std::size_t i = 0; i < content->_items.size(); ++i) {
    content->_items[i]._puzzlePlayed =
        Settings().GetInt(PuzzlePlayedKey(static_cast<int32_t>(i)), 0);
  }
}

void SaveDataManager::SavePuzzlePlayer(int32_t puzzleId) {
  if (!ValidPuzzleIndex(puzzleId, "SavePuzzlePlayer")) return;
  auto& puzzle = GameContentManager::Instance->_items[static_cast<std::size_t>(puzzleId)];
  // Signed overflow is undefined in C++, hence WrappingAdd instead of a plain increment.
  puzzle._puzzlePlayed = WrappingAdd(puzzle._puzzlePlayed, 1);
  Settings().SetInt(PuzzlePlayedKey(puzzleId), puzzle._puzzlePlayed);
}

void SaveDataManager::LoadChapter() {
  auto* content = GameContentManager::Instance;
  if (content == nullptr) return;
  for (std::size_t i = 0; i < content->_chapterItems.size(); ++i) {
    auto& chapter = content->_chapterItems[i];
    // The default matters only while nothing is stored: the first chapter starts open and the
    // others locked. A stored 0 locks even the first.
    chapter._unlocked = Settings().GetInt(ChapterUnlockKey(chapter._id), i == 0 ? 1 : 0);
  }
}

void SaveDataManager::SaveChapter() {
  auto* content = GameContentManager::Instance;
  if (content == nullptr) return;
  for (const auto& chapter : content->_chapterItems) {
    Settings().SetInt(ChapterUnlockKey(chapter._id), chapter._unlocked);
  }
}

void SaveDataManager::LoadChapterProgress() {
  auto* content = GameContentManager::Instance;
  if (content == nullptr) return;
  for (std::size_t i = 0; i < content->_chapterItems.size(); ++i) {
    content->_chapterItems[i]._complete =
        Settings().GetInt(ChapterCompleteKey(static_cast<int32_t>(i)), 0);
  }
}

void SaveDataManager::SaveChapterProgress(int32_t chapterId) {
  auto* content = GameContentManager::Instance;
  // Negative values are turned away before the cast, which would make -1 a huge unsigned number.
  if (content == nullptr || chapterId < 0 ||
      static_cast<std::size_t>(chapterId) >= content->_chapterItems.size()) {
    platform::Log::Error("SaveChapterProgress: no chapter at index " + std::to_string(chapterId));
    return;
  }
  auto& chapter = content->_chapterItems[static_cast<std::size_t>(chapterId)];
  // A count, not a yes or no: starting from 0, two calls for the same chapter store 2.
  chapter._complete = WrappingAdd(chapter._complete, 1);
  Settings().SetInt(ChapterCompleteKey(chapterId), chapter._complete);
}
