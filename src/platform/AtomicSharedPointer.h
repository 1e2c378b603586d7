#pragma once

#include <atomic>
#include <memory>
#include <utility>

namespace platform {

// A shared pointer that threads may load, store and compare-and-swap as one value, as
// std::atomic<std::shared_ptr<T>> does where the standard library has it (libc++ does not).
// A spin lock guards the pointer for the few instructions of a copy or a swap; the objects
// pointed to are never touched under it.
template <class T>
class AtomicSharedPointer {
 public:
  AtomicSharedPointer() = default;
  AtomicSharedPointer(const AtomicSharedPointer&) = delete;
  AtomicSharedPointer& operator=(const AtomicSharedPointer&) = delete;

  std::shared_ptr<T> load() const {
    Guard guard(_lock);
    return _pointer;
  }

  void store(std::shared_ptr<T> next) {
    std::shared_ptr<T> released;  // let go of after the lock, as it was made before it
    Guard guard(_lock);
    released = std::exchange(_pointer, std::move(next));
  }

  // Installs `next` when the pointer still equals `expected`; otherwise copies the current
  // pointer into `expected`. True when installed. Never fails spuriously.
  bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> next) {
    std::shared_ptr<T> released;
    Guard guard(_lock);
    if (_pointer == expected) {
      released = std::exchange(_pointer, std::move(next));
      return true;
    }
    released = std::exchange(expected, _pointer);
    return false;
  }

 private:
  class Guard {
   public:
    explicit Guard(std::atomic_flag& lock) : _held(lock) {
      while (_held.test_and_set(std::memory_order_acquire)) {}
    }
    ~Guard() { _held.clear(std::memory_order_release); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    std::atomic_flag& _held;
  };

  mutable std::atomic_flag _lock = ATOMIC_FLAG_INIT;
  std::shared_ptr<T> _pointer;
};

}  // namespace platform
