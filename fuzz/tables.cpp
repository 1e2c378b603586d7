// The strict table readers and the playability check on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/Playability.h"
#include "content/TableReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    auto puzzles = LoadPuzzleData(text);
    (void)CheckPuzzlePlayability(puzzles, 8);
    for (const auto& puzzle : puzzles) (void)CountAnswerRows(puzzle._answer);
  } catch (const TableError&) {
  }
  try {
    (void)CheckChapterTable(LoadChapterData(text));
  } catch (const TableError&) {
  }
  try {
    (void)LoadPuzzleClassData(text);
  } catch (const TableError&) {
  }
  return 0;
}
