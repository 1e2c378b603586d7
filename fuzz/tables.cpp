// The strict table readers and the playability check on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/Playability.h"
#include "content/TableReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<std::vector<PuzzleTebakanClass>> plain;
  std::string plainFault;
  try {
    plain = LoadPuzzleData(text);
    (void)CheckPuzzlePlayability(*plain, 8);
    for (std::size_t i = 0; i < plain->size(); ++i) {
      const PuzzleTebakanClass& puzzle = (*plain)[i];
      (void)CountAnswerRows(puzzle._answer);
      // The game and the lint share one rule: a reason is given exactly for what cannot play.
      if (IsPlayableRiddle(puzzle, 8) != UnplayableReason(puzzle, i, 8).empty()) std::abort();
    }
  } catch (const TableError& error) {
    plainFault = error.what();
  }
  // The padded text is read in place; it must give what the copying reader gives.
  try {
    const std::vector<PuzzleTebakanClass> padded = LoadPuzzleData(TableText(text));
    if (!plain || padded.size() != plain->size()) std::abort();
    for (std::size_t i = 0; i < padded.size(); ++i) {
      if (padded[i]._question != (*plain)[i]._question ||
          padded[i]._pengirim != (*plain)[i]._pengirim)
        std::abort();
    }
  } catch (const TableError& error) {
    if (plain || plainFault != error.what()) std::abort();
  }
  try {
    (void)CheckChapterTable(LoadChapterData(text));
  } catch (const TableError&) {}
  try {
    (void)LoadPuzzleClassData(text);
  } catch (const TableError&) {}
  return 0;
}
