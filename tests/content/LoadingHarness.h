#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/App.h"
#include "content/AssetBundleJSONLoader.h"
#include "content/GameContentManager.h"
#include "content/LoadingScene.h"
#include "content/LoadingTextAnimation.h"
#include "content/Playability.h"
#include "content/TableReader.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "platform/BundleCache.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/FrameServices.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Network.h"
#include "platform/Resources.h"
#include "platform/SaveFolder.h"
#include "platform/Screen.h"
#include "platform/SettingsStore.h"
#include "platform/Widgets.h"
#include "platform/headless/HeadlessRunner.h"

namespace loading_test {

using namespace std::chrono_literals;

// Game time the loading screen may take in a test before it counts as stuck (a minute).
constexpr uint64_t kMaxFrames{60 * 60};
constexpr const char* kVersionPath{"/version.txt"};
constexpr const char* kBundlePath{"/quiz.zip"};
constexpr const char* kAssetName{"ttsDorimbaData.json"};
// The size cap the tests configure, small enough to cross with a test bundle.
constexpr std::size_t kTestMaxBytes{64 * 1024};

// A cpp-httplib server on 127.0.0.1 with the version endpoint and the bundle, counting hits.
// A stalled reply waits at a gate until the server goes (bounded, so a fault cannot hang).
class ContentServer {
 public:
  struct Reply {
    int status{200};
    std::string body;
    bool stall{false};
  };

  ContentServer() {
    // One request per connection, so stopping never waits on an idle keep-alive socket.
    server.set_keep_alive_max_count(1);
    server.Get(kVersionPath, [this](const httplib::Request&, httplib::Response& response) {
      ++versionHits;
      Answer(Copy(_version), response, "text/plain");
    });
    server.Get(kBundlePath, [this](const httplib::Request&, httplib::Response& response) {
      ++bundleHits;
      Answer(Copy(_bundle), response, "application/zip");
    });
    _port = server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { server.listen_after_bind(); });
    for (int step = 0; step < 5000 && !server.is_running(); ++step)
      std::this_thread::sleep_for(1ms);
  }
  ~ContentServer() {
    {
      std::lock_guard lock(_mutex);
      _open = true;
    }
    _released.notify_all();
    server.stop();
    if (_thread.joinable()) _thread.join();
  }

  void SetVersion(Reply reply) {
    std::lock_guard lock(_mutex);
    _version = std::move(reply);
  }
  void SetBundle(Reply reply) {
    std::lock_guard lock(_mutex);
    _bundle = std::move(reply);
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
  }
  bool IsRunning() const { return server.is_running(); }

  httplib::Server server;
  std::atomic<int> versionHits{0};
  std::atomic<int> bundleHits{0};

 private:
  Reply Copy(const Reply& reply) {
    std::lock_guard lock(_mutex);
    return reply;
  }
  void Answer(const Reply& reply, httplib::Response& response, const char* type) {
    if (reply.stall) {
      std::unique_lock lock(_mutex);
      _released.wait_for(lock, 60s, [this] { return _open; });
    }
    response.status = reply.status;
    response.set_content(reply.body, type);
  }

  int _port{0};
  std::thread _thread;
  std::mutex _mutex;
  std::condition_variable _released;
  bool _open{false};
  Reply _version;
  Reply _bundle;
};

// What one start of the game from the loading screen showed.
struct LoadingRun {
  bool reachedGame{false};
  uint64_t framesToGame{0};           // frames run until the game scene was active
  std::vector<std::string> captions;  // the caption at every check of a pending request
};

// A quiz table that plays, told apart from the built-in one by its questions.
inline std::string DownloadedQuiz(int riddles, const std::string& tag = "unduhan") {
  std::string text = "[\n";
  for (int index = 0; index < riddles; ++index) {
    const int chapter = index < riddles / 2 ? 0 : 1;
    const int stage = chapter == 0 ? index + 1 : index - riddles / 2 + 1;
    const std::string answer = std::string("JAWAB ") + static_cast<char>('A' + index / 26 % 26) +
                               static_cast<char>('A' + index % 26);
    if (index > 0) text += ",\n";
    text += "{\"Id\":" + std::to_string(stage) + ",\"ChapterId\":" + std::to_string(chapter) +
            ",\"Jawaban\":\"" + answer + "\",\"Pertanyaan\":\"Soal " + tag + " nomor " +
            std::to_string(index) + "?\",\"Type Tebakan\":1,\"Keterangan\":\"Karena " + answer +
            ".\",\"Pengirim\":\"ADMIN\"}";
  }
  return text + "\n]\n";
}

inline std::string ZipOf(const std::string& text, const std::string& name = kAssetName) {
  return platform::MakeZipBytes({{name, text}});
}

// The real scenes, started at the loading screen (build position 1), against a loopback server.
class LoadingScreenHarness : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.IsRunning());
    std::string pattern =
        (std::filesystem::temp_directory_path() / "dorimba-loading-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    GameController::ResetStaticState();
    EventManager::ClearAllForTesting();
    LoadingTextAnimation::OnLoadingProgress.Clear();
    AssetBundleJSONLoader::QuizData.reset();
    platform::Resources::SetDataDir(DORIMBA_SOURCE_DIR "/data");
    platform::Config::Clear();
    std::string error;
    ASSERT_TRUE(platform::Config::LoadFile(DORIMBA_SOURCE_DIR "/data/config.json", &error))
        << error;
    PointAt(server);
    SetSetting("content.maxBytes", std::to_string(kTestMaxBytes));
    platform::InstallSettings(platform::SettingsStore::InMemory());
    platform::SetSaveFolder(root);
    platform::Screen::SetKeepAwake(false);
    platform::Log::SetFile(root / "test.log");
  }

  void TearDown() override {
    _runner.reset();
    _engine.reset();
    platform::Log::SetFile({});
    platform::SetSaveFolder({});
    platform::Config::Clear();
    platform::ForceOffline(false);
    platform::SetDevelopmentBuild(false);
    EventManager::ClearAllForTesting();
    LoadingTextAnimation::OnLoadingProgress.Clear();
    AssetBundleJSONLoader::QuizData.reset();
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }

  void PointAt(const ContentServer& content) {
    SetSetting("content.android.manifestUrl", "\"" + content.Url(kVersionPath) + "\"");
    SetSetting("content.android.assetUrl", "\"" + content.Url(kBundlePath) + "\"");
  }
  // The configuration switch that makes the device look offline.
  void GoOffline() {
    SetSetting("network.forceOffline", "true");
    _offline = true;
  }
  static void SetSetting(const std::string& key, const std::string& jsonValue) {
    platform::Config::Set(key, jsonValue);
  }

  // Starts the game at the loading screen, as a fresh process would after the permission
  // screen, and runs frames until the game scene has run its first frame.
  LoadingRun RunLoadingScreen() {
    LoadingRun run;
    _runner.reset();
    _engine.reset();
    AssetBundleJSONLoader::QuizData.reset();
    _engine = std::make_unique<platform::Engine>();
    _runner = std::make_unique<platform::HeadlessRunner>(*_engine);
    platform::InstallFrameServices(*_engine);
    RegisterScenes(*_engine);
    _engine->LoadSceneImmediately(1);

    auto* loaderObject = _engine->FindById("AssetBundleJSONLoader");
    auto* captionObject = _engine->FindById("LoadingText");
    if (loaderObject == nullptr || captionObject == nullptr) {
      ADD_FAILURE() << "the loading screen has no loader or no caption";
      return run;
    }
    // A host without a network interface still reaches its own loopback server.
    if (!_offline && !platform::HasNetworkConnection()) {
      loaderObject->GetComponent<AssetBundleJSONLoader>()->hasNetworkConnection = [] {
        return true;
      };
    }
    _caption = captionObject->GetComponent<platform::Label>();
    _captions = &run.captions;
    LoadingTextAnimation::OnLoadingProgress.Subscribe(
        UpdateProgress::Bind<&LoadingScreenHarness::RecordCaption>(this));

    for (uint64_t frame = 0; frame < kMaxFrames && _engine->ActiveSceneName() != kGameSceneName;
         ++frame) {
      _runner->RunFrames(1);
      ++run.framesToGame;
    }
    LoadingTextAnimation::OnLoadingProgress.Remove(
        UpdateProgress::Bind<&LoadingScreenHarness::RecordCaption>(this));
    _caption = nullptr;
    _captions = nullptr;
    run.reachedGame = _engine->ActiveSceneName() == kGameSceneName;
    if (run.reachedGame) _runner->RunFrames(1);
    return run;
  }

  // The game scene's quiz table, every riddle of it checked to be playable.
  const std::vector<PuzzleTebakanClass>& PlayableTable() {
    static const std::vector<PuzzleTebakanClass> kNone;
    if (GameContentManager::Instance == nullptr) {
      ADD_FAILURE() << "no content manager: the game scene is not running";
      return kNone;
    }
    const auto& items = GameContentManager::Instance->_items;
    EXPECT_FALSE(items.empty());
    const std::size_t chapters = GameContentManager::Instance->_chapterItems.size();
    for (std::size_t index = 0; index < items.size(); ++index) {
      EXPECT_TRUE(IsPlayableRiddle(items[index], chapters))
          << "riddle " << index << " cannot be played";
    }
    return items;
  }

  static std::size_t BuiltInRiddleCount() {
    return LoadPuzzleData(*platform::Resources::LoadText(GameContentManager::kQuizResource)).size();
  }

  // The captions a run must show: the base text and 2, 3, 1, 2, ... dots, one per check.
  static void ExpectDotsStep(const LoadingRun& run) {
    for (std::size_t check = 0; check < run.captions.size(); ++check) {
      const int dots = static_cast<int>((check + 1) % 3) + 1;
      EXPECT_EQ(run.captions[check],
                LoadingTextAnimation::CaptionWithDots(LoadingTextAnimation::kDefaultBaseText, dots))
          << "check " << check + 1;
    }
  }

  // Versions of the bundle the cache holds for the test server's address.
  std::vector<uint32_t> StoredVersions(std::initializer_list<uint32_t> candidates) const {
    std::vector<uint32_t> found;
    for (uint32_t version : candidates) {
      if (std::filesystem::exists(
              root / "bundles" /
              platform::BundleCache::StoredFileName(server.Url(kBundlePath), version))) {
        found.push_back(version);
      }
    }
    return found;
  }
  std::size_t StoredFileCount() const {
    std::error_code error;
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root / "bundles", error)) {
      (void)entry;
      ++count;
    }
    return count;
  }

  std::string LogText() const {
    std::ifstream file(root / "test.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // Runs frames of the game started by RunLoadingScreen until `condition` holds (at most `maxFrames`).
  bool RunFramesUntil(const std::function<bool()>& condition, int maxFrames = 3000) {
    for (int frame = 0; frame < maxFrames && _runner != nullptr; ++frame) {
      if (condition()) return true;
      _runner->RunFrames(1);
    }
    return condition();
  }

  ContentServer server;
  std::filesystem::path root;

 private:
  void RecordCaption() {
    if (_caption != nullptr && _captions != nullptr) _captions->push_back(_caption->Text());
  }

  std::unique_ptr<platform::Engine> _engine;
  std::unique_ptr<platform::HeadlessRunner> _runner;
  platform::Label* _caption{nullptr};
  std::vector<std::string>* _captions{nullptr};
  bool _offline{false};
};

}  // namespace loading_test
