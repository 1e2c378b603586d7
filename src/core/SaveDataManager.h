#pragma once

#include <cstdint>
#include <string>

#include "content/ProgressLoader.h"
#include "core/Economy.h"
#include "platform/Component.h"

// Keeps the player's progress in the settings store: riddle and chapter flags, solve counts,
// and the hint and coin counters.
class SaveDataManager : public platform::Component, public ProgressLoader {
 public:
  // Singleton: the puzzle screen and the chapter menu reach the live manager through it.
  static inline SaveDataManager* Instance = nullptr;

  SaveDataManager();
  ~SaveDataManager() override;

  static void LoadHint();
  static void LoadPoint();
  static void SaveHint();
  static void SavePoint();

  void LoadDataProgression() override;
  void SaveDataProgression();
  void SavePuzzleComplete(int32_t puzzleId);
  void LoadPuzzlePlayer();
  void SavePuzzlePlayer(int32_t puzzleId);
  void LoadChapter();
  void SaveChapter();
  void LoadChapterProgress();
  void SaveChapterProgress(int32_t chapterId);

  // Key formats of the stored progress.
  static std::string PuzzleUnlockedKey(int32_t chapterId, int32_t puzzleId);
  static std::string PuzzleCompleteKey(int32_t chapterId, int32_t puzzleId);
  static std::string PuzzlePlayedKey(int32_t puzzleIndex);
  static std::string ChapterUnlockKey(int32_t chapterId);
  static std::string ChapterCompleteKey(int32_t chapterIndex);

  static constexpr const char* kHintKey = "save_hint";
  static constexpr const char* kPointKey = "save_point";
  static constexpr int32_t kStartingHints = kEconomy.startingHints;

 protected:
  void Start() override;
};
