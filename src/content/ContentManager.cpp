/*
 * Parses its own riddle table on Awake and has ProgressLoader restore the saved progress on Start.
 */
#include "content/ContentManager.h"

#include "content/ProgressLoader.h"
#include "content/TableReader.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SingleInstance.h"

ContentManager::ContentManager() { platform::ClaimInstance(Instance, this, "ContentManager"); }

ContentManager::~ContentManager() {
  if (Instance == this) Instance = nullptr;
}

void ContentManager::Awake() {
  // Emptied first, so a missing or unreadable resource leaves an empty list.
  _items = {};
  if (auto text = platform::Resources::LoadText(kResource)) {
    try {
      _items = LoadPuzzleClassData(*text);
    } catch (const std::exception& error) {
      platform::Log::Error(std::string("second riddle table cannot be read: ") + error.what());
    }
  }
}

void ContentManager::Start() {
  // GameContentManager::Start makes the same call, so with both components present the progress is
  // loaded twice.
  if (ProgressLoader::Instance != nullptr) ProgressLoader::Instance->LoadDataProgression();
}
