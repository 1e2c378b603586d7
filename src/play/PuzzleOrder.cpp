#include "play/PuzzleOrder.h"

#include <utility>

namespace {
// SplitMix64: small, fast and fully specified, unlike the standard library's distributions,
// whose results differ between implementations.
class SeededDraws {
 public:
  explicit SeededDraws(int32_t seed) : _state(static_cast<uint64_t>(static_cast<uint32_t>(seed))) {}

  uint64_t Next() {
    uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // Uniform in [0, bound) for bound >= 1: draws from the biased tail are thrown back.
  uint64_t Below(uint64_t bound) {
    const uint64_t limit = (0ull - bound) % bound;  // 2^64 mod bound
    uint64_t draw = Next();
    while (draw < limit) draw = Next();
    return draw % bound;
  }

 private:
  uint64_t _state;
};
}  // namespace

std::vector<int32_t> SeededPuzzleOrder(int32_t count, int32_t seed) {
  if (count <= 0) return {};
  std::vector<int32_t> order(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
  SeededDraws draws(seed);
  // Fisher-Yates: every permutation equally likely.
  for (std::size_t i = order.size() - 1; i > 0; --i) {
    const auto j = static_cast<std::size_t>(draws.Below(i + 1));
    std::swap(order[i], order[j]);
  }
  return order;
}
