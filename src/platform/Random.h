#pragma once

#include <cstdint>

namespace platform {

// The one seedable source of uniform random integers for the whole game, so that
// `--seed N` makes a run reproducible.
namespace Random {
// Restarts the sequence from `seed`.
void Seed(uint64_t seed);
// A uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
int32_t Range(int32_t minInclusive, int32_t maxExclusive);
// A uniform float in [0, 1).
float Value();
}  // namespace Random

}  // namespace platform
