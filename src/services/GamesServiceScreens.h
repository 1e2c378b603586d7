#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/ObjectRef.h"
#include "services/LocalGamesService.h"

namespace platform {
class Button;
class Engine;
class GameObject;
class Image;
class Label;
}  // namespace platform

// The local games service's own two screens, drawn over the game: the five achievements with
// their titles, a line each and whether they are unlocked, and the leaderboard with the
// profile's best score. A close button takes either away. Automation state: `gamesScreen` is
// "none", "achievements" or "leaderboard".
class GamesServiceScreens : public platform::Component, public games::LocalGamesService::Presenter {
 public:
  enum class Showing { None, Achievements, Leaderboard };

  // Builds both screens under `canvas` and makes them the presenter of `service`.
  static GamesServiceScreens* Build(platform::Engine& engine, platform::GameObject* canvas,
                                    std::shared_ptr<games::LocalGamesService> service);

  // Scene references, handed over by Build.
  struct AchievementRow {
    platform::Image* background{nullptr};
    platform::Image* icon{nullptr};
    platform::Label* title{nullptr};
    platform::Label* line{nullptr};
    platform::Label* status{nullptr};
  };
  std::shared_ptr<games::LocalGamesService> _service;
  platform::GameObject* _overlay{nullptr};
  platform::GameObject* _panel{nullptr};
  platform::GameObject* _close{nullptr};
  platform::Button* _closeButton{nullptr};
  platform::GameObject* _achievementsPage{nullptr};
  platform::GameObject* _leaderboardPage{nullptr};
  std::vector<AchievementRow> _achievementRows;
  platform::Label* _leaderboardTitle{nullptr};
  platform::GameObject* _scoreRow{nullptr};
  platform::Label* _scoreLabel{nullptr};
  platform::Label* _leaderboardNote{nullptr};

  ~GamesServiceScreens() override;

  Showing CurrentScreen() const { return _showing; }
  // The close button's operation ("CloseGamesScreen").
  void CloseScreen();

  void PresentAchievements() override;
  void PresentLeaderboard(const games::LocalGamesService::LeaderboardInfo& leaderboard) override;

 protected:
  void Awake() override;

 private:
  void Show(Showing showing);
  void TakeBackKey();
  void ReturnBackKey();

  Showing _showing{Showing::None};
  // The button the back key pressed before a screen opened, given back when it closes.
  platform::ObjectRef _previousBackKey;
};
