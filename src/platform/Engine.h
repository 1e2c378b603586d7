#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Presentation.h"
#include "platform/Routine.h"

namespace platform {

class KeyRouter;
class FocusNavigator;
class TweenManager;

// Builds a scene's object tree: the scene content of one engine scene.
using SceneBuilder = std::function<void(Engine&)>;
// Builds one object (with children and components) under `parent`; the template of a pool.
using Prefab = std::function<GameObject*(Engine&, GameObject* parent)>;

// The frame loop, the object tree, scenes, routines and time. One engine exists at a time and
// is reachable through Current(), the way game code reaches its engine runtime.
//
// One frame (Step):
//  1. frame hooks (input already queued by the backend, HTTP polling),
//  2. Start of newly enabled components, then Update of every enabled component in creation order,
//  3. routines waiting for a frame, for time or for a condition,
//  4. tweens advance, then the renderer draws the tree,
//  5. routines waiting for the end of the frame,
//  6. end-of-frame hooks (the settings store commits the frame's writes),
//  7. destruction of marked objects; a requested scene load happens last.
class Engine {
 public:
  Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  static Engine* Current();

  // Objects. A new object without parent is a root of the current scene.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Builds `prefab` under `parent` and runs the lifecycle of its components before returning.
  GameObject* Instantiate(const Prefab& prefab, GameObject* parent);
  // Marks `object` and its subtree for destruction at the end of the frame.
  void Destroy(GameObject* object);
  void SetParent(GameObject* object, GameObject* parent);
  const std::vector<std::unique_ptr<GameObject>>& Roots() const { return _roots; }
  GameObject* FindById(std::string_view id) const;
  // The active input-blocking object drawn over `object`, if any (see blocksInputBelow).
  const GameObject* CoveringBlocker(const GameObject& object) const;
  // Visits every object, depth first, in tree order.
  void ForEachObject(const std::function<void(GameObject&)>& visit) const;

  // Scenes, by name and by build position (registration order).
  void RegisterScene(std::string name, SceneBuilder builder);
  void LoadScene(std::string_view name);  // at the end of the current frame
  void LoadScene(std::size_t buildIndex);
  // Loads the scene at once (before the first frame); used to start the game.
  void LoadSceneImmediately(std::size_t buildIndex);
  const std::string& ActiveSceneName() const { return _activeScene; }

  // Runs one frame of `deltaSeconds` game time.
  void Step(float deltaSeconds);
  double Time() const { return _time; }
  float DeltaTime() const { return _deltaTime; }
  uint64_t FrameCount() const { return _frame; }
  // Game seconds until a frame has work of its own: 0 when the next frame must run (a routine
  // waits for a frame, the end of a frame or a condition; a tween runs; a component waits for its
  // Start; a scene load or a destruction is pending), the time until the earliest timed wait, or infinity when only
  // input can change anything. Components' Update hooks are not counted: a backend that waits
  // still runs a frame now and then for them.
  double SecondsUntilDue() const;
  // Components were enabled that have not started yet (a scene was just built): the next frame
  // starts them.
  bool StartsPending() const { return _startsPending; }

  // Hooks of the platform services (HTTP polling at the start of the frame, the settings
  // commit at its end) and of the scenes, and the renderer. Adding returns a token that
  // removes the hook again (a scene's hook goes with the scene).
  using HookToken = uint64_t;
  HookToken AddFrameHook(std::function<void()> hook);
  HookToken AddEndOfFrameHook(std::function<void()> hook);
  void RemoveHook(HookToken token);
  void SetRenderer(std::function<void(Engine&)> renderer) { _renderer = std::move(renderer); }

  // Routines; `owner` may be null for routines that belong to no component.
  RoutineHandle StartRoutine(Component* owner, Routine routine, std::string tag);
  void StopRoutines(const Component* owner, std::string_view tag);
  void StopAllRoutines(const Component* owner);
  std::size_t RunningRoutineCount() const;

  TweenManager& Tweens() { return *_tweens; }
  // What physical keys press; the scene's builders bind them.
  KeyRouter& Keys() { return *_keys; }
  // Keyboard navigation over the pressable buttons (Tab, arrows, Return and Space).
  FocusNavigator& Focus() { return *_focus; }
  const FocusNavigator& Focus() const { return *_focus; }

  // How the screen reads and moves (text size, reduced motion). Turning reduced motion on
  // finishes the running tweens at once.
  const Presentation& GetPresentation() const { return _presentation; }
  void SetPresentation(const Presentation& presentation);

  void RequestQuit() { _quitRequested = true; }
  bool QuitRequested() const { return _quitRequested; }

 private:
  friend class GameObject;
  friend class Component;
  struct RunningRoutine;
  struct Scene {
    std::string name;
    SceneBuilder builder;
  };

  void OnComponentAttached(Component* component);
  void OnActiveChanged(GameObject& object, bool nowActive);
  void OnComponentEnabledChanged(Component& component);
  void AwakeAndEnable(const std::vector<Component*>& components);
  void CallHook(Component& component, void (Component::*hook)(), const char* name);
  void DestroyNow(GameObject& object);
  void TearDownSubtree(GameObject& object);
  void LoadSceneNow(std::size_t buildIndex);
  void RunBuild(const std::function<void()>& build);
  void AssignId(GameObject& object);
  void ResumeRoutine(RunningRoutine& routine, bool endOfFramePhase);
  void RunRoutines(bool endOfFramePhase);
  void CompactRoutines();
  void CompactComponents();

  std::vector<std::unique_ptr<GameObject>> _roots;
  std::vector<Component*> _components;  // creation order; null where destroyed
  std::vector<Component*> _pendingActivation;
  int _buildDepth{0};
  std::vector<GameObject*> _destroyQueue;
  std::unordered_map<std::string, GameObject*> _ids;
  std::unordered_map<std::string, uint32_t> _idCounters;
  uint64_t _nextInstanceId{1};

  std::vector<Scene> _scenes;
  std::string _activeScene;
  std::optional<std::size_t> _pendingScene;

  std::vector<std::unique_ptr<RunningRoutine>> _routines;
  RunningRoutine* _resuming{nullptr};

  struct Hook {
    HookToken token;
    std::function<void()> run;  // empty once removed while the hooks ran
  };
  static void RunHooks(std::vector<Hook>& hooks);
  std::vector<Hook> _frameHooks;
  std::vector<Hook> _endOfFrameHooks;
  HookToken _nextHook{1};
  std::function<void(Engine&)> _renderer;
  std::unique_ptr<TweenManager> _tweens;
  std::unique_ptr<KeyRouter> _keys;
  std::unique_ptr<FocusNavigator> _focus;
  Presentation _presentation;

  uint64_t _frame{0};
  double _time{0.0};
  float _deltaTime{0.0f};
  bool _inEndOfFrame{false};
  bool _startsPending{false};
  bool _quitRequested{false};
};

// Shorthands for game code, which reaches the engine the way a component would.
inline void Destroy(GameObject* object) {
  if (object != nullptr && Engine::Current() != nullptr) Engine::Current()->Destroy(object);
}

namespace Time {
inline float deltaTime() { return Engine::Current() ? Engine::Current()->DeltaTime() : 0.0f; }
inline double time() { return Engine::Current() ? Engine::Current()->Time() : 0.0; }
}  // namespace Time

}  // namespace platform
