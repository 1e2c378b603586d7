#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "app/App.h"
#include "content/AssetBundleJSONLoader.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/FrameServices.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "platform/Share.h"
#include "platform/Sound.h"
#include "platform/headless/HeadlessRunner.h"
#include "support/PlayedSounds.h"

// A fresh process, as far as the game can tell: an empty in-memory store (or one prepared by
// the test), the initial game state, a clean event hub, and the game scene built but not yet
// started. Call StartGameScene() after preparing the store.
class GameSceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GameController::ResetStaticState();
    EventManager::ClearAllForTesting();
    AssetBundleJSONLoader::QuizData.reset();
    AssetBundleJSONLoader::DailyListData.reset();
    platform::Resources::SetDataDir(DORIMBA_SOURCE_DIR "/data");
    platform::InstallSettings(platform::SettingsStore::InMemory());
    test_support::RecordSounds();
    // The wall clock and the share record are the process's; each test starts from the device's.
    platform::Clock::UseDevice();
    platform::Share::SetHandler({});
    platform::Share::SetArmHandler({});
    platform::Share::ClearLastShared();
    engine = std::make_unique<platform::Engine>();
    runner = std::make_unique<platform::HeadlessRunner>(*engine);
    // The game's own frame: the store's commit around it, HTTP polling.
    platform::InstallFrameServices(*engine);
    engine->RegisterScene("Game", BuildGameScene);
  }

  void TearDown() override {
    runner.reset();
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
    engine.reset();
    EventManager::ClearAllForTesting();
    AssetBundleJSONLoader::QuizData.reset();
    AssetBundleJSONLoader::DailyListData.reset();
  }

  // Builds the game scene and runs its first frame (the start steps).
  void StartGameScene() {
    engine->LoadSceneImmediately(0);
    runner->RunFrames(1);
  }

  void RunFrames(uint64_t count) { runner->RunFrames(count); }

  // Replaces the built-in tables with the given texts (a temporary data folder); call before
  // StartGameScene(). The art and sounds still come from the real data folder's files when
  // the test needs them, by path.
  void UseTables(const std::string& quizJson, const std::string& chapterJson,
                 const std::string& puzzleDataJson = "[]") {
    dataDir = std::filesystem::temp_directory_path() /
              ("dorimba-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir / "Database");
    std::ofstream(dataDir / "Database" / "ttsDorimbaData.json") << quizJson;
    std::ofstream(dataDir / "Database" / "ChapterData.json") << chapterJson;
    std::ofstream(dataDir / "Database" / "PuzzleData.json") << puzzleDataJson;
    platform::Resources::SetDataDir(dataDir);
  }

  // A quiz element in the table format.
  static std::string Riddle(int chapterId, int id, const std::string& answer, int type = 1,
                            const std::string& sender = "ADMIN") {
    return "{\"Id\":" + std::to_string(id) + ",\"ChapterId\":" + std::to_string(chapterId) +
           ",\"Jawaban\":\"" + answer + "\",\"Pertanyaan\":\"Tebak " + answer +
           "?\",\"Type Tebakan\":" + std::to_string(type) + ",\"Keterangan\":\"Karena " + answer +
           ".\",\"Pengirim\":\"" + sender + "\"}";
  }
  // A chapter element in the table format.
  static std::string Chapter(int id, int cost, int bonus = 50) {
    return "{\"ID\":" + std::to_string(id) + ",\"Chapter\":" + std::to_string(id) +
           ",\"Cost\":" + std::to_string(cost) +
           ",\"weight\":1,\"completeBonus\":" + std::to_string(bonus) + ",\"TotalBonus\":0}";
  }

  std::filesystem::path dataDir;

  platform::SettingsStore& Store() { return platform::Settings(); }

  std::unique_ptr<platform::Engine> engine;
  std::unique_ptr<platform::HeadlessRunner> runner;
};
