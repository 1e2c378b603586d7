#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "content/ChapterDataClass.h"
#include "content/PuzzleTebakanClass.h"
#include "platform/Component.h"

// Holds the quiz and chapter tables for as long as the game scene lives. Other screens read
// and change the records in place through the single instance.
class GameContentManager : public platform::Component {
 public:
  // Singleton: every screen of the game scene reads the tables through it.
  static inline GameContentManager* Instance = nullptr;

  static constexpr std::string_view kQuizResource = "Database/ttsDorimbaData";
  static constexpr std::string_view kChapterResource = "Database/ChapterData";

  std::vector<PuzzleTebakanClass> _items;
  std::vector<ChapterDataClass> _chapterItems;
  // The daily riddles in the order of the bundle's own list, as indexes into `_items`; empty
  // when the bundle has none (the table's own daily order is used).
  std::vector<int32_t> _dailyItems;

  GameContentManager();
  ~GameContentManager() override;

  // Builds both tables: the downloaded quiz text when there is one and it is usable,
  // otherwise the built-in one.
  void LoadPuzzles();
  // Drops the riddles the game cannot play from `_items`, with one error line naming them.
  void LeaveOutUnplayable(std::string_view origin);  // origin: "downloaded", for the log

 protected:
  void Awake() override;
  // Restores the saved riddle flags, then starts the puzzle screen.
  void Start() override;
};

// Whether the chapter at `chapterIndex` of the live chapter table is unlocked (its flag is
// exactly 1); false without a table or outside it.
bool IsChapterUnlocked(int32_t chapterIndex);

// Starts the puzzle screen once the tables are restored; provided by the puzzle screen.
void StartPuzzleScreen();
