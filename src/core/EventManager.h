#pragma once

#include "core/GameTypes.h"
#include "platform/Event.h"

using ChangeGameScene = platform::EventHandler<GAME_SCENE>;
using RewardComplete = platform::EventHandler<>;
using VideoAdsReadyToPlay = platform::EventHandler<>;
using AdmobVideoAdsFailed = platform::EventHandler<>;
using UpdateUICurrency = platform::EventHandler<>;

// The static hub through which the screens tell each other about screen changes, rewards,
// rewarded-video readiness and counter changes. A raiser does not know who listens.
class EventManager {
 public:
  static inline platform::Event<GAME_SCENE> onChangeGameSceneEvent;
  static inline platform::Event<> onRewardCompleteEvent;
  static inline platform::Event<> onVideoAdsReadyToPlayEvent;
  static inline platform::Event<> onAdmobVideoAdsFailed;
  static inline platform::Event<> onUpdateUICurrencyEvent;

  static void ChangeGameSceneMethod(GAME_SCENE gameScene) {
    onChangeGameSceneEvent.Raise(gameScene);
  }
  static void RewardCompleteMethod() { onRewardCompleteEvent.Raise(); }
  static void VideoAdsReadyToPlayMethod() { onVideoAdsReadyToPlayEvent.Raise(); }
  static void AdmobVideoAdsFailedMethod() { onAdmobVideoAdsFailed.Raise(); }
  static void UpdateUICurrencyMethod() { onUpdateUICurrencyEvent.Raise(); }

  // Empties every list; the running game never does this, tests start from a clean hub.
  static void ClearAllForTesting() {
    onChangeGameSceneEvent.Clear();
    onRewardCompleteEvent.Clear();
    onVideoAdsReadyToPlayEvent.Clear();
    onAdmobVideoAdsFailed.Clear();
    onUpdateUICurrencyEvent.Clear();
  }
};
