#pragma once

// What is wrong with a table text, in words and with its place: the messages of the strict
// table reader, the JSON number grammar it judges a rejected number by, and the plain walk that
// finds where a fault lies when the fast reader says only that there is one. Only the reader
// uses these, and the walk runs only after a read failed.

#include <simdjson.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "content/TableReader.h"

namespace table_faults {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "quiz table, element 53 (line 412), key "Type Tebakan": problem".
std::string ComposeMessage(std::string_view table, std::size_t element, std::size_t line,
                           std::string_view key, std::string_view problem);
// 1-based line of `offset` in `text`.
std::size_t LineAt(std::string_view text, std::size_t offset);
// "an array", "a text in quotes", ...: a value's kind as an author reads it.
std::string_view KindName(simdjson::ondemand::json_type type);
// The reader's error in an author's words.
std::string_view Describe(simdjson::error_code error);
// JSON's integer grammar: -?(0|[1-9][0-9]*).
bool IsJsonInteger(std::string_view token);
// The integer grammar followed by a fraction and/or an exponent.
bool IsJsonNumber(std::string_view token);
// Why a number token is no 32-bit JSON integer.
std::string DescribeBadInteger(std::string_view token);
// Length of the UTF-8 sequence starting at text[i], or 0 when it is not valid UTF-8.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

struct Locus {
  std::size_t offset{0};  // where the fault is
  std::size_t element{TableError::kWholeText};
  std::size_t elementOffset{0};
  std::string key;
  std::string problem;
};

// The first fault the fast reader reports without a place (bad UTF-8, an unclosed text,
// brackets that do not match, a cut-short text, trailing text); nullopt when it finds none.
std::optional<Locus> LocateFault(std::string_view text);

}  // namespace table_faults
