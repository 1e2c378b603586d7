#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/PuzzleTebakanClass.h"

// A bundle's own list of daily riddles ("DailyList.json" beside the quiz text): a JSON array of
// objects {"ChapterId": C, "Id": P} naming riddles of the bundle's quiz table by chapter and
// stage, day 1 first, walked round and round. Named by chapter and stage rather than by place,
// so the list keeps its meaning when riddles are inserted into the table.
struct DailyList {
  static constexpr std::string_view kEntryName = "DailyList.json";

  std::vector<int32_t> indexes;     // the named riddles' places in the quiz table, in list order
  std::vector<std::string> faults;  // what an author must mend, one line each ("element 3: …")
};

// Reads the list against `items` (the first riddle of a chapter and stage counts). Elements that
// name no riddle of the table, name one twice, or are not such objects are faults and left out;
// a text that is not a JSON array is one fault and gives no indexes.
DailyList ReadDailyList(std::string_view json, const std::vector<PuzzleTebakanClass>& items);
