#include "content/TableReader.h"

#include <simdjson.h>

#include "content/TableFaults.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace {
using namespace table_faults;

// Room for text that is written over at once, so not cleared first (the same as
// std::make_unique_for_overwrite, which not every standard library has).
std::unique_ptr<char[]> UninitialisedBytes(std::size_t size) {
  return std::unique_ptr<char[]>(new char[size]);
}

namespace ondemand = simdjson::ondemand;

enum class FieldKind : uint8_t { Integer, Text };

struct TableField {
  std::string_view key;
  FieldKind kind;
  // An optional key may be left out of an element (its slot stays empty); when it is there,
  // its value must still be of its kind.
  bool optional{false};
};

// What the walk over one element found for one key of the table.
struct Slot {
  enum class State : uint8_t { Missing, Ready, Faulty };
  State state{State::Missing};
  int32_t integer{0};
  std::string_view text;  // decoded text in the parser's buffer; valid for the whole read
};

// Ignored values are still walked so that a malformed one is caught; this bounds the
// recursion on deeply nested junk.
constexpr int kMaxIgnoredDepth = 256;

// Editors on Windows like to start a UTF-8 file with a byte order mark; it is no JSON, but
// it holds no content either, so it is dropped rather than failing the whole table.
std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  return text;
}

// Keys compared loosely, to point an author at a near miss such as "ID" for "Id".
std::string LooseKey(std::string_view key) {
  std::string loose;
  for (const char c : key) {
    if (c >= 'A' && c <= 'Z') {
      loose.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if ((c >= 'a' && c <= 'z') || IsDigit(c)) {
      loose.push_back(c);
    }
  }
  return loose;
}

// Walks the value of an ignored key completely, so that the whole text has to be JSON.
simdjson::error_code CheckWellFormed(ondemand::value& value, int depth) {
  if (depth > kMaxIgnoredDepth) return simdjson::DEPTH_ERROR;
  ondemand::json_type type;
  if (auto error = value.type().get(type)) return error;
  switch (type) {
    case ondemand::json_type::array: {
      ondemand::array array;
      if (auto error = value.get_array().get(array)) return error;
      for (auto itemResult : array) {
        ondemand::value item;
        if (auto error = std::move(itemResult).get(item)) return error;
        if (auto error = CheckWellFormed(item, depth + 1)) return error;
      }
      return simdjson::SUCCESS;
    }
    case ondemand::json_type::object: {
      ondemand::object object;
      if (auto error = value.get_object().get(object)) return error;
      for (auto fieldResult : object) {
        ondemand::field field;
        if (auto error = std::move(fieldResult).get(field)) return error;
        std::string_view key;
        if (auto error = field.unescaped_key().get(key)) return error;
        if (auto error = CheckWellFormed(field.value(), depth + 1)) return error;
      }
      return simdjson::SUCCESS;
    }
    case ondemand::json_type::number: {
      double number;
      return value.get_double().get(number) == simdjson::SUCCESS ? simdjson::SUCCESS
                                                                 : simdjson::NUMBER_ERROR;
    }
    case ondemand::json_type::string: {
      std::string_view text;
      return value.get_string().get(text);
    }
    case ondemand::json_type::boolean: {
      bool flag;
      return value.get_bool().get(flag) == simdjson::SUCCESS ? simdjson::SUCCESS
                                                             : simdjson::T_ATOM_ERROR;
    }
    case ondemand::json_type::null: {
      bool isNull = false;
      return value.is_null().get(isNull) == simdjson::SUCCESS && isNull ? simdjson::SUCCESS
                                                                        : simdjson::N_ATOM_ERROR;
    }
  }
  return simdjson::INCORRECT_TYPE;
}

// A key of a table laid out for comparing 16 bytes of the text at once.
struct PackedKey {
  uint64_t low{0};
  uint64_t high{0};
  uint64_t lowMask{0};
  uint64_t highMask{0};
  std::size_t length{0};
};

constexpr std::size_t kPackedKeyBytes = 16;

PackedKey Pack(std::string_view key) {
  std::array<unsigned char, kPackedKeyBytes> bytes{};
  std::array<unsigned char, kPackedKeyBytes> mask{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    bytes[i] = static_cast<unsigned char>(key[i]);
    mask[i] = 0xFF;
  }
  PackedKey packed;
  std::memcpy(&packed.low, bytes.data(), sizeof packed.low);
  std::memcpy(&packed.high, bytes.data() + sizeof packed.low, sizeof packed.high);
  std::memcpy(&packed.lowMask, mask.data(), sizeof packed.lowMask);
  std::memcpy(&packed.highMask, mask.data() + sizeof packed.lowMask, sizeof packed.highMask);
  packed.length = key.size();
  return packed;
}

// The key as written when it holds no escape (the usual case, no copy); decoded otherwise.
simdjson::error_code KeyOf(ondemand::field& field, std::string_view& key) {
  const char* const raw = field.key().raw();
  const char* end = raw;
  // The parser has checked that every text is closed by a quote, so this stops in the buffer.
  while (*end != '"' && *end != '\\') ++end;
  if (*end == '"') {
    key = std::string_view(raw, static_cast<std::size_t>(end - raw));
    return simdjson::SUCCESS;
  }
  return field.unescaped_key().get(key);
}

// The parser and the padded copy of the text are kept per thread between reads, so that
// reading a table again (a new game screen, the lint tool going through files) reuses their
// memory instead of faulting in fresh pages. After a text above this size they are let go.
constexpr std::size_t kKeptTextBytes = std::size_t{64} << 20;

// Elements whose size sets the guess of the table's length.
constexpr std::size_t kSampledElements = 64;
// The guess is raised by an eighth, so that elements a little longer than the first ones
// still fit.
constexpr std::size_t kEstimateMarginDivisor = 8;

struct ReadBuffers {
  ondemand::parser parser;
  std::unique_ptr<char[]> text;
  std::size_t capacity{0};
};

ReadBuffers& ThreadBuffers() {
  thread_local ReadBuffers buffers;
  return buffers;
}

template <std::size_t N>
class TableWalk {
 public:
  // `readable` > 0 says that so many bytes from text.data() may be read, enough for the
  // parser's padding, so the text is parsed where it stands.
  TableWalk(std::string_view table, std::string_view text, const std::array<TableField, N>& fields,
            std::size_t readable = 0)
      : _table(table), _text(WithoutByteOrderMark(text)), _fields(fields) {
    const std::size_t skipped = static_cast<std::size_t>(_text.data() - text.data());
    if (readable >= skipped + _text.size() + simdjson::SIMDJSON_PADDING)
      _readableInPlace = readable - skipped;
    for (std::size_t index = 0; index < N; ++index) {
      _packed[index] = Pack(fields[index].key);
      // "key": plus a value of at least one character and a separator.
      _minimumElementBytes += fields[index].key.size() + 5;
    }
  }

  // Builds one record per element, in array order; `make(records, slots)` appends it from the
  // slots, which stand in the order of the fields.
  template <typename Record, typename Make>
  std::vector<Record> Run(Make&& make) {
    ReadBuffers& buffers = ThreadBuffers();
    struct LetGo {
      ReadBuffers& buffers;
      std::size_t size;
      ~LetGo() {
        if (size > kKeptTextBytes) {
          buffers.parser = ondemand::parser();
          buffers.text.reset();
          buffers.capacity = 0;
        }
      }
    } letGo{buffers, _text.size()};

    std::size_t readable = _readableInPlace;
    if (readable > 0) {
      _begin = _text.data();
    } else {
      const std::size_t needed = _text.size() + simdjson::SIMDJSON_PADDING;
      if (buffers.capacity < needed) {
        buffers.text = UninitialisedBytes(needed);
        buffers.capacity = needed;
      }
      std::copy(_text.begin(), _text.end(), buffers.text.get());
      std::fill_n(buffers.text.get() + _text.size(), simdjson::SIMDJSON_PADDING, '\0');
      _begin = buffers.text.get();
      readable = buffers.capacity;
    }

    ondemand::document document;
    if (auto error = buffers.parser.iterate(_begin, _text.size(), readable).get(document)) {
      FailWholeText(error);
    }
    ondemand::array array;
    if (auto error = document.get_array().get(array)) {
      if (error == simdjson::INCORRECT_TYPE) FailNotArray();
      FailWholeText(error);
    }

    std::vector<Record> records;
    std::array<Slot, N> slots;
    std::size_t element = 0;
    std::size_t firstStart = 0;
    for (auto elementResult : array) {
      if (auto error = elementResult.error())
        Fail(element, LocationOf(document), "", Describe(error));
      ondemand::value& value = elementResult.value_unsafe();
      const std::size_t start = LocationOf(value);
      if (element == 0) {
        firstStart = start;
      } else if (element == kSampledElements) {
        ReserveByEstimate(records, start - firstStart, firstStart);
      }
      ReadElement(value, element, start, slots);
      make(records, static_cast<const std::array<Slot, N>&>(slots));
      ++element;
    }
    const char* after = nullptr;
    if (document.current_location().get(after) == simdjson::SUCCESS) {
      Fail(TableError::kWholeText, Offset(after), "", "text follows the closing ']' of the array");
    }
    return records;
  }

 private:
  // Sizes the table from the text its first elements took, so that a large table is not
  // moved again and again while it grows. A guess that falls short only costs some growth.
  template <typename Record>
  void ReserveByEstimate(std::vector<Record>& records, std::size_t sampledBytes,
                         std::size_t firstStart) {
    const std::size_t remaining = _text.size() - firstStart;
    const std::size_t bytesPerElement = std::max<std::size_t>(sampledBytes / kSampledElements, 1);
    const std::size_t estimate = remaining / bytesPerElement;
    // Elements keep their keys, so none is smaller than the keys themselves; that bounds a
    // guess misled by short first elements.
    const std::size_t ceiling = remaining / std::max<std::size_t>(_minimumElementBytes, 1);
    records.reserve(std::min(estimate + estimate / kEstimateMarginDivisor, ceiling) + 1);
  }

  void ReadElement(ondemand::value& value, std::size_t element, std::size_t start,
                   std::array<Slot, N>& slots) {
    ondemand::object object;
    if (auto error = value.get_object().get(object)) {
      ondemand::json_type type;
      if (error == simdjson::INCORRECT_TYPE && value.type().get(type) == simdjson::SUCCESS) {
        Fail(element, start, "",
             "the element is " + std::string(KindName(type)) + ", not an object { ... }");
      }
      Fail(element, start, "", Describe(error));
    }
    slots.fill(Slot{});
    _faults.clear();
    _nearMisses.fill(std::string_view{});
    std::size_t hint = 0;
    std::string_view key;
    for (auto fieldResult : object) {
      if (auto error = fieldResult.error()) Fail(element, start, key, Describe(error));
      // Taken by reference: copying the iterator state out of the result costs more here than
      // anything else done per field.
      ondemand::field& field = fieldResult.value_unsafe();
      std::optional<std::size_t> match = MatchRaw(field.key().raw(), hint);
      if (!match) {
        if (auto error = KeyOf(field, key)) Fail(element, start, "", Describe(error));
        match = Match(key, hint);
      } else {
        key = _fields[*match].key;
      }
      if (!match) {
        NoteNearMiss(key);
        if (auto error = CheckWellFormed(field.value(), 0)) {
          Fail(element, start, key, Describe(error));
        }
        continue;
      }
      Slot& slot = slots[*match];
      if (slot.state != Slot::State::Missing) {
        Fault(slot, *match, "the key appears twice in the element");
        if (auto error = CheckWellFormed(field.value(), 0)) {
          Fail(element, start, key, Describe(error));
        }
        continue;
      }
      ondemand::value& fieldValue = field.value();
      ondemand::json_type type;
      if (auto error = fieldValue.type().get(type)) {
        Fail(element, start, key, Describe(error));
      }
      if (_fields[*match].kind == FieldKind::Integer) {
        ReadInteger(fieldValue, type, slot, *match);
      } else {
        ReadText(fieldValue, type, slot, *match);
      }
    }
    // Faults are reported in the order of the fields, the id first, whatever the text order.
    for (std::size_t index = 0; index < N; ++index) {
      if (slots[index].state == Slot::State::Ready) continue;
      if (slots[index].state == Slot::State::Missing && _fields[index].optional) continue;
      const std::string_view name = _fields[index].key;
      if (slots[index].state == Slot::State::Missing) {
        std::string problem = "the key is missing";
        if (!_nearMisses[index].empty()) {
          problem += "; the element has \"" + std::string(_nearMisses[index]) +
                     "\" instead (keys must match exactly, case and blanks included)";
        }
        Fail(element, start, name, problem);
      }
      for (const auto& [faultIndex, problem] : _faults) {
        if (faultIndex == index) Fail(element, start, name, problem);
      }
    }
  }

  void ReadInteger(ondemand::value& value, ondemand::json_type type, Slot& slot,
                   std::size_t index) {
    if (type != ondemand::json_type::number) {
      std::string problem =
          "expected an integer without quotes, found " + std::string(KindName(type));
      std::string_view shown;
      if (type == ondemand::json_type::string &&
          value.get_string().get(shown) == simdjson::SUCCESS) {
        problem += " \"" + std::string(shown.substr(0, 40)) + "\"";
      }
      Fault(slot, index, std::move(problem));
      return;
    }
    int64_t number = 0;
    if (value.get_int64().get(number) != simdjson::SUCCESS ||
        number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
      Fault(slot, index, DescribeBadInteger(value.raw_json_token()));
      return;
    }
    slot.integer = static_cast<int32_t>(number);
    slot.state = Slot::State::Ready;
  }

  void ReadText(ondemand::value& value, ondemand::json_type type, Slot& slot, std::size_t index) {
    if (type != ondemand::json_type::string) {
      Fault(slot, index, "expected a text in quotes, found " + std::string(KindName(type)));
      return;
    }
    if (value.get_string().get(slot.text) != simdjson::SUCCESS) {
      Fault(slot, index, std::string(Describe(simdjson::STRING_ERROR)));
      return;
    }
    slot.state = Slot::State::Ready;
  }

  // Compares the key as it stands in the text, before its closing quote, with each key of
  // the table; a key written with escapes matches none here and goes the slow way.
  std::optional<std::size_t> MatchRaw(const char* raw, std::size_t& hint) const {
    uint64_t low = 0;
    uint64_t high = 0;
    // Reading 16 bytes is safe: the key lies inside the text, which the padding follows.
    std::memcpy(&low, raw, sizeof low);
    std::memcpy(&high, raw + sizeof low, sizeof high);
    for (std::size_t step = 0; step < N; ++step) {
      const std::size_t index = (hint + step) % N;
      const PackedKey& key = _packed[index];
      if ((low & key.lowMask) == key.low && (high & key.highMask) == key.high &&
          raw[key.length] == '"') {
        hint = index + 1;
        return index;
      }
    }
    return std::nullopt;
  }

  std::optional<std::size_t> Match(std::string_view key, std::size_t& hint) const {
    // Elements usually list their keys in the same order, so the search starts after the
    // key matched last.
    for (std::size_t step = 0; step < N; ++step) {
      const std::size_t index = (hint + step) % N;
      if (_fields[index].key == key) {
        hint = index + 1;
        return index;
      }
    }
    return std::nullopt;
  }

  void NoteNearMiss(std::string_view key) {
    const std::string loose = LooseKey(key);
    for (std::size_t index = 0; index < N; ++index) {
      if (_nearMisses[index].empty() && LooseKey(_fields[index].key) == loose) {
        _nearMisses[index] = key;
      }
    }
  }

  void Fault(Slot& slot, std::size_t index, std::string problem) {
    slot.state = Slot::State::Faulty;
    _faults.emplace_back(index, std::move(problem));
  }

  std::size_t Offset(const char* location) const {
    if (location < _begin || location > _begin + _text.size()) return _text.size();
    return static_cast<std::size_t>(location - _begin);
  }

  template <typename Located>
  std::size_t LocationOf(Located& located) const {
    const char* location = nullptr;
    if (located.current_location().get(location) != simdjson::SUCCESS) return _text.size();
    return Offset(location);
  }

  [[noreturn]] void Fail(std::size_t element, std::size_t offset, std::string_view key,
                         std::string_view problem) const {
    throw TableError(_table, element, LineAt(_text, offset), std::string(key),
                     std::string(problem));
  }

  [[noreturn]] void FailNotArray() const {
    std::size_t first = 0;
    while (first < _text.size() && IsBlank(_text[first])) ++first;
    Fail(TableError::kWholeText, first, "",
         "the text is not a JSON array (it must start with '[')");
  }

  // The parser names no place for faults found before the walk; a plain scan finds it.
  [[noreturn]] void FailWholeText(simdjson::error_code error) const {
    if (const std::optional<Locus> locus = LocateFault(_text)) {
      if (locus->element == TableError::kWholeText) {
        Fail(TableError::kWholeText, locus->offset, "", locus->problem);
      }
      std::string problem = locus->problem;
      const std::size_t faultLine = LineAt(_text, locus->offset);
      if (faultLine != LineAt(_text, locus->elementOffset)) {
        problem += " (at line " + std::to_string(faultLine) + ")";
      }
      Fail(locus->element, locus->elementOffset, locus->key, problem);
    }
    Fail(TableError::kWholeText, 0, "", Describe(error));
  }

  std::string_view _table;
  std::string_view _text;
  const std::array<TableField, N>& _fields;
  std::size_t _readableInPlace{0};  // > 0: _text is padded where it stands
  const char* _begin{nullptr};      // _text as the parser reads it: in place or the padded copy
  std::vector<std::pair<std::size_t, std::string>> _faults;
  std::array<std::string_view, N> _nearMisses{};
  std::array<PackedKey, N> _packed{};
  std::size_t _minimumElementBytes{2};  // the braces
};

constexpr std::array<TableField, 7> kQuizFields{{
    {"Id", FieldKind::Integer},
    {"ChapterId", FieldKind::Integer},
    {"Jawaban", FieldKind::Text},
    {"Pertanyaan", FieldKind::Text},
    {"Type Tebakan", FieldKind::Integer},
    {"Keterangan", FieldKind::Text},
    {"Pengirim", FieldKind::Text},
}};

constexpr std::array<TableField, 7> kChapterFields{{
    {"ID", FieldKind::Integer},
    {"Chapter", FieldKind::Integer},
    {"Cost", FieldKind::Integer},
    {"weight", FieldKind::Integer},
    {"completeBonus", FieldKind::Integer},
    {"TotalBonus", FieldKind::Integer},
    // The theme the chapter button shows under its caption; a table without it shows none.
    {"Tema", FieldKind::Text, true},
}};

constexpr std::array<TableField, 5> kPuzzleFields{{
    {"ID", FieldKind::Integer},
    {"Chapter", FieldKind::Integer},
    {"NAMA", FieldKind::Text},
    {"PERTANYAAN", FieldKind::Text},
    {"TypeId", FieldKind::Integer},
}};

template <std::size_t N>
constexpr bool KeysFitPacked(const std::array<TableField, N>& fields) {
  return std::all_of(fields.begin(), fields.end(),
                     [](const TableField& field) { return field.key.size() <= kPackedKeyBytes; });
}
static_assert(KeysFitPacked(kQuizFields) && KeysFitPacked(kChapterFields) &&
              KeysFitPacked(kPuzzleFields));

}  // namespace

TableError::TableError(std::string_view table, std::size_t element, std::size_t line,
                       std::string key, std::string problem)
    : std::runtime_error(ComposeMessage(table, element, line, key, problem)),
      element(element),
      line(line),
      key(std::move(key)),
      problem(std::move(problem)) {}

static_assert(TableText::kPadding >= simdjson::SIMDJSON_PADDING);

TableText::TableText(std::unique_ptr<char[]> bytes, std::size_t size)
    : _bytes(std::move(bytes)), _size(size) {
  std::fill_n(_bytes.get() + _size, kPadding, '\0');
}

TableText::TableText(std::string_view text)
    : TableText(UninitialisedBytes(text.size() + kPadding), text.size()) {
  std::copy(text.begin(), text.end(), _bytes.get());
}

std::optional<TableText> TableText::Read(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary | std::ios::ate);
  if (!stream) return std::nullopt;
  const std::streamoff length = stream.tellg();
  if (length < 0 || !stream.seekg(0)) return std::nullopt;
  const auto size = static_cast<std::size_t>(length);
  auto bytes = UninitialisedBytes(size + kPadding);
  stream.read(bytes.get(), static_cast<std::streamsize>(size));
  // A file cut short while it was read is taken as far as it went: the reader judges it.
  if (stream.bad()) return std::nullopt;
  return TableText(std::move(bytes), static_cast<std::size_t>(stream.gcount()));
}

namespace {
// A lambda rather than a function, so that each reading inlines it.
constexpr auto MakeQuizRecord = [](std::vector<PuzzleTebakanClass>& records, const auto& slots) {
  PuzzleTebakanClass& record = records.emplace_back(slots[0].integer);
  record._chapterId = slots[1].integer;
  record._answer.assign(slots[2].text);
  record._question.assign(slots[3].text);
  record._type = slots[4].integer;
  record._keterangan.assign(slots[5].text);
  record._pengirim.assign(slots[6].text);
};
}  // namespace

std::vector<PuzzleTebakanClass> LoadPuzzleData(std::string_view json) {
  return TableWalk("quiz table", json, kQuizFields).Run<PuzzleTebakanClass>(MakeQuizRecord);
}

std::vector<PuzzleTebakanClass> LoadPuzzleData(const TableText& json) {
  return TableWalk("quiz table", json.View(), kQuizFields, json.Capacity())
      .Run<PuzzleTebakanClass>(MakeQuizRecord);
}

std::vector<ChapterDataClass> LoadChapterData(std::string_view json) {
  return TableWalk("chapter table", json, kChapterFields)
      .Run<ChapterDataClass>([](auto& records, const auto& slots) {
        ChapterDataClass& record = records.emplace_back(slots[0].integer);
        record._chapter = slots[1].integer;
        record._cost = slots[2].integer;
        record._weight = slots[3].integer;
        record._completeBonus = slots[4].integer;
        record._totalBonus = slots[5].integer;
        record._tema.assign(slots[6].text);
      });
}

std::vector<PuzzleClass> LoadPuzzleClassData(std::string_view json) {
  return TableWalk("puzzle table", json, kPuzzleFields)
      .Run<PuzzleClass>([](auto& records, const auto& slots) {
        PuzzleClass& record = records.emplace_back(slots[0].integer);
        record._chapterId = slots[1].integer;
        record._answer.assign(slots[2].text);
        record._question.assign(slots[3].text);
        record._type = slots[4].integer;
      });
}
