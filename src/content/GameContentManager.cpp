#include "content/GameContentManager.h"

#include "content/AssetBundleJSONLoader.h"
#include "content/TableReader.h"
#include "core/SaveDataManager.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace Log = platform::Log;

namespace {
std::vector<PuzzleTebakanClass> ParseQuiz(std::string_view text, std::string_view origin) {
  try {
    return LoadPuzzleData(text);
  } catch (const std::exception& error) {
    Log::Error(std::string(origin) + " quiz table cannot be read: " + error.what());
    return {};
  }
}
}  // namespace

GameContentManager::GameContentManager() { Instance = this; }

GameContentManager::~GameContentManager() {
  if (Instance == this) Instance = nullptr;
}

void GameContentManager::Awake() { LoadPuzzles(); }

void GameContentManager::LoadPuzzles() {
  _items = {};
  const auto& downloaded = AssetBundleJSONLoader::QuizData;
  if (downloaded && !downloaded->empty()) {
    _items = ParseQuiz(*downloaded, "downloaded");
    // A bad download must not leave the game without riddles: the built-in table stands in.
    if (_items.empty()) Log::Error("downloaded quiz table holds no riddle; using the built-in one");
  }
  if (_items.empty()) {
    if (auto text = platform::Resources::LoadText(kQuizResource)) {
      _items = ParseQuiz(*text, "built-in");
    }
  }
  if (_items.empty()) Log::Error("no quiz table could be loaded; the game has no riddles");

  _chapterItems = {};
  if (auto text = platform::Resources::LoadText(kChapterResource)) {
    try {
      _chapterItems = LoadChapterData(*text);
    } catch (const std::exception& error) {
      Log::Error(std::string("chapter table cannot be read: ") + error.what());
    }
  }
}

void GameContentManager::Start() {
  if (SaveDataManager::Instance != nullptr) SaveDataManager::Instance->LoadDataProgression();
  StartPuzzleScreen();
}
