#pragma once

// Names of settings keys and a tag. AudioPrefs holds the sound's on/off choice (0 = off) and
// PuzzleFinishedPrefs the count of solved riddles; the others are reserved, nothing stores or
// reads under them yet.
struct StringManager {
  static constexpr const char* PlayerTag = "Player";
  static constexpr const char* RatePrefs = "Rate";
  static constexpr const char* AudioPrefs = "Audio";
  static constexpr const char* MusicPrefs = "Music";
  static constexpr const char* NotificationPrefs = "Notification";
  static constexpr const char* TutorialPrefs = "TutorialTap";
  static constexpr const char* AdsTutorialPrefs = "AdsTut";
  static constexpr const char* AchievementTutPrefs = "AchievementTut";
  static constexpr const char* UnlockCarTutPrefs = "UnlockTut";
  static constexpr const char* UpgradeCarTutPrefs = "UpgradeTut";
  static constexpr const char* AchievementMenuTutPrefs = "AchieveMenuTut";
  static constexpr const char* OptMenuTutPrefs = "OptMenuTut";
  // How many riddles the player has solved in all (the puzzle screen counts, the games
  // service reports it as the score).
  static constexpr const char* PuzzleFinishedPrefs = "PuzzleFinished";
};
