#pragma once

#include <cstdint>
#include <vector>

// The order random play walks through the riddle table, made from a seed alone: the same seed
// and table size give the same order on every run and every platform, so a position stored in
// the settings store keeps naming the same place of the same order across launches.

// A uniformly random permutation of 0 … count - 1 drawn from `seed` (empty for count <= 0).
std::vector<int32_t> SeededPuzzleOrder(int32_t count, int32_t seed);
