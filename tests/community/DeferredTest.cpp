/*
 * Checks what platform::Deferred promises its subscribers: the producer runs at each Subscribe, at
 * most one value and one completion get through, and Dispose cancels the token and silences the
 * rest. Some producers here answer at once, inside Subscribe. Others only store their observer and
 * token in a HeldRun, and the test then calls the observer itself, which lets it send too much, or
 * send after disposal.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Deferred.h"

namespace {

using platform::CancellationToken;
using platform::Deferred;
using platform::DeferredObserver;

// Keeps what the producer was handed, so a test can play the producer's part later.
struct HeldRun {
  // Empty until the producer has run, so has_value shows that Subscribe called it.
  std::optional<DeferredObserver<int>> observer;
  // A copy of the producer's token, which still reports a cancellation requested after the copy
  // was made.
  CancellationToken token;
};

struct Received {
  std::vector<int> values;
  int completions{0};
};

TEST(DeferredResult, TheProducerRunsOncePerSubscriptionAndNotBefore) {
  int runs = 0;
  Deferred<int> result([&runs](DeferredObserver<int> observer, CancellationToken) {
    ++runs;
    // Sending the run number tells the two subscriptions apart: the first must get 1 and the
    // second 2.
    observer.OnNext(runs);
    observer.OnCompleted();
  });
  EXPECT_EQ(runs, 0);

  Received first;
  Received second;
  const auto a = result.Subscribe([&](const int& value) { first.values.push_back(value); },
                                  [&] { ++first.completions; });
  const auto b = result.Subscribe([&](const int& value) { second.values.push_back(value); },
                                  [&] { ++second.completions; });
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(first.values, std::vector<int>{1});
  EXPECT_EQ(second.values, std::vector<int>{2});
  EXPECT_EQ(first.completions, 1);
  EXPECT_EQ(second.completions, 1);
  EXPECT_TRUE(a.IsCompleted());
  EXPECT_TRUE(b.IsCompleted());
}

TEST(DeferredResult, DeliversOneValueAndOneCompletionWhateverTheProducerSends) {
  HeldRun held;
  Deferred<int> result([&held](DeferredObserver<int> observer, CancellationToken token) {
    held.observer = observer;
    held.token = token;
  });
  Received received;
  const auto subscription = result.Subscribe(
      [&](const int& value) { received.values.push_back(value); }, [&] { ++received.completions; });
  ASSERT_TRUE(held.observer.has_value());
  EXPECT_FALSE(subscription.IsCompleted());

  held.observer->OnNext(7);
  // 8 comes before the completion and 9 after it; both are dropped, since 7 was the one value
  // allowed.
  held.observer->OnNext(8);
  held.observer->OnCompleted();
  held.observer->OnNext(9);
  held.observer->OnCompleted();

  EXPECT_EQ(received.values, std::vector<int>{7});
  EXPECT_EQ(received.completions, 1);
  EXPECT_TRUE(subscription.IsCompleted());
  // Finishing normally is not a cancellation, so the token stays unset.
  EXPECT_FALSE(held.token.IsCancellationRequested());
}

TEST(DeferredResult, DisposingCancelsTheTokenAndDropsEverythingAfterwards) {
  HeldRun held;
  Deferred<int> result([&held](DeferredObserver<int> observer, CancellationToken token) {
    held.observer = observer;
    held.token = token;
  });
  Received received;
  auto subscription = result.Subscribe([&](const int& value) { received.values.push_back(value); },
                                       [&] { ++received.completions; });
  ASSERT_TRUE(held.observer.has_value());
  EXPECT_FALSE(held.token.IsCancellationRequested());

  subscription.Dispose();
  EXPECT_TRUE(held.token.IsCancellationRequested());
  EXPECT_TRUE(subscription.IsCancelled());
  held.observer->OnNext(1);
  held.observer->OnCompleted();
  EXPECT_TRUE(received.values.empty());
  EXPECT_EQ(received.completions, 0);
  // The late OnCompleted does not turn a cancelled subscription into a completed one.
  EXPECT_FALSE(subscription.IsCompleted());
}

TEST(DeferredResult, DisposingAfterCompletionChangesNothing) {
  Deferred<int> result([](DeferredObserver<int> observer, CancellationToken) {
    observer.OnNext(3);
    observer.OnCompleted();
  });
  auto subscription = result.Subscribe([](const int&) {});
  // The producer has already completed inside Subscribe, so Dispose comes too late to cancel.
  subscription.Dispose();
  EXPECT_TRUE(subscription.IsCompleted());
  EXPECT_FALSE(subscription.IsCancelled());
}

TEST(DeferredResult, AListenerMayDisposeItsOwnSubscriptionWhileItRuns) {
  // Regression: the value listener was destroyed while it ran when it disposed its own
  // subscription from inside the call.
  HeldRun held;
  Deferred<int> result([&held](DeferredObserver<int> observer, CancellationToken token) {
    held.observer = observer;
    held.token = token;
  });
  // Declared before Subscribe so that the listener can capture it by reference; the held producer
  // sends nothing until the assignment is done.
  platform::Subscription subscription;
  std::vector<int> values;
  std::size_t labelLength = 0;
  int completions = 0;
  // The text capture puts the listener on the heap, where a sanitizer run sees a use after free.
  subscription = result.Subscribe(
      [&, label = std::string(64, 'x')](const int& value) {
        // Disposing comes first, so the lines after it use value and the captures when the
        // subscription is already cancelled.
        subscription.Dispose();
        values.push_back(value);
        labelLength = label.size();
      },
      [&] { ++completions; });
  held.observer->OnNext(5);
  held.observer->OnCompleted();
  EXPECT_EQ(values, std::vector<int>{5});
  EXPECT_EQ(labelLength, 64u);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(held.token.IsCancellationRequested());
}

TEST(DeferredResult, WithoutProducerItCompletesAtOnceWithoutAValue) {
  Deferred<int> empty;
  Received received;
  const auto subscription = empty.Subscribe(
      [&](const int& value) { received.values.push_back(value); }, [&] { ++received.completions; });
  EXPECT_TRUE(received.values.empty());
  EXPECT_EQ(received.completions, 1);
  EXPECT_TRUE(subscription.IsCompleted());
}

}  // namespace
