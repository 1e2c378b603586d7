/*
 * Subscribes handlers bound to local objects, raises the events through EventManager, and reads
 * back which handlers ran and in what order. Most handlers append to a journal owned by the
 * fixture, so one vector comparison checks order, payload and number of calls together. The events
 * are static and shared by the tests, so the fixture empties them around each one. The last test
 * runs handlers on several threads at once and counts calls with an atomic instead of the journal.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/EventManager.h"

namespace {

// Handlers keep a pointer to the Listener, so it must outlive every raise that can still reach it.
// Tests fill it by position, journal first and name second.
struct Listener {
  std::vector<std::string>* journal;
  std::string name;
  void OnScene(GAME_SCENE scene) { journal->push_back(name + ":" + std::string(ToString(scene))); }
  void OnCurrency() { journal->push_back(name + ":currency"); }
};

// TearDown runs after the test body has returned, when the listeners declared there are gone but
// handlers pointing at them may still be subscribed. Clearing there keeps the next raise from
// calling into dead objects.
struct EventManagerTest : ::testing::Test {
  void SetUp() override { EventManager::ClearAllForTesting(); }
  void TearDown() override { EventManager::ClearAllForTesting(); }
  std::vector<std::string> journal;
};

// Builds a new handler on each call. Removal works with such a copy because handlers compare by
// receiver and method, not by identity.
ChangeGameScene SceneHandler(Listener& listener) {
  return ChangeGameScene::Bind<&Listener::OnScene>(&listener);
}

}  // namespace

TEST_F(EventManagerTest, RaiseWithoutSubscribersDoesNothing) {
  EventManager::ChangeGameSceneMethod(GAME_SCENE::SCENE_TITLE);
  EventManager::UpdateUICurrencyMethod();
  EXPECT_FALSE(EventManager::onChangeGameSceneEvent.HasList());
}

TEST_F(EventManagerTest, HandlersRunInSubscriptionOrderWithThePayload) {
  Listener first{&journal, "first"};
  Listener second{&journal, "second"};
  EventManager::onChangeGameSceneEvent.Subscribe(SceneHandler(first));
  EventManager::onChangeGameSceneEvent.Subscribe(SceneHandler(second));
  EventManager::ChangeGameSceneMethod(GAME_SCENE::SCENE_STAGE_MENU);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"first:SCENE_STAGE_MENU", "second:SCENE_STAGE_MENU"}));
}

TEST_F(EventManagerTest, AFreshHandlerForTheSameReceiverAndMethodRemovesTheSubscription) {
  Listener listener{&journal, "l"};
  EventManager::onChangeGameSceneEvent.Subscribe(SceneHandler(listener));
  EventManager::onChangeGameSceneEvent.Subscribe(SceneHandler(listener));
  EventManager::ChangeGameSceneMethod(GAME_SCENE::SCENE_INGAME);
  EXPECT_EQ(journal.size(), 2u);  // subscribed twice, called twice
  EventManager::onChangeGameSceneEvent.Remove(SceneHandler(listener));
  journal.clear();
  EventManager::ChangeGameSceneMethod(GAME_SCENE::SCENE_INGAME);
  // One Remove takes one of the two equal entries, so 2 calls become 1.
  EXPECT_EQ(journal.size(), 1u);
  EventManager::onChangeGameSceneEvent.Remove(SceneHandler(listener));
  EXPECT_FALSE(EventManager::onChangeGameSceneEvent.HasList());  // the last removal leaves no list
}

TEST_F(EventManagerTest, HandlersDifferingInReceiverOrMethodAreNotEqual) {
  Listener a{&journal, "a"};
  Listener b{&journal, "b"};
  // Both handlers bind the same method, so the receiver alone has to tell them apart.
  EventManager::onUpdateUICurrencyEvent.Subscribe(
      UpdateUICurrency::Bind<&Listener::OnCurrency>(&a));
  // Removing b's handler, never subscribed, leaves a's in place.
  EventManager::onUpdateUICurrencyEvent.Remove(UpdateUICurrency::Bind<&Listener::OnCurrency>(&b));
  EventManager::UpdateUICurrencyMethod();
  EXPECT_EQ(journal, (std::vector<std::string>{"a:currency"}));
}

TEST_F(EventManagerTest, RemovalTakesTheLastOccurrence) {
  Listener a{&journal, "a"};
  Listener b{&journal, "b"};
  auto& event = EventManager::onChangeGameSceneEvent;
  event.Subscribe(SceneHandler(a));
  event.Subscribe(SceneHandler(b));
  event.Subscribe(SceneHandler(a));
  // The list a, b, a becomes a, b. Taking the first match instead would leave b, a, which the
  // journal order below would show.
  event.Remove(SceneHandler(a));
  EventManager::ChangeGameSceneMethod(GAME_SCENE::SCENE_EXIT);
  EXPECT_EQ(journal, (std::vector<std::string>{"a:SCENE_EXIT", "b:SCENE_EXIT"}));
}

namespace {
// Subscribes another listener from inside its own handler.
struct SelfExtending {
  std::vector<std::string>* journal;
  Listener* late;
  void OnScene(GAME_SCENE) {
    journal->push_back("extender");
    // Adds one more entry for late on each call, so a second raise with the extender still
    // subscribed would subscribe late twice.
    EventManager::onChangeGameSceneEvent.Subscribe(ChangeGameScene::Bind<&Listener::OnScene>(late));
  }
};
}  // namespace

TEST_F(EventManagerTest, ASubscriptionMadeDuringARaiseAppliesToLaterRaisesOnly) {
  Listener late{&journal, "late"};
  SelfExtending extender{&journal, &late};
  EventManager::onChangeGameSceneEvent.Subscribe(
      ChangeGameScene::Bind<&SelfExtending::OnScene>(&extender));
  EventManager::ChangeGameSceneMethod(GAME_SCENE::SCENE_TITLE);
  EXPECT_EQ(journal, (std::vector<std::string>{"extender"}));
  journal.clear();
  // With the extender gone, the next raise journals late alone, which proves that the subscription
  // made during the first raise was kept.
  EventManager::onChangeGameSceneEvent.Remove(
      ChangeGameScene::Bind<&SelfExtending::OnScene>(&extender));
  EventManager::ChangeGameSceneMethod(GAME_SCENE::SCENE_TITLE);
  EXPECT_EQ(journal, (std::vector<std::string>{"late:SCENE_TITLE"}));
}

namespace {
// Stands in for Listener where threads overlap, since unsynchronised push_back calls on one vector
// would be a data race. Relaxed order is enough because just the total matters.
struct Counter {
  std::atomic<int>* calls;
  void OnCurrency() { calls->fetch_add(1, std::memory_order_relaxed); }
};
}  // namespace

// Guards the list replacement: a subscription or removal racing another one on a second thread
// must never be lost (a plain read-modify-write of the list would drop one of them), and a raise
// racing both must only ever see complete lists.
TEST_F(EventManagerTest, SubscriptionsFromSeveralThreadsAreAllKept) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 300;
  std::atomic<int> calls{0};
  // Sized once before the threads start, so the addresses the handlers hold stay valid. A receiver
  // of its own per subscription makes each Remove match exactly one entry.
  std::vector<Counter> counters(kThreads * kPerThread, Counter{&calls});
  auto& event = EventManager::onUpdateUICurrencyEvent;
  std::atomic<bool> stop{false};
  std::thread raiser([&] {
    while (!stop.load()) event.Raise();
  });
  std::vector<std::thread> subscribers;
  for (int thread = 0; thread < kThreads; ++thread) {
    // thread is captured by value because the loop changes it while earlier threads run. Thread 2,
    // for example, works on counters 600 to 899.
    subscribers.emplace_back([&, thread] {
      for (int index = 0; index < kPerThread; ++index) {
        Counter* mine = &counters[thread * kPerThread + index];
        event.Subscribe(UpdateUICurrency::Bind<&Counter::OnCurrency>(mine));
        // Every other one leaves again, so removals race the subscriptions too.
        if (index % 2 == 1) event.Remove(UpdateUICurrency::Bind<&Counter::OnCurrency>(mine));
      }
    });
  }
  // The raiser keeps going until the subscribers are done, so raises overlap their whole run. stop
  // must be set before joining the raiser, or that join would not return.
  for (auto& subscriber : subscribers) subscriber.join();
  stop = true;
  raiser.join();
  // Odd indexes removed themselves, so 150 of 300 stay per thread, 600 in total.
  ASSERT_EQ(event.Count(), static_cast<std::size_t>(kThreads * kPerThread / 2));
  // The raiser added an unpredictable number of calls. It has been joined, so the single raise
  // below is the only source of the new count.
  calls = 0;
  event.Raise();
  EXPECT_EQ(calls.load(), kThreads * kPerThread / 2);
}
