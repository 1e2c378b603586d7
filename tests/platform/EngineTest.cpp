#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/ObjectRef.h"
#include "platform/SingleInstance.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"
#include "support/LogCapture.h"

using namespace platform;

namespace {

// Records every lifecycle hook it receives, with its own name, into a shared journal.
class Recorder : public Component {
 public:
  // The journal is borrowed and must outlive the component, since OnDestroy writes to it too.
  Recorder(std::vector<std::string>* journal, std::string name)
      : _journal(journal), _name(std::move(name)) {}

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  // Entries read like "a.Awake", so one list shows the order across several components.
  void Note(const char* hook) { _journal->push_back(_name + "." + hook); }
  std::vector<std::string>* _journal;
  std::string _name;
};

// gtest builds a new fixture for each test, so ids, scene indexes and the journal start empty.
struct EngineTest : ::testing::Test {
  // Declared before the engine: the engine's teardown still reports to the recorders.
  std::vector<std::string> journal;
  Engine engine;
};

}  // namespace

TEST_F(EngineTest, SceneStartsWithAllAwakesThenEnablesThenStartsBeforeTheFirstUpdate) {
  engine.RegisterScene("Main", [this](Engine& e) {
    e.CreateObject("a")->AddComponent<Recorder>(&journal, "a");
    e.CreateObject("b")->AddComponent<Recorder>(&journal, "b");
  });
  // Awake and OnEnable have run when this returns, in two passes over the objects rather than
  // object by object. Start is left to the first Step.
  engine.LoadSceneImmediately(0);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "b.Awake", "a.OnEnable", "b.OnEnable"}));
  journal.clear();
  engine.Step(1.0f / 60);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update"}));
}

TEST_F(EngineTest, DeactivatingAParentDisablesItsSubtreeAndReactivatingEnablesIt) {
  auto* parent = engine.CreateObject("parent");
  auto* child = engine.CreateObject("child", parent);
  child->AddComponent<Recorder>(&journal, "child");
  // Adding a component to an active object has already run its Awake and OnEnable. They are
  // dropped here so that only the switch off and on is compared.
  journal.clear();
  parent->SetActive(false);
  EXPECT_FALSE(child->ActiveInHierarchy());
  // A frame passes while the parent is off and adds no entry: neither Start nor Update reaches the
  // child.
  engine.Step(0.1f);
  parent->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"child.OnDisable", "child.OnEnable"}));
}

TEST_F(EngineTest, ComponentOnAnInactiveObjectIsAwokenOnlyWhenFirstActivated) {
  auto* hidden = engine.CreateObject("hidden");
  hidden->SetActive(false);
  hidden->AddComponent<Recorder>(&journal, "popup");
  // AddComponent on an inactive object runs no hook, so a caller cannot count on Awake having run
  // when it returns.
  EXPECT_TRUE(journal.empty());
  hidden->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"popup.Awake", "popup.OnEnable"}));
}

TEST_F(EngineTest, DestroyTakesEffectAtTheEndOfTheFrameAndFreesTheId) {
  auto* doomed = engine.CreateObject("box");
  doomed->AddComponent<Recorder>(&journal, "box");
  engine.Destroy(doomed);
  EXPECT_NE(engine.FindById("box"), nullptr);  // still there during the frame
  engine.Step(0.1f);
  EXPECT_EQ(engine.FindById("box"), nullptr);
  EXPECT_EQ(journal.back(), "box.OnDestroy");
  // The freed name is given out bare again; a name still in use would have got a suffix such as
  // "#1".
  EXPECT_EQ(engine.CreateObject("box")->Id(), "box");
}

TEST_F(EngineTest, DuplicateNamesGetDistinctIds) {
  auto* first = engine.CreateObject("key");
  auto* second = engine.CreateObject("key");
  EXPECT_EQ(first->Id(), "key");
  EXPECT_EQ(second->Id(), "key#1");
}

TEST_F(EngineTest, LoadingASceneDestroysItsObjectsButKeepsSurvivors) {
  engine.RegisterScene("One", [](Engine& e) {
    e.CreateObject("plain");
    // The mark exempts this object when the next load clears the scene; "plain" has none and goes.
    e.CreateObject("keeper")->DontDestroyOnLoad();
  });
  engine.RegisterScene("Two", [](Engine& e) { e.CreateObject("fresh"); });
  engine.LoadSceneImmediately(0);
  engine.LoadScene("Two");
  EXPECT_NE(engine.FindById("plain"), nullptr);  // the load waits for the end of the frame
  // One Step both removes the old objects and builds the new scene, so "fresh" exists when it
  // returns.
  engine.Step(0.1f);
  EXPECT_EQ(engine.ActiveSceneName(), "Two");
  EXPECT_EQ(engine.FindById("plain"), nullptr);
  EXPECT_NE(engine.FindById("keeper"), nullptr);
  EXPECT_NE(engine.FindById("fresh"), nullptr);
}

namespace {
// Its routines log their progress into steps. They use the host again after a wait, so they must
// not outlive it; the engine stops them when the component is destroyed.
class RoutineHost : public Component {
 public:
  std::vector<std::string> steps;
  Routine Waits() {
    steps.push_back("begin");
    co_await NextFrame();
    steps.push_back("next frame");
    co_await WaitForSeconds(0.5f);
    steps.push_back("half second");
    co_await EndOfFrame();
    steps.push_back("end of frame");
  }
  // Has no end of its own, so a handle that stops running shows that the engine ended it.
  Routine Forever() {
    for (;;) {
      steps.push_back("tick");
      co_await NextFrame();
    }
  }
};
}  // namespace

TEST_F(EngineTest, RoutineRunsToItsFirstWaitAndResumesAsEachWaitAllows) {
  auto* host = engine.CreateObject("host")->AddComponent<RoutineHost>();
  host->StartRoutine(host->Waits());
  EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"}));
  engine.Step(0.1f);
  EXPECT_EQ(host->steps.back(), "next frame");
  for (int frame = 0; frame < 4; ++frame) engine.Step(0.1f);  // 0.4 s: not yet
  EXPECT_EQ(host->steps.back(), "next frame");
  engine.Step(0.1f);
  EXPECT_EQ(host->steps,
            (std::vector<std::string>{"begin", "next frame", "half second", "end of frame"}));
  EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

TEST_F(EngineTest, RoutinesStopByTagAndWithTheirComponent) {
  auto* object = engine.CreateObject("host");
  auto* host = object->AddComponent<RoutineHost>();
  auto tagged = host->StartRoutine(host->Forever(), "poll");
  auto other = host->StartRoutine(host->Forever(), "other");
  // Both routines run the same coroutine on the same host, so the tag alone decides which one
  // stops.
  host->StopRoutines("poll");
  EXPECT_FALSE(tagged.IsRunning());
  EXPECT_TRUE(other.IsRunning());
  engine.Destroy(object);
  engine.Step(0.1f);
  EXPECT_FALSE(other.IsRunning());
  EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

TEST_F(EngineTest, ButtonPressIsRefusedWhenHiddenOrNotInteractable) {
  auto* object = engine.CreateObject("button");
  auto* button = object->AddComponent<Button>();
  int presses = 0;
  button->onClick.Add(this, [&] { ++presses; });
  EXPECT_TRUE(button->Press());
  button->interactable = false;
  EXPECT_FALSE(button->Press());
  // Set back so that the next refusal can come only from the object being inactive.
  button->interactable = true;
  object->SetActive(false);
  EXPECT_FALSE(button->Press());
  EXPECT_EQ(presses, 1);
}

TEST_F(EngineTest, PunchSwingsOutAndReturnsExactlyToItsStartScale) {
  auto* object = engine.CreateObject("button");
  // The punch is an offset added to the start scale, not a target: from 1.0 a punch of 1.2 swings
  // towards 2.2, which is why the peak must pass 2.0.
  engine.Tweens().PunchScale(object, {1.2f, 1.2f, 1.2f}, 0.2f, 1, 1.0f);
  float peak = 1.0f;
  // 30 frames of 1/60 s make 0.5 s, well over the 0.2 s of the tween. The limit keeps a tween that
  // never ends from looping forever.
  for (int frame = 0; frame < 30 && engine.Tweens().ActiveCount() > 0; ++frame) {
    engine.Step(1.0f / 60);
    peak = std::max(peak, object->localScale.x);
  }
  EXPECT_GT(peak, 2.0f);
  // Compared exactly, since a small remainder would add up over repeated punches.
  EXPECT_EQ(object->localScale, (Vec3{1.0f, 1.0f, 1.0f}));
}

TEST_F(EngineTest, KillingWithCompleteJumpsToTheEndValue) {
  auto* object = engine.CreateObject("button");
  engine.Tweens().ScaleTo(object, {1.2f, 1.2f, 1.2f}, 0.025f);
  // No Step has run, so the scale can have come only from this call. The true asks for the end
  // value; the tween is then gone from the count.
  engine.Tweens().Kill(object, true);
  EXPECT_EQ(object->localScale, (Vec3{1.2f, 1.2f, 1.2f}));
  EXPECT_EQ(engine.Tweens().ActiveCount(object), 0u);
}

namespace {
class WaitingHost : public Component {
 public:
  bool resumed{false};
  // The flag is taken by value, so it lives in the coroutine frame and the reference held by the
  // condition stays valid across the waits.
  Routine WaitForFlag(std::shared_ptr<bool> flag) {
    // Regression: a condition that copied the shared_ptr was destroyed twice by the compiler
    // and corrupted the heap; conditions capture by reference.
    co_await WaitUntil([&flag] { return *flag; });
    resumed = true;
  }
};
}  // namespace

TEST_F(EngineTest, WaitUntilResumesInTheFirstFrameItsConditionHolds) {
  auto* host = engine.CreateObject("host")->AddComponent<WaitingHost>();
  auto flag = std::make_shared<bool>(false);
  host->StartRoutine(host->WaitForFlag(flag));
  engine.Step(0.1f);
  EXPECT_FALSE(host->resumed);
  *flag = true;
  // The condition is asked again during the frame, so no extra frame passes between the flag and
  // the resume.
  engine.Step(0.1f);
  EXPECT_TRUE(host->resumed);
}

namespace {
class PollingHost : public Component {
 public:
  std::vector<double> resumedAt;
  Routine PollFlag(std::shared_ptr<bool> flag) {
    while (!*flag) {
      co_await WaitForSecondsOrUntil(0.25f, [&flag] { return *flag; });
      resumedAt.push_back(Engine::Current()->Time());
    }
  }
};
}  // namespace

// A poll at quarter-second steps ends its wait in the frame its condition comes true, and
// otherwise keeps to its steps.
TEST_F(EngineTest, AWaitForSecondsOrAConditionEndsAtWhicheverComesFirst) {
  auto* host = engine.CreateObject("host")->AddComponent<PollingHost>();
  auto flag = std::make_shared<bool>(false);
  host->StartRoutine(host->PollFlag(flag));
  for (int frame = 0; frame < 7; ++frame) engine.Step(0.05f);  // 0.35 s: one step of 0.25 s passed
  ASSERT_EQ(host->resumedAt.size(), 1u);
  EXPECT_NEAR(host->resumedAt[0], 0.25, 1e-6);
  // The condition comes true through a frame hook, as a reply does, 0.05 s into the next step.
  engine.AddFrameHook([&flag] { *flag = true; });
  engine.Step(0.05f);
  ASSERT_EQ(host->resumedAt.size(), 2u);
  EXPECT_NEAR(host->resumedAt[1], 0.40, 1e-6);
  EXPECT_EQ(engine.RunningRoutineCount(), 0u);
}

namespace {
class DueHost : public Component {
 public:
  Routine Sleep(float seconds) { co_await WaitForSeconds(seconds); }
  Routine Frame() { co_await NextFrame(); }
  Routine Poll(std::shared_ptr<bool> flag) {
    co_await WaitForSecondsOrUntil(2.0f, [&flag] { return *flag; });
  }
};
}  // namespace

// What a backend may wait for before the next frame: nothing at all while a routine waits a
// frame or a tween runs, the earliest timed wait otherwise, for ever when only input can matter.
TEST_F(EngineTest, TheNextDueFrameFollowsRoutinesAndTweens) {
  EXPECT_EQ(engine.SecondsUntilDue(), std::numeric_limits<double>::infinity());
  auto* object = engine.CreateObject("host");
  auto* host = object->AddComponent<DueHost>();
  // A component that has not started yet starts in the next frame.
  EXPECT_TRUE(engine.StartsPending());
  EXPECT_EQ(engine.SecondsUntilDue(), 0.0);
  engine.Step(0.0f);
  EXPECT_FALSE(engine.StartsPending());
  EXPECT_EQ(engine.SecondsUntilDue(), std::numeric_limits<double>::infinity());
  host->StartRoutine(host->Sleep(1.0f));
  host->StartRoutine(host->Sleep(0.5f));
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.5, 1e-6);
  engine.Step(0.2f);
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.3, 1e-6);
  auto flag = std::make_shared<bool>(false);
  host->StartRoutine(host->Poll(flag));
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.3, 1e-6);
  *flag = true;  // a condition already true makes the next frame due
  EXPECT_EQ(engine.SecondsUntilDue(), 0.0);
  engine.Step(0.01f);
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.29, 1e-6);
  Tween::ScaleTo(object, {2.0f, 2.0f, 1.0f}, 0.1f);
  EXPECT_EQ(engine.SecondsUntilDue(), 0.0);
  engine.Step(0.2f);  // the tween is over
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.09, 1e-6);
  host->StartRoutine(host->Frame());
  EXPECT_EQ(engine.SecondsUntilDue(), 0.0);
  engine.Step(0.01f);
  EXPECT_NEAR(engine.SecondsUntilDue(), 0.08, 1e-6);
  engine.Step(0.6f);  // both sleeps are over
  EXPECT_EQ(engine.SecondsUntilDue(), std::numeric_limits<double>::infinity());
}

TEST_F(EngineTest, APopupDrawnOverAButtonBlocksItsPressButNotItsOwnButtons) {
  auto* canvas = engine.CreateObject("canvas");
  auto* under = engine.CreateObject("under", canvas)->AddComponent<Button>();
  // Created after "under" with the same parent, which puts it later in the drawing order and so on
  // top.
  auto* popup = engine.CreateObject("popup", canvas);
  popup->blocksInputBelow = true;
  auto* inside = engine.CreateObject("inside", popup)->AddComponent<Button>();
  EXPECT_EQ(engine.CoveringBlocker(*under->gameObject()), popup);
  EXPECT_FALSE(under->Press());
  // A blocker does not cover its own descendants.
  EXPECT_TRUE(inside->Press());
  popup->SetActive(false);
  EXPECT_TRUE(under->Press());
}

namespace {

// A scene's hook could not be removed, so every rebuild of the game scene left one more
// running for the rest of the process: a hook goes with its token, also from inside a hook.
TEST(EngineHooks, ARemovedHookStopsRunningEvenWhenRemovedWhileTheHooksRun) {
  Engine engine;
  std::vector<std::string> ran;
  const auto early = engine.AddFrameHook([&] { ran.push_back("early"); });
  // Declared before the hook that captures it by reference, and given its real token before the
  // first Step.
  Engine::HookToken late = 0;
  const auto remover = engine.AddEndOfFrameHook([&] {
    ran.push_back("remover");
    engine.RemoveHook(late);  // removes the hook after it in this very run
  });
  late = engine.AddEndOfFrameHook([&] { ran.push_back("late"); });
  engine.Step(0.1f);
  // Frame hooks run before end-of-frame hooks, and "late" is skipped although the run had already
  // begun when its token was removed.
  EXPECT_EQ(ran, (std::vector<std::string>{"early", "remover"}));
  engine.RemoveHook(early);
  engine.RemoveHook(remover);
  engine.RemoveHook(remover);  // twice, or an unknown token: nothing happens
  engine.RemoveHook(12345);
  ran.clear();
  engine.AddFrameHook([&] { ran.push_back("added"); });
  engine.Step(0.1f);
  EXPECT_EQ(ran, (std::vector<std::string>{"added"}));
}

TEST(ObjectRefs, AReferenceReadsAsNullOnceItsObjectIsGoneEvenWhenTheIdIsTakenAgain) {
  ObjectRef none;
  EXPECT_EQ(none.Get(), nullptr);
  // Lives outside the engine's block so that it can be read after the engine is destroyed.
  ObjectRef early;
  {
    Engine engine;
    auto* first = engine.CreateObject("panel");
    first->AddComponent<Button>();
    const ObjectRef ref(first);
    early = ref;
    EXPECT_EQ(ref.Get(), first);
    EXPECT_EQ(ref.Get<Button>(), first->GetComponent<Button>());
    EXPECT_EQ(ref.Get<Image>(), nullptr);
    engine.Destroy(first);
    EXPECT_EQ(ref.Get(), nullptr);  // marked: on its way out
    engine.Step(0.1f);
    auto* second = engine.CreateObject("panel");
    // Makes sure the id really is reused; otherwise the next check would prove nothing.
    ASSERT_EQ(second->Id(), "panel");
    EXPECT_EQ(ref.Get(), nullptr);  // the same id, another object
    EXPECT_EQ(ObjectRef(second).Get(), second);
  }
  EXPECT_EQ(early.Get(), nullptr);  // no engine at all
}

}  // namespace

namespace {

// Claims the shared slot when built and releases it when destroyed. A refused object is still
// constructed and still calls ReleaseInstance, so the release may empty the slot only when it
// holds that very object.
struct Controller {
  static inline Controller* Instance = nullptr;
  Controller() { claimed = ClaimInstance(Instance, this, "Controller"); }
  ~Controller() { ReleaseInstance(Instance, this); }
  bool claimed{false};
};

// A second controller made while the first lived took the slot, and when it went the slot
// was left empty although the first still lived: the second is refused, in one line.
TEST(SingleInstances, ASecondInstanceIsRefusedWithAnErrorAndTheFirstStaysInUse) {
  test_support::LogCapture log;
  auto first = std::make_unique<Controller>();
  EXPECT_TRUE(first->claimed);
  {
    Controller second;
    EXPECT_FALSE(second.claimed);
    EXPECT_EQ(Controller::Instance, first.get());
  }
  EXPECT_EQ(Controller::Instance, first.get());  // the refused one leaves the slot alone
  EXPECT_EQ(
      log.Lines("error"),
      (std::vector<std::string>{
          "Controller: a second one was made while the first lives; the first stays in use"}));
  first.reset();
  EXPECT_EQ(Controller::Instance, nullptr);
  Controller next;
  EXPECT_TRUE(next.claimed);
  EXPECT_EQ(Controller::Instance, &next);
}

}  // namespace
