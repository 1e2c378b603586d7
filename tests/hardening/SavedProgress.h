#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "content/GameContentManager.h"
#include "content/TableReader.h"
#include "core/SaveDataManager.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "play/UI_GAME.h"

namespace hardening {

// Random-mode play changes four counters; what a correct answer pays is fixed by the game.
constexpr int32_t kHintsPerAnswer{3};
constexpr int32_t kCoinsPerAnswer{1};

// The counters the puzzle screen and the chapter menu keep, and sums over the per-riddle and
// per-chapter keys that the same frames write.
struct SavedProgress {
  int32_t hint{SaveDataManager::kStartingHints};
  int32_t point{0};
  int32_t finished{0};         // "PuzzleFinished"
  int32_t played{0};           // "PuzzlePlayed", the position in the shuffled order
  int64_t spentOnChapters{0};  // prices of the bought chapters
  int64_t solvedSum{0};        // sum of "save_puzzlePlayed_<i>": random-mode solves per riddle
  int64_t shownSum{0};         // sum of "PuzzleAlreadyPlayed<i>": solves and skips per riddle

  bool SameCounters(const SavedProgress& other) const {
    return hint == other.hint && point == other.point && finished == other.finished &&
           played == other.played;
  }
  // The four counters alone, as the game reports them.
  std::string CountersText() const {
    return "{hint " + std::to_string(hint) + ", point " + std::to_string(point) + ", finished " +
           std::to_string(finished) + ", played " + std::to_string(played) + "}";
  }
  friend std::ostream& operator<<(std::ostream& out, const SavedProgress& progress) {
    return out << "{hint " << progress.hint << ", point " << progress.point << ", finished "
               << progress.finished << ", played " << progress.played << ", spent "
               << progress.spentOnChapters << ", solved " << progress.solvedSum << ", shown "
               << progress.shownSum << "}";
  }
};

// The built-in tables, which the game plays when it is offline.
struct BuiltInTables {
  std::vector<PuzzleTebakanClass> riddles;
  std::vector<ChapterDataClass> chapters;

  static const BuiltInTables& Get() {
    static const BuiltInTables tables = [] {
      BuiltInTables loaded;
      platform::Resources::SetDataDir(DORIMBA_SOURCE_DIR "/data");
      loaded.riddles = LoadPuzzleData(
          platform::Resources::LoadText(GameContentManager::kQuizResource).value_or("[]"));
      loaded.chapters = LoadChapterData(
          platform::Resources::LoadText(GameContentManager::kChapterResource).value_or("[]"));
      return loaded;
    }();
    return tables;
  }
};

inline SavedProgress ReadProgress(const platform::SettingsStore& store) {
  const BuiltInTables& tables = BuiltInTables::Get();
  SavedProgress progress;
  progress.hint = store.GetInt(SaveDataManager::kHintKey, SaveDataManager::kStartingHints);
  progress.point = store.GetInt(SaveDataManager::kPointKey, 0);
  progress.finished = store.GetInt(UI_GAME::kPuzzleFinishedKey, 0);
  progress.played = store.GetInt(UI_GAME::kPuzzlePlayedKey, 0);
  // The first chapter is open from the start; the others are bought.
  for (std::size_t index = 1; index < tables.chapters.size(); ++index) {
    const ChapterDataClass& chapter = tables.chapters[index];
    if (store.GetInt(SaveDataManager::ChapterUnlockKey(chapter._id), 0) == 1)
      progress.spentOnChapters += chapter._cost;
  }
  for (std::size_t index = 0; index < tables.riddles.size(); ++index) {
    const auto riddle = static_cast<int32_t>(index);
    progress.solvedSum += store.GetInt(SaveDataManager::PuzzlePlayedKey(riddle), 0);
    progress.shownSum +=
        store.GetInt(std::string(UI_GAME::kPuzzleAlreadyPlayedPrefix) + std::to_string(riddle), 0);
  }
  return progress;
}

// Relations that every state written by whole frames keeps, from a fresh save with `startPoint`
// coins and in random mode without videos: hints move by +3 per answer and -5 per bought
// letter; coins by +1 per answer and minus the price of each bought chapter; every answer adds
// one solve to its riddle; every answer or skip adds one showing and moves the position by one.
// Empty when they hold, else the broken relation.
inline std::string BrokenRelation(const SavedProgress& progress, int32_t startPoint) {
  const int64_t riddles = static_cast<int64_t>(BuiltInTables::Get().riddles.size());
  const auto modulo = [](int64_t value, int64_t divisor) {
    return ((value % divisor) + divisor) % divisor;
  };
  if (modulo(progress.hint - int64_t{kHintsPerAnswer} * progress.finished -
                 SaveDataManager::kStartingHints,
             UI_GAME::kHintCost) != 0) {
    return "hints do not match the answers (hint - 3 x finished is not 50 modulo 5)";
  }
  if (progress.point + progress.spentOnChapters - int64_t{kCoinsPerAnswer} * progress.finished !=
      startPoint) {
    return "coins do not match the answers and the bought chapters";
  }
  if (progress.solvedSum != progress.finished)
    return "per-riddle solves do not add up to PuzzleFinished";
  if (riddles > 0 && modulo(progress.shownSum - progress.played, riddles) != 0) {
    return "per-riddle showings do not match the position in the order";
  }
  return {};
}

inline std::optional<SavedProgress> OpenAndRead(const std::filesystem::path& file) {
  auto store = platform::SettingsStore::Open(file);
  if (store == nullptr || !store->IsPersistent()) return std::nullopt;
  return ReadProgress(*store);
}

// Files beside the store that say it was moved aside as corrupt.
inline std::vector<std::string> CorruptCopies(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".corrupt-") != std::string::npos) found.push_back(name);
  }
  return found;
}

}  // namespace hardening

namespace hardening {

// Commits recorded in an SQLite write-ahead log: frames of the log's current generation (their
// salts match the header) that end a transaction. Until a checkpoint rewinds the log, the
// difference between two counts is the number of transactions committed in between.
inline int WalCommitCount(const std::filesystem::path& wal) {
  std::ifstream file(wal, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  constexpr std::size_t kHeaderBytes = 32;
  constexpr std::size_t kFrameHeaderBytes = 24;
  if (bytes.size() < kHeaderBytes) return 0;
  const auto word = [&bytes](std::size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
  };
  const uint32_t pageSize = word(8);
  const uint32_t salt1 = word(16);
  const uint32_t salt2 = word(20);
  if (pageSize < 512) return 0;
  int commits = 0;
  for (std::size_t at = kHeaderBytes; at + kFrameHeaderBytes + pageSize <= bytes.size();
       at += kFrameHeaderBytes + pageSize) {
    if (word(at + 8) != salt1 || word(at + 12) != salt2) break;
    if (word(at + 4) != 0) ++commits;
  }
  return commits;
}

}  // namespace hardening
