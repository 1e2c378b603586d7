#include "content/GameContentManager.h"

#include <algorithm>

#include "content/AssetBundleJSONLoader.h"
#include "content/DailyList.h"
#include "content/Playability.h"
#include "content/ProgressLoader.h"
#include "content/TableReader.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SingleInstance.h"

namespace Log = platform::Log;

namespace {
template <typename Text>
std::vector<PuzzleTebakanClass> ParseQuiz(const Text& text, std::string_view origin) {
  try {
    return LoadPuzzleData(text);
  } catch (const std::exception& error) {
    Log::Error(std::string(origin) + " quiz table cannot be read: " + error.what());
    return {};
  }
}

// The built-in quiz table, read straight into the reader's padded buffer: it is the largest
// text the game reads at start-up, and this spares a copy of it.
std::vector<PuzzleTebakanClass> LoadBuiltInQuiz() {
  const auto file =
      platform::Resources::Find(GameContentManager::kQuizResource, {".json", ".txt", ""});
  if (!file) {
    Log::Error("built-in resource '" + std::string(GameContentManager::kQuizResource) +
               "' is missing from " + platform::Resources::DataDir().string());
    return {};
  }
  const std::optional<TableText> text = TableText::Read(*file);
  if (!text) {
    Log::Error("built-in resource '" + file->string() + "' cannot be read");
    return {};
  }
  return ParseQuiz(*text, "built-in");
}

// Whether at least one riddle can be played at all; the authors' other rules do not count here.
bool HoldsPlayableRiddle(const std::vector<PuzzleTebakanClass>& items, std::size_t chapterCount) {
  return std::any_of(items.begin(), items.end(), [chapterCount](const PuzzleTebakanClass& puzzle) {
    return IsPlayableRiddle(puzzle, chapterCount);
  });
}
}  // namespace

GameContentManager::GameContentManager() {
  platform::ClaimInstance(Instance, this, "GameContentManager");
}

GameContentManager::~GameContentManager() {
  if (Instance == this) Instance = nullptr;
}

void GameContentManager::Awake() { LoadPuzzles(); }

bool IsChapterUnlocked(int32_t chapterIndex) {
  const auto* content = GameContentManager::Instance;
  return content != nullptr && chapterIndex >= 0 &&
         static_cast<std::size_t>(chapterIndex) < content->_chapterItems.size() &&
         content->_chapterItems[static_cast<std::size_t>(chapterIndex)]._unlocked == 1;
}

void GameContentManager::LoadPuzzles() {
  _items = {};
  const auto& handed = AssetBundleJSONLoader::QuizData;
  bool fromDownload = false;
  bool builtInRead = false;
  if (handed && handed->text && !handed->View().empty()) {
    // Parsed where the loader read it, without a copy.
    _items = ParseQuiz(*handed->text, handed->builtIn ? "built-in" : "downloaded");
    fromDownload = !handed->builtIn && !_items.empty();
    builtInRead = handed->builtIn;
    // A bad download must not leave the game without riddles: the built-in table stands in.
    if (_items.empty() && !handed->builtIn)
      Log::Error("downloaded quiz table holds no riddle; using the built-in one");
  }
  if (_items.empty() && !builtInRead) _items = LoadBuiltInQuiz();
  if (_items.empty()) Log::Error("no quiz table could be loaded; the game has no riddles");

  _chapterItems = {};
  if (auto text = platform::Resources::LoadText(kChapterResource)) {
    try {
      _chapterItems = LoadChapterData(*text);
    } catch (const std::exception& error) {
      Log::Error(std::string("chapter table cannot be read: ") + error.what());
    }
  }

  // A downloaded table that reads well but has not one riddle the keyboard, the letter boxes
  // and the chapter table can serve would leave the player stuck: the built-in one stands in.
  if (fromDownload && !HoldsPlayableRiddle(_items, _chapterItems.size())) {
    Log::Error("downloaded quiz table holds no playable riddle; using the built-in one");
    _items = LoadBuiltInQuiz();
    fromDownload = false;
  }
  // The built-in table is checked by the lint before it ships; a downloaded one can hold
  // anything. Without a chapter table no riddle has a chapter, and leaving them all out would
  // help nobody.
  if (fromDownload && !_chapterItems.empty()) LeaveOutUnplayable("downloaded");

  // The bundle's daily list belongs to the bundle's table; with the built-in one the table's
  // own daily order stands.
  _dailyItems = {};
  const auto& dailyList = AssetBundleJSONLoader::DailyListData;
  if (fromDownload && dailyList) {
    DailyList list = ReadDailyList(*dailyList, _items);
    if (!list.faults.empty()) {
      Log::Error("downloaded daily list: " + std::to_string(list.faults.size()) +
                 " faults, those entries left out (" + list.faults.front() +
                 (list.faults.size() > 1 ? "; …)" : ")"));
    }
    _dailyItems = std::move(list.indexes);
  }
}

void GameContentManager::LeaveOutUnplayable(std::string_view origin) {
  // Riddles the game cannot show (a letter the keyboard lacks, an answer or question too long
  // for the screen) are left out of the order and the stage lists; the rest of the table plays.
  constexpr std::size_t kNamedRiddles = 3;
  const std::size_t chapters = _chapterItems.size();
  if (std::all_of(_items.begin(), _items.end(), [chapters](const PuzzleTebakanClass& puzzle) {
        return IsPlayableRiddle(puzzle, chapters);
      })) {
    return;
  }
  std::vector<PuzzleTebakanClass> playable;
  playable.reserve(_items.size());
  std::string named;
  std::size_t left = 0;
  for (std::size_t index = 0; index < _items.size(); ++index) {
    std::string reason = UnplayableReason(_items[index], index, chapters);
    if (reason.empty()) {
      playable.push_back(std::move(_items[index]));
      continue;
    }
    if (++left <= kNamedRiddles) named += (named.empty() ? "" : "; ") + reason;
  }
  if (left > kNamedRiddles) named += "; and " + std::to_string(left - kNamedRiddles) + " more";
  Log::Error(std::string(origin) + " quiz table: " + std::to_string(left) + " of " +
             std::to_string(_items.size()) + " riddles cannot be played and are left out (" +
             named + ")");
  _items = std::move(playable);
}

void GameContentManager::Start() {
  if (ProgressLoader::Instance != nullptr) ProgressLoader::Instance->LoadDataProgression();
  StartPuzzleScreen();
}
