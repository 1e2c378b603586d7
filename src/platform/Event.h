#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/AtomicSharedPointer.h"

namespace platform {

// A handler bound to one receiver and one of its methods. Two handlers are equal when receiver
// and method are equal, so a component can remove its subscription with a freshly made handler.
template <class... Args>
class EventHandler {
 public:
  template <auto Method, class Receiver>
  static EventHandler Bind(Receiver* receiver) {
    return EventHandler(static_cast<const void*>(receiver), &Trampoline<Method, Receiver>);
  }

  void operator()(Args... args) const { _call(const_cast<void*>(_receiver), args...); }
  friend bool operator==(const EventHandler& a, const EventHandler& b) {
    return a._receiver == b._receiver && a._call == b._call;
  }
  const void* Receiver() const { return _receiver; }

 private:
  using Call = void (*)(void*, Args...);
  EventHandler(const void* receiver, Call call) : _receiver(receiver), _call(call) {}

  template <auto Method, class Receiver>
  static void Trampoline(void* receiver, Args... args) {
    (static_cast<Receiver*>(receiver)->*Method)(args...);
  }

  const void* _receiver;
  Call _call;
};

// A multicast event whose handler list is a value replaced as a whole on every change and
// installed with compare-and-swap, so a raise always sees a complete list: either the one
// before a change or the one after it.
template <class... Args>
class Event {
 public:
  using Handler = EventHandler<Args...>;
  using List = std::vector<Handler>;

  // Appends `handler` (the same handler may be subscribed more than once).
  void Subscribe(const Handler& handler) {
    Replace([&](const List* old) {
      auto next = std::make_shared<List>(old ? *old : List{});
      next->push_back(handler);
      return next;
    });
  }

  // Removes the last occurrence of an equal handler; removing the last one leaves no list.
  void Remove(const Handler& handler) {
    Replace([&](const List* old) -> std::shared_ptr<List> {
      if (!old) return nullptr;
      auto found = std::find(old->rbegin(), old->rend(), handler);
      if (found == old->rend()) return std::make_shared<List>(*old);
      auto next = std::make_shared<List>(*old);
      next->erase(next->begin() + (std::distance(found, old->rend()) - 1));
      if (next->empty()) return nullptr;
      return next;
    });
  }

  // Calls every handler of the list installed now, in subscription order. Changes made by
  // handlers during the raise apply to later raises only.
  void Raise(Args... args) const {
    std::shared_ptr<const List> list = _list.load();
    if (!list) return;
    for (const Handler& handler : *list) handler(args...);
  }

  std::size_t Count() const {
    auto list = _list.load();
    return list ? list->size() : 0;
  }
  bool HasList() const { return static_cast<bool>(_list.load()); }
  // Drops every handler (tests start from a clean hub).
  void Clear() { _list.store(nullptr); }

 private:
  template <class Build>
  void Replace(Build build) {
    std::shared_ptr<const List> current = _list.load();
    for (;;) {
      std::shared_ptr<const List> next = build(current.get());
      if (_list.compare_exchange_weak(current, next)) return;
    }
  }

  AtomicSharedPointer<const List> _list;
};

}  // namespace platform
