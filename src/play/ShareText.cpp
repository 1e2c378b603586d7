/*
 * Builds the texts and links a player sends out, and reads such a link back into a riddle request.
 * The two link builders go through WithQuery and write the same parameter names that
 * ParseRiddleLink looks for, so a change to either side has to be made on both. Parsing splits the
 * raw query first, unescapes each piece after that, and lets Positive judge the numbers. No state
 * is kept between calls.
 */
#include "play/ShareText.h"

#include <cctype>
#include <optional>
#include <vector>

namespace {
// toupper is undefined for negative values, which a plain char may hold, hence the step through
// unsigned char.
std::string Upper(char letter) {
  return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
}

// `parameter` goes in unescaped, so it may hold only characters that are legal in a query.
// "page?x=1#top" with "harian=123" gives "page?harian=123".
std::string WithQuery(std::string_view pageUrl, std::string_view parameter) {
  std::string link(pageUrl);
  // The page's own query or fragment, if a setting carries one, gives way to the riddle's.
  if (const auto cut = link.find_first_of("?#"); cut != std::string::npos) link.resize(cut);
  return link + "?" + std::string(parameter);
}

// Gives -1 for anything but a hex digit; Unescape tests for that before it combines two digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "3%2D17" becomes "3-17": 2 * 16 + 13 = 45, the dash. A "%" without two hex digits after it stays
// as it is.
std::string Unescape(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
        HexDigit(text[i + 2]) >= 0) {
      plain.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      plain.push_back(text[i] == '+' ? ' ' : text[i]);
    }
  }
  return plain;
}

// A whole number from 1 to 999999, digits only.
std::optional<int32_t> Positive(std::string_view text) {
  // Six digits at most keep the sum below far from int32_t's limit. Leading zeros pass, so "007"
  // is 7.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1) return std::nullopt;
  return value;
}
}  // namespace

std::string BoxPattern(std::string_view answer, int32_t givenLetter) {
  std::string pattern;
  int32_t letter = 0;
  bool gap = false;
  for (char c : answer) {
    if (c == ' ') {
      gap = true;
      continue;
    }
    // The separator is written before a letter, never after one, so blanks at either end of the
    // answer add nothing and several in a row count as one gap.
    if (!pattern.empty()) pattern += gap ? "   " : " ";
    gap = false;
    pattern += letter == givenLetter ? Upper(c) : std::string("_");
    ++letter;
  }
  return pattern;
}

std::string StageLink(std::string_view pageUrl, int32_t level, int32_t stage) {
  return WithQuery(pageUrl, "tebakan=" + std::to_string(level) + "-" + std::to_string(stage));
}

std::string DailyLink(std::string_view pageUrl, int32_t number) {
  return WithQuery(pageUrl, "harian=" + std::to_string(number));
}

std::string AskFriendText(std::string_view question, std::string_view pattern,
                          std::string_view link) {
  return "Tebak-tebakan Dorimba, bisa jawab?\n\n" + std::string(question) + "\n\n" +
         std::string(pattern) + "\n\nJawab di sini: " + std::string(link);
}

std::string DailyResultText(int32_t number, bool hinted, int32_t streak, std::string_view link) {
  return "Tebakan Harian Dorimba #" + std::to_string(number) + " terjawab " +
         (hinted ? "dengan bantuan" : "tanpa bantuan") + "!\nBeruntun: " + std::to_string(streak) +
         " hari\n\nCoba juga: " + std::string(link);
}

std::string StageResultText(int32_t level, int32_t stage, bool hinted, std::string_view link) {
  return "Tebakan Dorimba LEVEL " + std::to_string(level) + " no. " + std::to_string(stage) +
         " terjawab " + (hinted ? "dengan bantuan" : "tanpa bantuan") +
         "!\n\nCoba juga: " + std::string(link);
}

RiddleLink ParseRiddleLink(std::string_view link) {
  RiddleLink result;
  std::string_view query = link;
  if (const auto mark = link.find('?'); mark != std::string_view::npos) {
    query = link.substr(mark + 1);
  } else if (link.find("://") != std::string_view::npos) {
    return result;  // an address without a query asks for no riddle
  }
  if (const auto hash = query.find('#'); hash != std::string_view::npos)
    query = query.substr(0, hash);
  int found = 0;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // Moves on before the `continue` below; otherwise an unrelated parameter would keep the loop
    // on the same pair forever.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto equals = pair.find('=');
    const std::string name = Unescape(pair.substr(0, equals));
    if (name != "tebakan" && name != "harian") continue;
    // Counts both names together, but an unreadable first value returns before a second one is
    // seen, so its problem is the one reported.
    if (++found > 1) {
      return RiddleLink{RiddleLink::Kind::Bad, 0, 0, 0, "more than one riddle asked for"};
    }
    // A bare "harian" without "=" gets an empty value, which Positive refuses, so it ends as Bad
    // rather than None.
    const std::string value =
        equals == std::string_view::npos ? std::string() : Unescape(pair.substr(equals + 1));
    if (name == "harian") {
      const auto number = Positive(value);
      if (!number)
        return RiddleLink{RiddleLink::Kind::Bad, 0, 0, 0,
                          "harian='" + value + "' is not a day's number"};
      result = RiddleLink{RiddleLink::Kind::Daily, 0, 0, *number, {}};
    } else {
      // Splits at the first dash: "3-17" gives 3 and 17, while "3-17-2" leaves "17-2" for the
      // stage and is refused.
      const auto dash = value.find('-');
      const auto level = Positive(value.substr(0, dash));
      const auto stage =
          dash == std::string::npos ? std::nullopt : Positive(value.substr(dash + 1));
      if (!level || !stage) {
        return RiddleLink{RiddleLink::Kind::Bad, 0, 0, 0,
                          "tebakan='" + value + "' is not LEVEL-STAGE"};
      }
      result = RiddleLink{RiddleLink::Kind::Stage, *level, *stage, 0, {}};
    }
  }
  return result;
}
