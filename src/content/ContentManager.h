#pragma once

#include <string_view>
#include <vector>

#include "content/PuzzleClass.h"
#include "platform/Component.h"

// The second riddle table. Nothing reads its list; when it starts it applies the saved riddle
// flags to the content manager's quiz table.
class ContentManager : public platform::Component {
 public:
  // Singleton, like the other content holders of the scene.
  static inline ContentManager* Instance = nullptr;
  static constexpr std::string_view kResource = "Database/PuzzleData";

  std::vector<PuzzleClass> _items;

  ContentManager();
  ~ContentManager() override;

 protected:
  void Awake() override;
  void Start() override;
};
