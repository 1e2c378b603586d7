#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Text keys to 32-bit values in one open-addressing table whose keys live in a shared arena.
// A lookup touches one slot and, only when the full hash matches, the key's bytes: restoring a
// large table looks up hundreds of thousands of keys at start-up, and node-based maps spend
// most of that time on cache misses.
class FlatStringMap {
 public:
  const int32_t* Find(std::string_view key) const {
    const std::size_t slot = Locate(key, Hash(key));
    return slot == kNone ? nullptr : &_slots[slot].value;
  }
  int32_t* Find(std::string_view key) {
    const std::size_t slot = Locate(key, Hash(key));
    return slot == kNone ? nullptr : &_slots[slot].value;
  }
  bool Contains(std::string_view key) const { return Find(key) != nullptr; }

  // Inserts `key` with `value` unless it is present; returns whether it inserted.
  bool TryEmplace(std::string_view key, int32_t value) {
    const uint64_t hash = Hash(key);
    if (Locate(key, hash) != kNone) return false;
    Insert(key, hash, value);
    return true;
  }
  void InsertOrAssign(std::string_view key, int32_t value) {
    const uint64_t hash = Hash(key);
    const std::size_t slot = Locate(key, hash);
    if (slot != kNone) {
      _slots[slot].value = value;
    } else {
      Insert(key, hash, value);
    }
  }
  bool Erase(std::string_view key) {
    const std::size_t slot = Locate(key, Hash(key));
    if (slot == kNone) return false;
    _slots[slot].state = State::Deleted;
    --_size;
    ++_deleted;
    return true;
  }

  std::size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  void reserve(std::size_t count) {
    if (count * 10 > _slots.size() * 7) Rehash(count);
  }
  void clear() {
    _slots.clear();
    _arena.clear();
    _size = 0;
    _deleted = 0;
  }

  // Visits every entry as (key, value&).
  template <class Visit>
  void ForEach(Visit visit) {
    for (Slot& slot : _slots) {
      if (slot.state == State::Used) visit(KeyOf(slot), slot.value);
    }
  }
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const Slot& slot : _slots) {
      if (slot.state == State::Used) visit(KeyOf(slot), slot.value);
    }
  }

 private:
  enum class State : uint8_t { Empty, Used, Deleted };
  struct Slot {
    uint64_t hash{0};
    uint32_t offset{0};
    uint32_t length{0};
    int32_t value{0};
    State state{State::Empty};
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  static uint64_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
  std::string_view KeyOf(const Slot& slot) const {
    return {_arena.data() + slot.offset, slot.length};
  }

  std::size_t Locate(std::string_view key, uint64_t hash) const {
    if (_slots.empty()) return kNone;
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = _slots[i];
      if (slot.state == State::Empty) return kNone;
      if (slot.state == State::Used && slot.hash == hash && KeyOf(slot) == key) return i;
    }
  }

  void Insert(std::string_view key, uint64_t hash, int32_t value) {
    if ((_size + _deleted + 1) * 10 > _slots.size() * 7) Rehash(_size + 1);
    if (_arena.size() + key.size() > UINT32_MAX) CompactArena();
    const auto offset = static_cast<uint32_t>(_arena.size());
    _arena.append(key);
    Place(Slot{hash, offset, static_cast<uint32_t>(key.size()), value, State::Used});
    ++_size;
  }

  void Place(const Slot& entry) {
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t i = entry.hash & mask;; i = (i + 1) & mask) {
      if (_slots[i].state != State::Used) {
        _slots[i] = entry;
        return;
      }
    }
  }

  void Rehash(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity * 7 < count * 10 + 10) capacity *= 2;
    std::vector<Slot> old = std::move(_slots);
    _slots.assign(capacity, Slot{});
    _deleted = 0;
    for (const Slot& slot : old) {
      if (slot.state == State::Used) Place(slot);
    }
  }

  // Drops the bytes of erased keys; only needed after billions of bytes of churn.
  void CompactArena() {
    std::string arena;
    for (Slot& slot : _slots) {
      if (slot.state != State::Used) continue;
      const auto offset = static_cast<uint32_t>(arena.size());
      arena.append(KeyOf(slot));
      slot.offset = offset;
    }
    _arena = std::move(arena);
  }

  std::vector<Slot> _slots;
  std::string _arena;
  std::size_t _size{0};
  std::size_t _deleted{0};
};

}  // namespace platform
