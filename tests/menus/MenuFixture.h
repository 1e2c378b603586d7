#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/KeyRouter.h"
#include "platform/Sound.h"
#include "platform/Widgets.h"
#include "play/UI_GAME.h"
#include "support/GameSceneFixture.h"

// The real game scene with small tables: three chapters (free, 50 and 90 coins) and a few
// riddles in each, so that prices, locks and stage lists are exact.
class MenuFixture : public GameSceneFixture {
 protected:
  static std::string SmallQuiz() {
    return "[" + Riddle(0, 1, "KUCING") + "," + Riddle(0, 2, "AYAM") + "," + Riddle(0, 3, "BEBEK") +
           "," + Riddle(1, 1, "SAPI") + "," + Riddle(1, 2, "KUDA") + "," +
           // Out of stage order in the table on purpose.
           Riddle(2, 3, "IKAN") + "," + Riddle(2, 1, "ULAR") + "," + Riddle(2, 2, "BURUNG") + "]";
  }
  static std::string SmallChapters() {
    return "[" + Chapter(1, 0) + "," + Chapter(2, 50) + "," + Chapter(3, 90) + "]";
  }

  // As a returning player, who has seen the first start's guide (it has tests of its own).
  void StartSmallGame() {
    UseTables(SmallQuiz(), SmallChapters());
    Store().SetInt(UI_GAME::kPuzzleTutorialPlayedKey, 1);
    StartGameScene();
  }

  platform::GameObject* Find(const std::string& id) const {
    auto* object = engine->FindById(id);
    EXPECT_NE(object, nullptr) << "no object " << id;
    return object;
  }
  template <class T>
  T* Get(const std::string& id) const {
    auto* object = Find(id);
    return object != nullptr ? object->GetComponent<T>() : nullptr;
  }
  bool Visible(const std::string& id) const {
    auto* object = Find(id);
    return object != nullptr && object->ActiveInHierarchy();
  }
  std::string Text(const std::string& id) const {
    auto* label = Get<platform::Label>(id);
    return label != nullptr ? label->Text() : "<no label>";
  }
  // A press as a player makes it; false when the button refused it.
  bool Press(const std::string& id) {
    auto* button = Get<platform::Button>(id);
    return button != nullptr && button->Press();
  }
  void ChangeScreen(GAME_SCENE scene) {
    GameController::Instance->UpdateScene(scene);
    RunFrames(1);
  }
  // The back key as the window, the page and the driver deliver it: through the key router.
  void PressBackKey() {
    engine->Keys().KeyDown(platform::Key::Escape);
    RunFrames(1);
  }
  nlohmann::json State() const { return AutomationDriver::DescribeState(*engine); }
  const std::vector<std::string>& Sounds() const { return test_support::PlayedSounds(); }
};

// Remembers, for every screen change, which sounds had played when it was announced.
struct SceneChangeRecorder {
  std::vector<GAME_SCENE> scenes;
  std::vector<std::vector<std::string>> soundsAtChange;
  void OnChange(GAME_SCENE scene) {
    scenes.push_back(scene);
    soundsAtChange.push_back(test_support::PlayedSounds());
  }
  void Listen() {
    EventManager::onChangeGameSceneEvent.Subscribe(
        ChangeGameScene::Bind<&SceneChangeRecorder::OnChange>(this));
  }
  ~SceneChangeRecorder() {
    EventManager::onChangeGameSceneEvent.Remove(
        ChangeGameScene::Bind<&SceneChangeRecorder::OnChange>(this));
  }
};
