/*
 * Turns a failure to read a JSON table into words an author can act on. Some functions put a
 * parser error code, a value's kind or a rejected number into plain English; LocateFault instead
 * walks the raw text on its own to find the element, key and byte offset where the structure
 * breaks. LineAt converts an offset into a line number, and ComposeMessage joins place and problem
 * into one sentence. No function keeps state between calls.
 */
#include "content/TableFaults.h"

#include <algorithm>
#include <utility>

namespace table_faults {
namespace ondemand = simdjson::ondemand;

std::string ComposeMessage(std::string_view table, std::size_t element, std::size_t line,
                           std::string_view key, std::string_view problem) {
  std::string message(table);
  if (element == TableError::kWholeText) {
    message += ", line " + std::to_string(line);
  } else {
    message += ", element " + std::to_string(element) + " (line " + std::to_string(line) + ")";
  }
  if (!key.empty()) {
    message += ", key \"";
    message += key;
    message += '"';
  }
  message += ": ";
  message += problem;
  return message;
}

std::size_t LineAt(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

std::string_view KindName(ondemand::json_type type) {
  // Without a default label a compiler can warn when the enumeration has a kind that is not listed
  // here.
  switch (type) {
    case ondemand::json_type::array:
      return "an array";
    case ondemand::json_type::object:
      return "an object";
    case ondemand::json_type::number:
      return "a number";
    case ondemand::json_type::string:
      return "a text in quotes";
    case ondemand::json_type::boolean:
      return "true or false";
    case ondemand::json_type::null:
      return "null";
  }
  return "an unknown value";
}

std::string_view Describe(simdjson::error_code error) {
  switch (error) {
    case simdjson::TAPE_ERROR:
    // Release builds of the reader notice a missing comma between elements only when the walk
    // finds itself out of step with the structure.
    case simdjson::OUT_OF_ORDER_ITERATION:
      return "malformed JSON: a comma, colon, bracket or key is missing or extra";
    case simdjson::INCOMPLETE_ARRAY_OR_OBJECT:
      return "the text ends before every bracket is closed";
    case simdjson::STRING_ERROR:
      return "a text holds a broken escape sequence";
    case simdjson::NUMBER_ERROR:
      return "a number is malformed";
    case simdjson::UTF8_ERROR:
      return "the text is not valid UTF-8";
    case simdjson::UNCLOSED_STRING:
      return "a text is opened with '\"' but never closed";
    case simdjson::UNESCAPED_CHARS:
      return "a text holds a raw control character; write it as \\n or \\t";
    case simdjson::DEPTH_ERROR:
      return "the values are nested too deeply";
    case simdjson::EMPTY:
      return "the text is empty; expected a JSON array";
    case simdjson::INCORRECT_TYPE:
      return "a value is missing or malformed (a stray comma or character?)";
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR:
      return "a word other than true, false or null stands outside quotes";
    default:
      return simdjson::error_message(error);
  }
}

// Checks the form and not the range: "-0" and a number of 30 digits pass, while "+5" and "1e3"
// fail.
bool IsJsonInteger(std::string_view token) {
  std::size_t i = 0;
  if (i < token.size() && token[i] == '-') ++i;
  if (i >= token.size() || !IsDigit(token[i])) return false;
  // JSON allows a leading zero only as the sole digit, so "0" passes and "05" fails.
  if (token[i] == '0') return i + 1 == token.size();
  while (i < token.size() && IsDigit(token[i])) ++i;
  return i == token.size();
}

// Moves i over sign, whole part, fraction and exponent in turn, and the token passes if that uses
// it up. "-0.5e+3" passes; "1." and ".5" fail for want of a digit, and "01" because i stops at 1.
bool IsJsonNumber(std::string_view token) {
  std::size_t i = 0;
  if (i < token.size() && token[i] == '-') ++i;
  if (i >= token.size() || !IsDigit(token[i])) return false;
  if (token[i] == '0') {
    ++i;
  } else {
    while (i < token.size() && IsDigit(token[i])) ++i;
  }
  if (i < token.size() && token[i] == '.') {
    ++i;
    if (i >= token.size() || !IsDigit(token[i])) return false;
    while (i < token.size() && IsDigit(token[i])) ++i;
  }
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    if (i >= token.size() || !IsDigit(token[i])) return false;
    while (i < token.size() && IsDigit(token[i])) ++i;
  }
  return i == token.size();
}

std::string DescribeBadInteger(std::string_view token) {
  while (!token.empty() && IsBlank(token.back())) token.remove_suffix(1);
  // Just the first 40 bytes are quoted, which keeps the message short, while the tests below look
  // at the whole token.
  const std::string shown(token.substr(0, 40));
  // Meant for a token that could not be read as a 32-bit integer, so one of correct form must be
  // out of range. This test comes before IsJsonNumber because every JSON integer is also a JSON
  // number.
  if (IsJsonInteger(token)) {
    return "the integer " + shown + " is outside the 32-bit range (-2147483648 to 2147483647)";
  }
  if (IsJsonNumber(token)) {
    return "expected an integer, found the number " + shown + " (no fraction or exponent allowed)";
  }
  return "the number " + shown + " is not valid JSON";
}

// Returns the length of the well-formed sequence at i, or 0 if there is none; i must lie inside
// the text. Past the end `byte` gives 0, which is no continuation byte, so a sequence cut off by
// the end also yields 0. E2 82 AC gives 3, E2 82 alone gives 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) -> unsigned {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
  };
  const auto continuation = [&](std::size_t k) { return (byte(k) & 0xC0u) == 0x80u; };
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms of ASCII, and 80 to BF cannot begin a character, so
  // these fall through to the final 0.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned second = byte(1);
    if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
    if (lead == 0xED && second > 0x9F) return 0;  // surrogate halves
    return continuation(1) && continuation(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned second = byte(1);
    if (lead == 0xF0 && second < 0x90) return 0;  // overlong
    if (lead == 0xF4 && second > 0x8F) return 0;  // above U+10FFFF
    return continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

// Runs only after a failure, so it favours clarity over speed.
std::optional<Locus> LocateFault(std::string_view text) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size && IsBlank(text[i])) ++i;
  Locus locus;
  // Copies the locus as the walk has left it, so a fault carries the element and key reached last
  // unless they are cleared first.
  const auto fault = [&](std::size_t offset, std::string problem) {
    locus.offset = offset;
    locus.problem = std::move(problem);
    return std::optional<Locus>(locus);
  };
  if (i == size) return fault(i, "the text is empty; expected a JSON array");
  if (text[i] != '[') return fault(i, "the text is not a JSON array (it must start with '[')");

  std::string open;  // brackets still open, innermost last
  std::size_t elementCount = 0;
  bool elementStarts = true;
  std::string_view lastText;
  open.push_back('[');
  ++i;
  while (i < size) {
    const char c = text[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    // At depth 1 the first non-blank character after '[' or ',' begins an element, numbered from
    // 0. Leaving out ']' keeps an empty array from counting as one element.
    if (open.size() == 1 && elementStarts && c != ']') {
      locus.element = elementCount++;
      locus.elementOffset = i;
      locus.key.clear();
      elementStarts = false;
    }
    switch (c) {
      case '"': {
        // The opening quote's position is kept because a text that never closes is noticed only at
        // the end of the table, far from where it began.
        const std::size_t start = i++;
        while (true) {
          if (i >= size) return fault(start, "a text is opened with '\"' but never closed");
          const unsigned char character = static_cast<unsigned char>(text[i]);
          if (character == '"') break;
          if (character == '\\') {
            // Steps over the escaped character, so that \" does not end the text. This may pass
            // the end, which the size test at the top of the loop catches.
            i += 2;
            continue;
          }
          if (character < 0x20) {
            return fault(i, "a text holds a raw control character; write it as \\n or \\t");
          }
          const std::size_t length = Utf8SequenceLength(text, i);
          if (length == 0) return fault(i, "a text holds bytes that are not valid UTF-8");
          i += length;
        }
        // Keys and values both land here, with escapes left undecoded; a following ':' is what
        // marks the text as a key.
        lastText = text.substr(start + 1, i - start - 1);
        ++i;
        break;
      }
      case ':':
        // Depth 2 is directly inside an element, so keys of nested objects do not replace the
        // element's own: in [{"a": {"b": 1}}] the key stays a.
        if (open.size() == 2) locus.key = std::string(lastText);
        ++i;
        break;
      case ',':
        if (open.size() == 1) elementStarts = true;
        ++i;
        break;
      case '[':
      case '{':
        open.push_back(c);
        ++i;
        break;
      case ']':
      case '}': {
        const char expected = c == ']' ? '[' : '{';
        // `open` is not empty here, since the walk returns as soon as the outer bracket closes.
        if (open.back() != expected) {
          return fault(i, std::string("a closing '") + c + "' does not match the open '" +
                              open.back() + "'");
        }
        open.pop_back();
        ++i;
        if (open.empty()) {
          while (i < size && IsBlank(text[i])) ++i;
          if (i < size) {
            locus.element = TableError::kWholeText;
            locus.key.clear();
            return fault(i, "text follows the closing ']' of the array");
          }
          // Means that this walk met no fault, not that the text is valid JSON: it follows
          // brackets, quotes and bytes but does not check the order of values and commas.
          return std::nullopt;
        }
        break;
      }
      default:
        if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) {
          return fault(i, "an unexpected character stands outside quotes");
        }
        // Numbers and bare words pass through here one character at a time without being checked.
        ++i;
        break;
    }
  }
  // With just the outer bracket open, the end is not pinned to an element. Deeper down, the
  // element and key reached last stay in the report and show where the text breaks off.
  if (open.size() < 2) {
    locus.element = TableError::kWholeText;
    locus.key.clear();
  }
  return fault(size, "the text ends before the array is closed (is it cut short?)");
}

}  // namespace table_faults
