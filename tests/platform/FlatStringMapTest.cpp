/*
 * Checks a map from strings to 32-bit integers against std::map under a long random workload, then
 * with keys that are easily confused. Each change is made to both maps, and their sizes and return
 * values must match before the contents are compared.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "platform/FlatStringMap.h"

using platform::FlatStringMap;

// Random inserts, overwrites and erasures (with tombstones and growth in between) must agree
// with a plain ordered map at every step.
TEST(FlatStringMap, AgreesWithAnOrderedMapThroughInsertsErasuresAndGrowth) {
  FlatStringMap map;
  std::map<std::string, int32_t> model;
  // The fixed seed repeats the same steps in each run, so a failure can be reproduced.
  std::mt19937 random(12345);
  for (int step = 0; step < 50000; ++step) {
    // 3000 possible keys over 50000 steps come up about 17 times each, so overwrites and inserts
    // after an erasure are common.
    const std::string key = "save_puzzlePlayed_" + std::to_string(random() % 3000);
    const int32_t value = static_cast<int32_t>(random());
    switch (random() % 4) {
      case 0:
      case 1:
        map.InsertOrAssign(key, value);
        model[key] = value;
        break;
      case 2:
        EXPECT_EQ(map.TryEmplace(key, value), model.try_emplace(key, value).second);
        break;
      case 3:
        EXPECT_EQ(map.Erase(key), model.erase(key) == 1);
        break;
    }
    ASSERT_EQ(map.size(), model.size());
  }
  for (const auto& [key, value] : model) {
    const int32_t* found = map.Find(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, value);
  }
  std::size_t visited = 0;
  map.ForEach([&](std::string_view key, int32_t value) {
    ++visited;
    EXPECT_EQ(model.at(std::string(key)), value);
  });
  EXPECT_EQ(visited, model.size());
}

TEST(FlatStringMap, KeysDifferingOnlyAfterAnEmbeddedNulOrInLengthStayApart) {
  FlatStringMap map;
  // The length is given because a bare literal would end at the NUL and both keys would become
  // "a".
  map.InsertOrAssign(std::string_view("a\0b", 3), 1);
  map.InsertOrAssign(std::string_view("a\0c", 3), 2);
  map.InsertOrAssign("a", 3);
  map.InsertOrAssign("", 4);
  EXPECT_EQ(*map.Find(std::string_view("a\0b", 3)), 1);
  EXPECT_EQ(*map.Find(std::string_view("a\0c", 3)), 2);
  EXPECT_EQ(*map.Find("a"), 3);
  EXPECT_EQ(*map.Find(""), 4);
  EXPECT_EQ(map.Find("b"), nullptr);
}
