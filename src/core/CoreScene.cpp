#include "core/CoreScene.h"

#include "content/ContentManager.h"
#include "content/GameContentManager.h"
#include "core/GameController.h"
#include "core/SaveDataManager.h"
#include "platform/Engine.h"

platform::GameObject* BuildGameCore(platform::Engine& engine) {
  auto* root = engine.CreateObject("GameCore");
  // The tables come first so that every later component of the scene finds them built.
  engine.CreateObject("GameContentManager", root)->AddComponent<GameContentManager>();
  engine.CreateObject("ContentManager", root)->AddComponent<ContentManager>();
  engine.CreateObject("SaveDataManager", root)->AddComponent<SaveDataManager>();
  engine.CreateObject("GameController", root)->AddComponent<GameController>();
  return root;
}
