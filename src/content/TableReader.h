#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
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
  std::size_t line;  // 1-based line where the element starts (for kWholeText: where the fault is)
  std::string key;   // the key at fault; empty when the fault is not about one key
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

// A table text followed by zero bytes that the reader may look at past its end, so that
// reading it needs no copy of its own. The readers that take a string_view copy the text
// into such a buffer on every call; the game reads its built-in quiz table straight into one.
class TableText {
 public:
  static constexpr std::size_t kPadding = 64;

  explicit TableText(std::string_view text);
  // The file's bytes read straight into place; nullopt when it cannot be opened or read.
  static std::optional<TableText> Read(const std::filesystem::path& file);

  std::string_view View() const { return {_bytes.get(), _size}; }
  // Bytes from the start of View() that may be read: the text and its padding.
  std::size_t Capacity() const { return _size + kPadding; }

 private:
  TableText(std::unique_ptr<char[]> bytes, std::size_t size);

  std::unique_ptr<char[]> _bytes;
  std::size_t _size{0};
};

// Quiz table: "Id", "ChapterId", "Jawaban", "Pertanyaan", "Type Tebakan", "Keterangan", "Pengirim".
std::vector<PuzzleTebakanClass> LoadPuzzleData(std::string_view json);
std::vector<PuzzleTebakanClass> LoadPuzzleData(const TableText& json);
// Chapter table: "ID", "Chapter", "Cost", "weight", "completeBonus", "TotalBonus", and the
// optional "Tema" (a text when present; an element without it has no theme).
std::vector<ChapterDataClass> LoadChapterData(std::string_view json);
// Older puzzle table: "ID", "Chapter", "NAMA", "PERTANYAAN", "TypeId".
std::vector<PuzzleClass> LoadPuzzleClassData(std::string_view json);
