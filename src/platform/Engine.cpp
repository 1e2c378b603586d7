/*
 * Runs a tree of game objects one frame at a time, and with it their components, routines, tweens
 * and scenes. Objects are owned by their parent or by the root list, while components, ids and
 * queued destructions are tracked through plain pointers that teardown has to clear. Building code
 * runs inside RunBuild, which holds back Awake and OnEnable until the outermost build is finished.
 * Destroy and LoadScene only record a request; Step carries it out at the end of the frame, when
 * no component or routine loop is running.
 */
#include "platform/Engine.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>

#include "platform/FocusNavigator.h"
#include "platform/Input.h"
#include "platform/KeyRouter.h"
#include "platform/Log.h"
#include "platform/Tween.h"

namespace platform {

// One started routine. Entries are held by unique_ptr, so a reference to one stays good when a
// resumed routine starts others and the list grows.
struct Engine::RunningRoutine {
  Routine::Handle handle;
  Component* owner{nullptr};
  std::string tag;
  // Shared with the RoutineHandle given to the caller, which can therefore still ask after this
  // entry is gone.
  std::shared_ptr<bool> running;
  // The frame in which the routine last suspended; the main phase resumes it only in a later one.
  uint64_t waitedFrame{0};
  bool waitedInEndOfFrame{false};
  double resumeAt{0.0};
  // Set instead of erasing the entry at once, because loops further up the call stack may be using
  // the list; CompactRoutines removes it later.
  bool stopped{false};
};

namespace {
Engine* gCurrent = nullptr;
}

Engine::Engine()
    : _tweens(std::make_unique<TweenManager>()),
      _keys(std::make_unique<KeyRouter>(*this)),
      _focus(std::make_unique<FocusNavigator>(*this)) {
  // A throw here means the destructor does not run, so gCurrent goes on pointing at the first
  // engine.
  if (gCurrent != nullptr) throw std::logic_error("only one engine may exist at a time");
  gCurrent = this;
  Input::Reset();
  // The focus sees every key first; it takes only the navigation keys (and Return or Space
  // while a button is focused).
  _keys->AddHandler([this](Key key) { return _focus->HandleKey(key); });
}

Engine::~Engine() {
  // Tear down in tree order so components see a consistent world while they are destroyed.
  while (!_roots.empty()) {
    GameObject* root = _roots.back().get();
    DestroyNow(*root);
  }
  // Teardown has already stopped the routines owned by components; what still has a handle here
  // belongs to no destroyed component, for example one started with a null owner.
  for (auto& routine : _routines) {
    if (routine->handle) routine->handle.destroy();
    *routine->running = false;
  }
  _routines.clear();
  // Cleared last, so that OnDisable and OnDestroy hooks can still reach the engine through
  // Current().
  gCurrent = nullptr;
}

Engine* Engine::Current() { return gCurrent; }

void Engine::SetPresentation(const Presentation& presentation) {
  // Only the change from off to on ends the running tweens; setting reduced motion again while it
  // is on leaves them alone.
  const bool reducing = presentation.reducedMotion && !_presentation.reducedMotion;
  _presentation = presentation;
  if (reducing) _tweens->KillAll(true);
}

// The tree owns the object; the returned pointer is a plain reference that is good until the
// object is destroyed.
GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
  auto object =
      std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), _nextInstanceId++));
  GameObject* raw = object.get();
  AssignId(*raw);
  if (parent != nullptr) {
    raw->_parent = parent;
    parent->_children.push_back(std::move(object));
  } else {
    _roots.push_back(std::move(object));
  }
  return raw;
}

// Keeps ids unique: three objects named "Door" get "Door", "Door#1" and "Door#2". The loop also
// steps over an object that was literally named "Door#1". The counter does not go back when
// objects are destroyed, but the bare name can be taken again once its holder is gone.
void Engine::AssignId(GameObject& object) {
  std::string id = object._name;
  if (_ids.contains(id)) {
    uint32_t& counter = _idCounters[object._name];
    do {
      id = object._name + "#" + std::to_string(++counter);
    } while (_ids.contains(id));
  }
  object._id = id;
  _ids.emplace(id, &object);
}

GameObject* Engine::FindById(std::string_view id) const {
  auto found = _ids.find(std::string(id));
  return found == _ids.end() ? nullptr : found->second;
}

// Visits parents before their children, inactive objects included. The loops hold iterators into
// the lists, so the visitor must not change the list that holds the visited object or one of its
// ancestors.
void Engine::ForEachObject(const std::function<void(GameObject&)>& visit) const {
  std::function<void(GameObject&)> walk = [&](GameObject& object) {
    visit(object);
    for (const auto& child : object._children) walk(*child);
  };
  for (const auto& root : _roots) walk(*root);
}

const GameObject* Engine::CoveringBlocker(const GameObject& object) const {
  // Tree order is drawing order: a blocker met after the object, outside its subtree, is drawn
  // over it. A blocking popup is an ancestor of its own buttons, met before them, so it never
  // covers them.
  bool passed = false;
  const GameObject* found = nullptr;
  std::function<void(const GameObject&)> walk = [&](const GameObject& node) {
    // An inactive node hides its whole subtree, so blockers inside it do not count. If the object
    // itself lies in such a subtree it is never passed, and the result is null.
    if (found != nullptr || !node._activeSelf) return;
    if (&node == &object) {
      passed = true;
      return;  // its own subtree never covers it
    }
    if (passed && node.blocksInputBelow) {
      found = &node;
      return;
    }
    for (const auto& child : node._children) walk(*child);
  };
  for (const auto& root : _roots) walk(*root);
  return found;
}

void Engine::SetParent(GameObject* object, GameObject* parent) {
  if (object == nullptr || object->_parent == parent) return;
  // Taken before the move, since activity depends on the ancestors: an active object moved under
  // an inactive parent must get its OnDisable, and the reverse its OnEnable.
  const bool wasActive = object->ActiveInHierarchy();
  auto& from = object->_parent ? object->_parent->_children : _roots;
  auto it = std::find_if(from.begin(), from.end(), [object](auto& p) { return p.get() == object; });
  if (it == from.end()) return;
  std::unique_ptr<GameObject> owned = std::move(*it);
  from.erase(it);
  // The object joins the end of its new list, which makes it the last drawn among its siblings.
  object->_parent = parent;
  (parent ? parent->_children : _roots).push_back(std::move(owned));
  const bool nowActive = object->ActiveInHierarchy();
  if (wasActive != nowActive) OnActiveChanged(*object, nowActive);
}

// Builds nest: a scene builder that calls Instantiate raises the depth to 2, and components are
// woken only when it is back at 0. After a build that fails with a std::exception, the components
// attached so far are still woken.
void Engine::RunBuild(const std::function<void()>& build) {
  ++_buildDepth;
  try {
    build();
  } catch (const std::exception& error) {
    Log::Error(std::string("building objects failed: ") + error.what());
  }
  --_buildDepth;
  if (_buildDepth == 0) {
    // Moved out first, because an Awake may instantiate more objects and so fill the member list
    // again during the loop.
    std::vector<Component*> pending = std::move(_pendingActivation);
    _pendingActivation.clear();
    AwakeAndEnable(pending);
  }
}

// Returns null when the prefab fails with a std::exception, which RunBuild logs.
GameObject* Engine::Instantiate(const Prefab& prefab, GameObject* parent) {
  GameObject* made = nullptr;
  RunBuild([&] { made = prefab(*this, parent); });
  return made;
}

void Engine::OnComponentAttached(Component* component) {
  _components.push_back(component);
  if (_buildDepth > 0) {
    _pendingActivation.push_back(component);
  } else {
    AwakeAndEnable({component});
  }
}

// A std::exception from one hook is logged and goes no further, so the remaining components still
// get theirs. Callers set their state flags before calling, so a failed hook is not tried again.
void Engine::CallHook(Component& component, void (Component::*hook)(), const char* name) {
  try {
    (component.*hook)();
  } catch (const std::exception& error) {
    Log::Error(std::string(name) + " of a component on '" + component.gameObject()->Id() +
               "' failed: " + error.what());
  }
}

// Awake runs for every component whose object is active (those on inactive objects wait for
// their first activation); OnEnable follows once all of them are awake, so that enabling
// handlers find every singleton of the batch registered.
void Engine::AwakeAndEnable(const std::vector<Component*>& components) {
  for (Component* component : components) {
    if (component->_destroyed || component->_awoken) continue;
    if (!component->_gameObject->ActiveInHierarchy()) continue;
    // Set before the call, so that an Awake which changes activity and comes back into this
    // function does not run twice.
    component->_awoken = true;
    CallHook(*component, &Component::Awake, "Awake");
  }
  for (Component* component : components) {
    // Everything is tested again, because an Awake in the first pass may have disabled a component
    // or deactivated its object.
    if (component->_destroyed || !component->_awoken || component->_enableCalled) continue;
    if (!component->_enabled || !component->_gameObject->ActiveInHierarchy()) continue;
    component->_enableCalled = true;
    // Lets SecondsUntilDue report that a frame is needed at once to run Start.
    if (!component->_started) _startsPending = true;
    CallHook(*component, &Component::OnEnable, "OnEnable");
  }
}

void Engine::OnActiveChanged(GameObject& object, bool nowActive) {
  // The components are collected before any hook runs, so hooks may change the tree without
  // disturbing the walk.
  std::vector<Component*> subtree;
  std::function<void(GameObject&)> collect = [&](GameObject& node) {
    if (&node != &object && !node._activeSelf) return;  // an inactive child keeps its state
    for (auto& component : node._components) subtree.push_back(component.get());
    for (auto& child : node._children) collect(*child);
  };
  collect(object);
  if (nowActive) {
    AwakeAndEnable(subtree);
  } else {
    for (Component* component : subtree) {
      // Keeps the hooks paired: a component that had no OnEnable gets no OnDisable.
      if (!component->_enableCalled) continue;
      component->_enableCalled = false;
      CallHook(*component, &Component::OnDisable, "OnDisable");
    }
  }
}

void Engine::OnComponentEnabledChanged(Component& component) {
  // While the object is inactive nothing is called; a later activation reads the enabled flag
  // then.
  if (component._destroyed || !component._gameObject->ActiveInHierarchy()) return;
  if (component._enabled) {
    AwakeAndEnable({&component});
  } else if (component._enableCalled) {
    component._enableCalled = false;
    CallHook(component, &Component::OnDisable, "OnDisable");
  }
}

// Takes effect at the end of the frame, so pointers to the object stay usable until then. The mark
// keeps a second call from queueing it twice.
void Engine::Destroy(GameObject* object) {
  if (object == nullptr || object->_markedForDestroy) return;
  object->_markedForDestroy = true;
  _destroyQueue.push_back(object);
}

// Children go before their parent, and on each object every OnDisable comes before the first
// OnDestroy, so siblings are still intact while they are disabled.
void Engine::TearDownSubtree(GameObject& object) {
  for (auto& child : object._children) TearDownSubtree(*child);
  for (auto& component : object._components) {
    Component& c = *component;
    if (c._enableCalled) {
      c._enableCalled = false;
      CallHook(c, &Component::OnDisable, "OnDisable");
    }
  }
  for (auto& component : object._components) {
    Component& c = *component;
    // A component that was never awake gets no OnDestroy, as it had no Awake to undo.
    if (c._awoken && !c._destroyed) CallHook(c, &Component::OnDestroy, "OnDestroy");
    c._destroyed = true;
    // Frees the suspended routines while the component they may refer to still exists.
    StopAllRoutines(&c);
    auto it = std::find(_components.begin(), _components.end(), &c);
    // The slot is emptied rather than erased, because Step may be walking the list by index;
    // CompactComponents closes the gaps later.
    if (it != _components.end()) *it = nullptr;
    std::erase(_pendingActivation, &c);
  }
  _tweens->Forget(&object);
  _ids.erase(object._id);
}

void Engine::DestroyNow(GameObject& object) {
  TearDownSubtree(object);
  auto& siblings = object._parent ? object._parent->_children : _roots;
  // Looked up only after the teardown, since its hooks may have added or moved siblings.
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&object](auto& owned) { return owned.get() == &object; });
  if (it != siblings.end()) {
    std::unique_ptr<GameObject> doomed = std::move(*it);
    siblings.erase(it);
    // Remove pending references to objects of the subtree before it is freed.
    std::function<void(GameObject&)> forget = [&](GameObject& node) {
      std::erase(_destroyQueue, &node);
      for (auto& child : node._children) forget(*child);
    };
    forget(*doomed);
  }
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
  _scenes.push_back({std::move(name), std::move(builder)});
}

// Only notes the request, which Step carries out after the frame's destructions. The last valid
// request in a frame wins; an unknown name leaves an earlier one standing.
void Engine::LoadScene(std::string_view name) {
  for (std::size_t i = 0; i < _scenes.size(); ++i) {
    if (_scenes[i].name == name) {
      _pendingScene = i;
      return;
    }
  }
  Log::Error("no scene named '" + std::string(name) + "' is registered");
}

void Engine::LoadScene(std::size_t buildIndex) {
  if (buildIndex >= _scenes.size()) {
    Log::Error("no scene at build position " + std::to_string(buildIndex));
    return;
  }
  _pendingScene = buildIndex;
}

void Engine::LoadSceneImmediately(std::size_t buildIndex) { LoadSceneNow(buildIndex); }

void Engine::LoadSceneNow(std::size_t buildIndex) {
  if (buildIndex >= _scenes.size()) {
    Log::Error("no scene at build position " + std::to_string(buildIndex));
    return;
  }
  for (std::size_t i = _roots.size(); i-- > 0;) {
    // The index is tested again because teardown hooks can shorten the root list. The survival
    // flag is read on roots only, so a child shares the fate of its root.
    if (i < _roots.size() && !_roots[i]->_survivesSceneLoad) DestroyNow(*_roots[i]);
  }
  _keys->ClearBindings();  // the new scene's builders bind its keys
  _focus->Clear();
  _activeScene = _scenes[buildIndex].name;
  Log::Debug("scene '" + _activeScene + "' loaded");
  // A copy, because the builder may register further scenes and so move the entries of the list.
  const SceneBuilder builder = _scenes[buildIndex].builder;
  RunBuild([&] { builder(*this); });
}

// Both hook lists draw from one counter, so a token is unique across them and RemoveHook needs no
// hint of which list to search.
Engine::HookToken Engine::AddFrameHook(std::function<void()> hook) {
  _frameHooks.push_back({_nextHook, std::move(hook)});
  return _nextHook++;
}

Engine::HookToken Engine::AddEndOfFrameHook(std::function<void()> hook) {
  _endOfFrameHooks.push_back({_nextHook, std::move(hook)});
  return _nextHook++;
}

void Engine::RemoveHook(HookToken token) {
  // Emptied, not erased: the hooks may be running right now; RunHooks drops empty ones.
  for (auto* hooks : {&_frameHooks, &_endOfFrameHooks}) {
    for (Hook& hook : *hooks) {
      if (hook.token == token) hook.run = nullptr;
    }
  }
}

void Engine::RunHooks(std::vector<Hook>& hooks) {
  // By index and from a copy: a hook may add or remove hooks while it runs.
  for (std::size_t i = 0; i < hooks.size(); ++i) {
    if (const std::function<void()> run = hooks[i].run) run();
  }
  std::erase_if(hooks, [](const Hook& hook) { return !hook.run; });
}

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine, std::string tag) {
  if (!routine.Valid()) return {};
  auto entry = std::make_unique<RunningRoutine>();
  entry->handle = routine.Release();
  entry->owner = owner;
  entry->tag = std::move(tag);
  entry->running = std::make_shared<bool>(true);
  RoutineHandle handle(entry->running);
  RunningRoutine* raw = entry.get();
  _routines.push_back(std::move(entry));
  // A routine runs at once until its first wait, like a direct call.
  ResumeRoutine(*raw, _inEndOfFrame);
  // The routine may have finished already during that first run, in which case the handle reports
  // it as not running.
  return handle;
}

void Engine::ResumeRoutine(RunningRoutine& routine, bool endOfFramePhase) {
  if (routine.stopped || !routine.handle) return;
  // Resuming nests when a routine starts another one, so the outer routine is put back afterwards
  // instead of null.
  RunningRoutine* outer = _resuming;
  _resuming = &routine;
  // Cleared so that the wait from the previous suspension cannot be taken for the new one.
  routine.handle.promise().wait = {};
  routine.handle.resume();
  _resuming = outer;
  auto& promise = routine.handle.promise();
  if (promise.failure) {
    try {
      std::rethrow_exception(promise.failure);
    } catch (const std::exception& error) {
      Log::Error(std::string("a routine failed: ") + error.what());
    } catch (...) {
      Log::Error("a routine failed");
    }
    routine.stopped = true;
  }
  if (routine.handle.done()) routine.stopped = true;
  // Reached by failure, by normal completion, and by a routine that stopped itself while running:
  // destroying it is possible only now that it has suspended. The emptied handle keeps later
  // cleanup from destroying it a second time.
  if (routine.stopped) {
    routine.handle.destroy();
    routine.handle = {};
    *routine.running = false;
    return;
  }
  routine.waitedFrame = _frame;
  routine.waitedInEndOfFrame = endOfFramePhase;
  if (promise.wait.kind == RoutineWait::Kind::Seconds ||
      promise.wait.kind == RoutineWait::Kind::SecondsOrUntil) {
    routine.resumeAt = _time + promise.wait.seconds;
  }
}

// Called twice per frame, once after the updates and once after rendering; each phase resumes only
// the kinds of wait that belong to it.
void Engine::RunRoutines(bool endOfFramePhase) {
  const std::size_t count = _routines.size();  // routines started now wait for their own waits
  for (std::size_t i = 0; i < count; ++i) {
    RunningRoutine& routine = *_routines[i];
    if (routine.stopped || !routine.handle) continue;
    const RoutineWait& wait = routine.handle.promise().wait;
    bool ready = false;
    if (endOfFramePhase) {
      // A routine that began this wait during the updates of frame 7 resumes at the end of frame
      // 7. One that began it in the end phase of frame 7 resumes at the end of frame 8, which
      // keeps a loop of such waits to one turn per frame.
      ready = wait.kind == RoutineWait::Kind::EndOfFrame &&
              !(routine.waitedFrame == _frame && routine.waitedInEndOfFrame);
    } else if (routine.waitedFrame < _frame) {
      switch (wait.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame:
          ready = true;
          break;
        case RoutineWait::Kind::Seconds:
          // The small allowance absorbs rounding in the summed frame times: a time of 1.9999999995
          // counts as having reached 2.0.
          ready = _time + 1e-9 >= routine.resumeAt;
          break;
        case RoutineWait::Kind::Until:
        case RoutineWait::Kind::SecondsOrUntil:
          // The time limit is tested first, so once it has passed the condition is no longer
          // evaluated.
          if (wait.kind == RoutineWait::Kind::SecondsOrUntil && _time + 1e-9 >= routine.resumeAt) {
            ready = true;
            break;
          }
          try {
            // A wait without a condition counts as fulfilled.
            ready = !wait.condition || wait.condition();
          } catch (const std::exception& error) {
            Log::Error(std::string("a routine's wait condition failed: ") + error.what());
            // The routine is not resumed; CompactRoutines destroys it after the loop.
            routine.stopped = true;
          }
          break;
        case RoutineWait::Kind::EndOfFrame:
          break;
      }
    }
    if (ready) ResumeRoutine(routine, endOfFramePhase);
  }
  CompactRoutines();
}

void Engine::CompactRoutines() {
  // While a routine is running, ResumeRoutine still holds a reference to its entry, so nothing may
  // be erased.
  if (_resuming != nullptr) return;
  std::erase_if(_routines, [](const std::unique_ptr<RunningRoutine>& routine) {
    if (!routine->stopped) return false;
    if (routine->handle) routine->handle.destroy();
    *routine->running = false;
    return true;
  });
}

// Owner and tag must both match, so an empty tag stops only the owner's untagged routines. Entries
// stay in the list, and only their coroutines are freed here.
void Engine::StopRoutines(const Component* owner, std::string_view tag) {
  for (auto& routine : _routines) {
    if (routine->owner == owner && routine->tag == tag) {
      routine->stopped = true;
      *routine->running = false;
    }
  }
  // A routine that stops itself is destroyed once it has suspended.
  if (_resuming == nullptr) {
    for (auto& routine : _routines) {
      if (routine->stopped && routine->handle) {
        routine->handle.destroy();
        routine->handle = {};
      }
    }
  }
}

void Engine::StopAllRoutines(const Component* owner) {
  for (auto& routine : _routines) {
    if (routine->owner != owner) continue;
    routine->stopped = true;
    *routine->running = false;
    // The routine now being resumed is spared, because a coroutine may be destroyed only while
    // suspended; ResumeRoutine frees it as soon as it returns.
    if (routine.get() != _resuming && routine->handle) {
      routine->handle.destroy();
      routine->handle = {};
    }
  }
}

// How long the caller may idle before the next Step: 0 means at once, infinity that nothing is
// scheduled. With timed waits of 2 and 0.5 seconds left, the result is 0.5.
double Engine::SecondsUntilDue() const {
  if (_startsPending || _pendingScene || !_destroyQueue.empty() || _tweens->ActiveCount() > 0)
    return 0.0;
  double due = std::numeric_limits<double>::infinity();
  for (const auto& routine : _routines) {
    if (routine->stopped || !routine->handle) continue;
    const RoutineWait& wait = routine->handle.promise().wait;
    switch (wait.kind) {
      case RoutineWait::Kind::SecondsOrUntil:
        // Its condition comes true through what the backend waits on (a reply arriving);
        // one that holds already makes the next frame due.
        try {
          if (!wait.condition || wait.condition()) return 0.0;
        } catch (const std::exception&) {
          return 0.0;  // the frame reports it
        }
        [[fallthrough]];
      case RoutineWait::Kind::Seconds:
        due = std::min(due, std::max(0.0, routine->resumeAt - _time));
        break;
      default:
        // The remaining kinds of wait are looked at once per frame, so they need the next frame
        // without delay.
        return 0.0;
    }
  }
  return due;
}

std::size_t Engine::RunningRoutineCount() const {
  return static_cast<std::size_t>(std::count_if(
      _routines.begin(), _routines.end(), [](const auto& routine) { return !routine->stopped; }));
}

void Engine::CompactComponents() {
  // Worth the cost only for a long list that is mostly empty: of 100 slots, 51 must be null, and
  // 50 are not enough. Erasing shifts the indices, which is why Step calls this after its
  // component loops.
  if (_components.size() > 64 && std::count(_components.begin(), _components.end(), nullptr) >
                                     static_cast<std::ptrdiff_t>(_components.size() / 2)) {
    std::erase(_components, nullptr);
  }
}

void Engine::Step(float deltaSeconds) {
  // Raised first, so that waits begun in the previous frame count as older than this one.
  ++_frame;
  _deltaTime = deltaSeconds;
  _time += deltaSeconds;
  Input::BeginFrame();

  RunHooks(_frameHooks);

  // Start every component enabled since the last frame before any Update runs.
  _startsPending = false;
  // Components attached from here on lie beyond this count and get their Start and first Update in
  // the next frame.
  const std::size_t count = _components.size();
  for (std::size_t i = 0; i < count && i < _components.size(); ++i) {
    Component* component = _components[i];
    // Start runs once in a component's life: disabling and enabling it again does not repeat it.
    if (component == nullptr || component->_started || !component->_enableCalled) continue;
    component->_started = true;
    CallHook(*component, &Component::Start, "Start");
  }
  for (std::size_t i = 0; i < count && i < _components.size(); ++i) {
    Component* component = _components[i];
    if (component == nullptr || !component->_started || !component->_enableCalled) continue;
    CallHook(*component, &Component::Update, "Update");
  }

  RunRoutines(false);
  _tweens->Update(deltaSeconds);
  _focus->Refresh();  // a popup opened or closed in this frame takes or gives back the focus
  if (_renderer) _renderer(*this);

  // Tells StartRoutine that a routine started now first waits in the end phase, so that it is not
  // resumed again in this same pass.
  _inEndOfFrame = true;
  RunRoutines(true);
  _inEndOfFrame = false;

  RunHooks(_endOfFrameHooks);

  // Runs until the queue is empty, because an OnDestroy may queue further objects.
  while (!_destroyQueue.empty()) {
    GameObject* object = _destroyQueue.front();
    DestroyNow(*object);
    // DestroyNow normally has removed the entry already; this makes the loop advance even if the
    // object was not found among its siblings. Only the pointer's value is compared.
    std::erase(_destroyQueue, object);
  }
  CompactComponents();
  if (_pendingScene) {
    const std::size_t scene = *_pendingScene;
    // Reset before loading, so that a LoadScene called by the new scene's builder is kept for the
    // end of the next frame.
    _pendingScene.reset();
    LoadSceneNow(scene);
  }
}

}  // namespace platform
