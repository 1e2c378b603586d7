#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/ChapterDataClass.h"
#include "content/PuzzleClass.h"
#include "content/PuzzleTebakanClass.h"

// A table text the game cannot use. It says where the fault is, so that an author can
// find it in the file: the message reads like
//   quiz table, element 53 (line 412), key "Type Tebakan": expected an integer, found a text
struct TableError : std::runtime_error {
  // `element` of a fault that belongs to no single element: the text is no array,
  // it is cut short, or something follows the closing bracket.
  static constexpr std::size_t kWholeText = static_cast<std::size_t>(-1);

  TableError(std::string_view table, std::size_t element, std::size_t line, std::string key,
             std::string problem);

  std::size_t element;  // position of the element in the array, from 0, or kWholeText
  std::size_t line;     // 1-based line where the element starts (for kWholeText: where the fault is)
  std::string key;      // the key at fault; empty when the fault is not about one key
  std::string problem;  // the fault alone, without its location
};

// Strict readers of the table texts. The text must be one JSON array of objects; every
// key of the table must be in every element, spelled exactly (case and blanks count);
// further keys are ignored, but their values must still be well-formed JSON. Numeric fields
// take JSON integers within 32 bits (not "3", 3.0 or 3e0), text fields JSON strings (empty
// is fine, null is not), stored exactly as decoded. A key of the table that appears twice in
// one element is an error rather than a silent choice between the two values.
// Records keep the array order; ids are taken as they are. Any fault throws TableError and
// no partial table is returned.

// Quiz table: "Id", "ChapterId", "Jawaban", "Pertanyaan", "Type Tebakan", "Keterangan", "Pengirim".
std::vector<PuzzleTebakanClass> LoadPuzzleData(std::string_view json);
// Chapter table: "ID", "Chapter", "Cost", "weight", "completeBonus", "TotalBonus".
std::vector<ChapterDataClass> LoadChapterData(std::string_view json);
// Older puzzle table: "ID", "Chapter", "NAMA", "PERTANYAAN", "TypeId".
std::vector<PuzzleClass> LoadPuzzleClassData(std::string_view json);
