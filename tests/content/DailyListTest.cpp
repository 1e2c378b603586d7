/*
 * Checks how ReadDailyList turns a JSON array of chapter and stage pairs into positions in a
 * riddle table. Each case reads its JSON text against the same six-row table, then compares the
 * indexes found and the number of faults. A bad entry must cost one fault without losing the good
 * ones beside it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/DailyList.h"

namespace {

std::vector<PuzzleTebakanClass> Table() {
  // Chapter 0 stages 1-3, chapter 1 stages 1-2, and a second riddle with chapter 1 stage 2.
  std::vector<PuzzleTebakanClass> items;
  // A pair's place here is the index the cases expect: {0, 3} is 2 and {1, 1} is 3.
  const int pairs[][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {1, 2}};
  for (const auto& pair : pairs) {
    PuzzleTebakanClass riddle(pair[1]);
    riddle._chapterId = pair[0];
    items.push_back(riddle);
  }
  return items;
}

struct ListCase {
  const char* json;
  std::vector<int32_t> indexes;
  std::size_t faults;
};

class DailyListTable : public ::testing::TestWithParam<ListCase> {};

TEST_P(DailyListTable, NamesRiddlesByChapterAndStageAndLeavesOutTheFaults) {
  const ListCase& c = GetParam();
  const DailyList list = ReadDailyList(c.json, Table());
  EXPECT_EQ(list.indexes, c.indexes) << c.json;
  EXPECT_EQ(list.faults.size(), c.faults)
      << c.json << (list.faults.empty() ? "" : ": " + list.faults.front());
}

// 4294967297 is 2^32 + 1, which cut to 32 bits becomes stage 1, so it must be a fault.
INSTANTIATE_TEST_SUITE_P(
    Table, DailyListTable,
    ::testing::Values(
        ListCase{R"([{"ChapterId":1,"Id":1},{"ChapterId":0,"Id":3}])", {3, 2}, 0},
        // A chapter and stage two riddles share names the first of them.
        ListCase{R"([{"ChapterId":1,"Id":2}])", {4}, 0},
        ListCase{R"([{"ChapterId":0,"Id":1},{"ChapterId":0,"Id":1}])", {0}, 1},
        ListCase{R"([{"ChapterId":2,"Id":1},{"ChapterId":0,"Id":2}])", {1}, 1},
        ListCase{R"([{"ChapterId":0},{"ChapterId":"0","Id":1},{"ChapterId":0,"Id":1.5},3])", {}, 4},
        ListCase{R"([{"ChapterId":0,"Id":4294967297}])", {}, 1},
        ListCase{R"({"ChapterId":0,"Id":1})", {}, 1}, ListCase{"not json", {}, 1},
        ListCase{"[]", {}, 0}));

}  // namespace
