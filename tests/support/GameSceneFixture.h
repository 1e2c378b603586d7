#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/App.h"
#include "content/AssetBundleJSONLoader.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/headless/HeadlessRunner.h"

// A fresh process, as far as the game can tell: an empty in-memory store (or one prepared by
// the test), the initial game state, a clean event hub, and the game scene built but not yet
// started. Call StartGameScene() after preparing the store.
class GameSceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GameController::ResetStaticState();
    EventManager::ClearAllForTesting();
    AssetBundleJSONLoader::QuizData.reset();
    platform::Resources::SetDataDir(DORIMBA_SOURCE_DIR "/data");
    platform::InstallSettings(platform::SettingsStore::InMemory());
    platform::Audio::ClearHistory();
    engine = std::make_unique<platform::Engine>();
    runner = std::make_unique<platform::HeadlessRunner>(*engine);
    engine->RegisterScene("Game", BuildGameScene);
  }

  void TearDown() override {
    runner.reset();
    engine.reset();
    EventManager::ClearAllForTesting();
    AssetBundleJSONLoader::QuizData.reset();
  }

  // Builds the game scene and runs its first frame (the start steps).
  void StartGameScene() {
    engine->LoadSceneImmediately(0);
    runner->RunFrames(1);
  }

  void RunFrames(uint64_t count) { runner->RunFrames(count); }

  platform::SettingsStore& Store() { return platform::Settings(); }

  std::unique_ptr<platform::Engine> engine;
  std::unique_ptr<platform::HeadlessRunner> runner;
};
