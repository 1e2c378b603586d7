/*
 * Draws integers and floats from one shared 64-bit Mersenne Twister, seeded from the system's
 * random device until Seed restarts it.
 */
#include "platform/Random.h"

#include <random>

namespace platform::Random {
namespace {
std::mt19937_64& Engine() {
  static std::mt19937_64 engine{std::random_device{}()};
  return engine;
}
}  // namespace

void Seed(uint64_t seed) { Engine().seed(seed); }

int32_t Range(int32_t minInclusive, int32_t maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  std::uniform_int_distribution<int64_t> distribution(minInclusive, int64_t{maxExclusive} - 1);
  return static_cast<int32_t>(distribution(Engine()));
}

float Value() {
  std::uniform_real_distribution<float> distribution(0.0f, 1.0f);
  float value = distribution(Engine());
  // Rounding to float can produce exactly 1.0 in some standard libraries; folding it to 0 keeps
  // the range half-open.
  return value >= 1.0f ? 0.0f : value;
}

}  // namespace platform::Random
