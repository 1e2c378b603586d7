// Times a start of the game from the loading screen to the first frame of the game scene:
// with a stored bundle of 20,000 riddles (the version asked of a loopback server, the bundle
// read from the save folder), with a stored bundle of the built-in table's riddles (the same
// road, a small table), and offline with the built-in table, side by side. Frames are
// paced to real time while a request is in flight, as the game does. Also prints the parts of
// the cached start: reading the stored bundle and the strict parse, and the full playability check.
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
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
#include "platform/Bundle.h"
#include "platform/BundleCache.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/FrameServices.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SaveFolder.h"
#include "platform/SettingsStore.h"
#include "platform/headless/HeadlessRunner.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRiddles{20'000};
constexpr int kChapters{6};
constexpr int kRuns{7};
constexpr uint64_t kMaxFrames{60 * 60};
constexpr const char* kAssetName{"ttsDorimbaData.json"};

// Playable riddles spread over the built-in chapters, each answer unique in its chapter.
std::string MakeQuizText() {
  const char* const questions[] = {"Apa yang selalu datang tapi tidak pernah tiba?",
                                   "Binatang apa yang paling rajin sembahyang?",
                                   "Kenapa ayam menyeberang jalan di pagi hari?"};
  std::string text = "[\n";
  const int perChapter = (kRiddles + kChapters - 1) / kChapters;
  for (int index = 0; index < kRiddles; ++index) {
    const int chapter = index / perChapter;
    const int stage = index % perChapter + 1;
    std::string answer = "TEBAK ";
    for (int code = index, letter = 0; letter < 3; ++letter, code /= 26)
      answer += static_cast<char>('A' + code % 26);
    text += "{\"Id\":" + std::to_string(stage) + ",\"ChapterId\":" + std::to_string(chapter) +
            ",\"Jawaban\":\"" + answer + "\",\"Pertanyaan\":\"" + questions[index % 3] +
            "\",\"Type Tebakan\":" + std::to_string(index % 2 == 0 ? 1 : 10000) +
            ",\"Keterangan\":\"Karena jawabannya " + answer + ", tentu saja.\",\"Pengirim\":\"" +
            (index % 4 == 0 ? "Budi Santoso" : "ADMIN") + "\"}";
    text += index + 1 < kRiddles ? ",\n" : "\n";
  }
  return text + "]\n";
}

struct Start {
  double seconds{0};
  uint64_t frames{0};
  std::size_t riddles{0};
};

// One start from the loading screen, with a fresh engine and game state.
Start RunStart() {
  GameController::ResetStaticState();
  EventManager::ClearAllForTesting();
  LoadingTextAnimation::OnLoadingProgress.Clear();
  AssetBundleJSONLoader::QuizData.reset();
  platform::InstallSettings(platform::SettingsStore::InMemory());
  Start start;
  const auto begin = Clock::now();
  {
    platform::Engine engine;
    platform::HeadlessRunner runner(engine);
    platform::InstallFrameServices(engine);
    RegisterScenes(engine);
    engine.LoadSceneImmediately(1);
    while (start.frames < kMaxFrames && engine.ActiveSceneName() != kGameSceneName) {
      runner.RunFrames(1);
      ++start.frames;
    }
    runner.RunFrames(1);  // the game scene's start steps
    start.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    if (GameContentManager::Instance != nullptr)
      start.riddles = GameContentManager::Instance->_items.size();
  }
  return start;
}

template <class Work>
double MedianSeconds(Work work) {
  std::vector<double> seconds;
  for (int run = 0; run < kRuns; ++run) {
    const auto begin = Clock::now();
    work();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

struct Series {
  double medianSeconds{0};
  uint64_t frames{0};
  std::size_t riddles{0};
};

Series RunStarts() {
  std::vector<Start> starts;
  for (int run = 0; run < kRuns; ++run) starts.push_back(RunStart());
  std::sort(starts.begin(), starts.end(),
            [](const Start& a, const Start& b) { return a.seconds < b.seconds; });
  const Start& median = starts[starts.size() / 2];
  return {median.seconds, median.frames, median.riddles};
}

}  // namespace

int main() {
  platform::Log::SetQuiet(true);
  std::string folder =
      (std::filesystem::temp_directory_path() / "dorimba-bench-loading-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    std::fprintf(stderr, "cannot make a temporary folder\n");
    return 1;
  }
  platform::SetSaveFolder(folder);
  std::string error;
  if (!platform::Config::LoadFile(platform::Resources::DataDir() / "config.json", &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  const std::string quiz = MakeQuizText();
  const std::string zip = platform::MakeZipBytes({{kAssetName, quiz}});
  const std::string builtInQuiz = *platform::Resources::LoadText(GameContentManager::kQuizResource);
  const std::string smallZip = platform::MakeZipBytes({{kAssetName, builtInQuiz}});
  httplib::Server server;
  server.set_keep_alive_max_count(1);
  int bundleHits = 0;
  server.Get("/version.txt", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("CRC: 424242\n", "text/plain");
  });
  server.Get("/quiz.zip", [&](const httplib::Request&, httplib::Response& response) {
    ++bundleHits;
    response.set_content(zip, "application/zip");
  });
  server.Get("/small.zip", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(smallZip, "application/zip");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread listener([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  platform::Config::Set("content.android.manifestUrl", "\"" + base + "/version.txt\"");
  platform::Config::Set("content.android.assetUrl", "\"" + base + "/quiz.zip\"");
  platform::Config::Set("network.forceOffline", "false");

  // The first start downloads and stores the bundle; the measured ones read the stored copy.
  const Start download = RunStart();
  const Series cached = RunStarts();
  const bool servedFromCache = bundleHits == 1;

  platform::Config::Set("content.android.assetUrl", "\"" + base + "/small.zip\"");
  RunStart();
  const Series small = RunStarts();
  platform::Config::Set("content.android.assetUrl", "\"" + base + "/quiz.zip\"");

  platform::Config::Set("network.forceOffline", "true");
  const Series builtIn = RunStarts();
  platform::Config::Set("network.forceOffline", "false");

  // The parts of the cached start that grow with the table.
  const auto stored = std::filesystem::path(folder) / "bundles" /
                      platform::BundleCache::StoredFileName(base + "/quiz.zip", 424242);
  const std::string storedBytes = *platform::Resources::ReadFile(stored);
  std::vector<PuzzleTebakanClass> table;
  const double openBundle = MedianSeconds([&] {
    auto bundle = platform::Bundle::FromZipBytes(storedBytes,
                                                 platform::BundleCache::kDefaultMaxBytes, &error);
    if (!bundle || !bundle->LoadText(kAssetName))
      std::fprintf(stderr, "stored bundle unreadable\n");
  });
  const double parse = MedianSeconds([&] { table = LoadPuzzleData(quiz); });
  const double playability = MedianSeconds([&] {
    if (!CheckPuzzlePlayability(table, kChapters).empty())
      std::fprintf(stderr, "benchmark table has faults\n");
  });

  server.stop();
  listener.join();
  std::filesystem::remove_all(folder);

  std::printf(
      "start to game scene, median of %d (frames paced to real time while a request is in flight)\n",
      kRuns);
  std::printf("  %-40s %9.1f ms  %4llu frames  %6zu riddles\n",
              "first start (downloads the bundle)", download.seconds * 1e3,
              static_cast<unsigned long long>(download.frames), download.riddles);
  std::printf("  %-40s %9.1f ms  %4llu frames  %6zu riddles%s\n", "stored bundle of 20,000 riddles",
              cached.medianSeconds * 1e3, static_cast<unsigned long long>(cached.frames),
              cached.riddles, servedFromCache ? "" : "  (NOT served from the stored copy)");
  std::printf("  %-40s %9.1f ms  %4llu frames  %6zu riddles\n",
              "stored bundle of the built-in riddles", small.medianSeconds * 1e3,
              static_cast<unsigned long long>(small.frames), small.riddles);
  std::printf("  %-40s %9.1f ms  %4llu frames  %6zu riddles\n", "offline, built-in table",
              builtIn.medianSeconds * 1e3, static_cast<unsigned long long>(builtIn.frames),
              builtIn.riddles);
  std::printf(
      "  ratio stored 20,000 / offline built-in: %.1fx; stored 20,000 / stored built-in riddles: %.1fx\n",
      cached.medianSeconds / builtIn.medianSeconds, cached.medianSeconds / small.medianSeconds);
  std::printf("parts of the stored-bundle start (%zu bytes zipped, %zu bytes of text)\n",
              storedBytes.size(), quiz.size());
  std::printf("  %-40s %9.1f ms\n", "open and check the zip, take the text", openBundle * 1e3);
  std::printf("  %-40s %9.1f ms\n", "strict parse of 20,000 riddles", parse * 1e3);
  // The start itself stops at the first playable riddle; the full check is what the content
  // tool's lint runs over a table of this size.
  std::printf("  %-40s %9.1f ms  (the content tool's lint)\n", "full playability check of 20,000",
              playability * 1e3);
  return servedFromCache && cached.riddles == static_cast<std::size_t>(kRiddles) ? 0 : 1;
}
