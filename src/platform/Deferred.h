#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace platform {

namespace detail {
struct SubscriptionCore {
  virtual ~SubscriptionCore() = default;
  virtual void DropListeners() = 0;
  bool cancelled{false};
  bool completed{false};
};

template <class T>
struct DeferredCore final : SubscriptionCore {
  void DropListeners() override {
    onValue = {};
    onCompleted = {};
  }
  std::function<void(const T&)> onValue;
  std::function<void()> onCompleted;
  bool delivered{false};
};
}  // namespace detail

// Tells a producer whether its subscriber has cancelled. A default token is never cancelled.
class CancellationToken {
 public:
  CancellationToken() = default;
  explicit CancellationToken(std::shared_ptr<const detail::SubscriptionCore> core)
      : _core(std::move(core)) {}
  bool IsCancellationRequested() const { return _core && _core->cancelled; }

 private:
  std::shared_ptr<const detail::SubscriptionCore> _core;
};

// The subscriber's handle on one run of a deferred result. Main thread only.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::shared_ptr<detail::SubscriptionCore> core) : _core(std::move(core)) {}

  // Cancels: nothing more is delivered, and the producer's token reports the cancellation.
  // Does nothing once the run has completed.
  void Dispose() {
    if (!_core || _core->completed || _core->cancelled) return;
    _core->cancelled = true;
    _core->DropListeners();
  }
  bool IsCompleted() const { return _core && _core->completed; }
  bool IsCancelled() const { return _core && _core->cancelled; }

 private:
  std::shared_ptr<detail::SubscriptionCore> _core;
};

// The producer's side of one subscription: at most one value, then completion. After a
// cancellation both are dropped; after completion everything is.
template <class T>
class DeferredObserver {
 public:
  explicit DeferredObserver(std::shared_ptr<detail::DeferredCore<T>> core)
      : _core(std::move(core)) {}

  void OnNext(const T& value) const {
    if (_core->cancelled || _core->completed || _core->delivered) return;
    _core->delivered = true;
    // A copy, so that a listener that disposes its own subscription does not destroy itself.
    if (auto listener = _core->onValue) listener(value);
  }
  void OnCompleted() const {
    if (_core->cancelled || _core->completed) return;
    _core->completed = true;
    auto listener = std::move(_core->onCompleted);
    _core->DropListeners();
    if (listener) listener();
  }

 private:
  std::shared_ptr<detail::DeferredCore<T>> _core;
};

// A one-shot result that is produced only when someone subscribes: every subscription runs
// the producer once, with its own observer and cancellation token.
template <class T>
class Deferred {
 public:
  using Producer = std::function<void(DeferredObserver<T> observer, CancellationToken token)>;

  Deferred() = default;
  explicit Deferred(Producer producer) : _producer(std::move(producer)) {}

  // Starts one run. When the producer finishes at once, the listeners run before this returns.
  // A result without producer completes at once without a value.
  Subscription Subscribe(std::function<void(const T&)> onValue,
                         std::function<void()> onCompleted = {}) const {
    auto core = std::make_shared<detail::DeferredCore<T>>();
    core->onValue = std::move(onValue);
    core->onCompleted = std::move(onCompleted);
    DeferredObserver<T> observer(core);
    if (_producer) {
      _producer(observer, CancellationToken(core));
    } else {
      observer.OnCompleted();
    }
    return Subscription(core);
  }

 private:
  Producer _producer;
};

}  // namespace platform
