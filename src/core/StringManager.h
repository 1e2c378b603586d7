#pragma once

// Reserved names of settings keys and a tag; nothing stores or reads under them yet.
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
};
