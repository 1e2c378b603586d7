/*
 * Checks a quiz or chapter table for faults and prints each with the line of the element it
 * concerns. RunLint reads the file, settles the kind of table, fetches the chapter count a quiz is
 * checked against, and hands the text to LintText. There the strict loader comes first; when it
 * throws, its error becomes a fault and the playability checks and author's warnings are skipped.
 * Those later checks know an element only by its index, which ElementStartLines turns into a line
 * by scanning the raw text. Faults set the exit code, warnings do not.
 */
#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <ostream>

#include "Commands.h"
#include "content/Playability.h"
#include "content/TableReader.h"
#include "platform/Resources.h"

namespace {

constexpr std::string_view kQuizKeys[] = {"Jawaban", "Pertanyaan", "Type Tebakan", "Keterangan",
                                          "Pengirim"};
constexpr std::string_view kChapterKeys[] = {"ID", "Cost", "completeBonus", "TotalBonus", "weight"};

bool IsBlank(char character) {
  return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

const char* TableName(TableKind kind) {
  return kind == TableKind::Quiz ? "quiz table" : "chapter table";
}

// How an author knows the element the strict reader stopped at: by its chapter and stage when
// those can still be read from it, else by its position.
std::string ElementName(std::string_view text, TableKind kind, std::size_t element) {
  const std::string position = "element " + std::to_string(element);
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array() || element >= parsed.size()) return position;
  const nlohmann::json& record = parsed[element];
  if (!record.is_object()) return position;
  // Tests the type before get, so a missing key or a value such as "3" or 3.0 gives nothing
  // instead of an exception or a converted number.
  auto integer = [&](const char* key) -> std::optional<int64_t> {
    auto found = record.find(key);
    if (found == record.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<int64_t>();
  };
  if (kind == TableKind::Quiz) {
    const auto chapter = integer("ChapterId");
    const auto stage = integer("Id");
    if (chapter && stage) {
      return "chapter " + std::to_string(*chapter) + " stage " + std::to_string(*stage) + " (" +
             position + ")";
    }
  } else if (const auto id = integer("ID")) {
    return "chapter ID " + std::to_string(*id) + " (" + position + ")";
  }
  return position;
}

// Builds the message from the place and the reader's problem, for example: chapter 2 stage 5
// (element 14), key "Jawaban": and then the problem. The line is the reader's own, not the start
// of the element as for playability faults.
LintFault StrictFault(std::string_view text, TableKind kind, const TableError& error) {
  std::string message;
  if (error.element == TableError::kWholeText) {
    message = std::string(TableName(kind)) + ": ";
  } else {
    message = ElementName(text, kind, error.element);
    if (!error.key.empty()) message += ", key \"" + error.key + "\"";
    message += ": ";
  }
  return LintFault{error.line, message + error.problem};
}

void AddPlayabilityFaults(std::string_view text, const std::vector<PlayabilityFault>& found,
                          LintReport& report) {
  const std::vector<std::size_t> lines = ElementStartLines(text);
  for (const PlayabilityFault& fault : found) {
    const std::size_t line = fault.index < lines.size() ? lines[fault.index] : 1;
    report.faults.push_back(LintFault{line, fault.message});
  }
}

std::string UpperLetters(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The words of a text: runs of ASCII letters, upper-cased. Anything else (blanks, punctuation,
// hyphens of reduplicated words, letters outside A-Z) separates words.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : UpperLetters(text)) {
    if (c >= 'A' && c <= 'Z') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The answer words the question prints. A word right before "apa" is the riddle's frame
// ("Rumah apa yang ...?" for RUMAH SAKIT), which names the kind of thing asked for and gives
// nothing away; elsewhere the word tells the player part of the answer.
std::vector<std::string> AnswerWordsInQuestion(const PuzzleTebakanClass& riddle) {
  const std::vector<std::string> question = Words(riddle._question);
  std::vector<std::string> found;
  for (const std::string& word : Words(riddle._answer)) {
    // An answer that repeats a word, such as KUPU KUPU, yields it once, so the author gets one
    // warning for it.
    if (std::find(found.begin(), found.end(), word) != found.end()) continue;
    for (std::size_t at = 0; at < question.size(); ++at) {
      if (question[at] != word) continue;
      // Only this occurrence is excused: the search goes on, and the same word later in the
      // question without APA after it still counts. Whole words are compared, so RUMAHNYA does not
      // match RUMAH.
      if (at + 1 < question.size() && question[at + 1] == "APA") continue;
      found.push_back(word);
      break;
    }
  }
  return found;
}

// Compares the files themselves and not their paths, so a relative path or a link to the built-in
// table is recognised too. If either file cannot be examined, the answer is false.
bool IsBuiltInQuiz(const std::filesystem::path& file) {
  std::error_code code;
  const bool same = std::filesystem::equivalent(
      file, platform::Resources::DataDir() / "Database" / "ttsDorimbaData.json", code);
  return !code && same;
}

std::optional<std::size_t> ChapterCount(const LintOptions& options, std::ostream& error) {
  const std::filesystem::path file =
      options.chapters.value_or(platform::Resources::DataDir() / "Database" / "ChapterData.json");
  std::string why;
  const std::optional<std::string> text = ReadWholeFile(file, &why);
  if (!text) {
    error << "dorimba-content: cannot read the chapter table " << file.string() << ": " << why
          << "\n";
    return std::nullopt;
  }
  try {
    return LoadChapterData(*text).size();
  } catch (const TableError& fault) {
    error << "dorimba-content: the chapter table " << file.string()
          << " cannot be read: " << fault.what() << "\n";
    return std::nullopt;
  }
}

}  // namespace

// puzzles must come from this same text, element for element, since the index into it also picks
// the line.
std::vector<LintFault> AuthorWarnings(std::string_view text,
                                      const std::vector<PuzzleTebakanClass>& puzzles,
                                      bool builtIn) {
  std::vector<LintFault> warnings;
  const std::vector<std::size_t> lines = ElementStartLines(text);
  for (std::size_t index = 0; index < puzzles.size(); ++index) {
    const PuzzleTebakanClass& riddle = puzzles[index];
    const std::size_t line = index < lines.size() ? lines[index] : 1;
    const std::string name = "chapter " + std::to_string(riddle._chapterId) + " stage " +
                             std::to_string(riddle._id) + " (element " + std::to_string(index) +
                             "): ";
    for (const std::string& word : AnswerWordsInQuestion(riddle)) {
      warnings.push_back(LintFault{line, name + "the answer word \"" + word +
                                             "\" appears in the question, which gives it away"});
    }
    if (builtIn && riddle._pengirim != "ADMIN") {
      warnings.push_back(
          LintFault{line, name + "the sender is \"" + riddle._pengirim +
                              "\"; the game's own riddles are signed ADMIN (a player is "
                              "named only on a riddle they sent in, in a downloaded table)"});
    }
  }
  return warnings;
}

// why is filled on failure without a null test, so it must point to a string. A folder exists
// without raising an error code, and then the reason is "not a file".
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string* why) {
  std::error_code code;
  if (!std::filesystem::is_regular_file(file, code)) {
    *why = code ? code.message() : "not a file";
    return std::nullopt;
  }
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    *why = "cannot open it";
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (stream.bad()) {
    *why = "read failed";
    return std::nullopt;
  }
  return text;
}

std::vector<std::size_t> ElementStartLines(std::string_view text) {
  std::vector<std::size_t> lines;
  std::size_t line = 1;
  std::size_t position = 0;
  for (; position < text.size() && IsBlank(text[position]); ++position) {
    if (text[position] == '\n') ++line;
  }
  if (position >= text.size() || text[position] != '[') return lines;
  int depth = 1;
  bool inString = false;
  bool awaitingElement = true;
  for (++position; position < text.size() && depth > 0; ++position) {
    const char character = text[position];
    // Counted before the string test, so that the line number stays right even where a raw line
    // break stands inside a string.
    if (character == '\n') ++line;
    if (inString) {
      if (character == '\\') {
        ++position;  // an escaped character never ends the text or starts a line
      } else if (character == '"') {
        inString = false;
      }
      continue;
    }
    if (depth == 1 && !IsBlank(character)) {
      if (character == ',') {
        awaitingElement = true;
        continue;
      }
      // The bracket test keeps [] from counting as one element, and the flag keeps an element such
      // as 12 from being recorded once per digit.
      if (character != ']' && awaitingElement) {
        lines.push_back(line);
        awaitingElement = false;
      }
    }
    if (character == '"') {
      inString = true;
    } else if (character == '{' || character == '[') {
      ++depth;
    } else if (character == '}' || character == ']') {
      --depth;
    }
  }
  return lines;
}

// Quiz is the default: chapter is chosen only when no quiz key and at least one chapter key is
// found. When the text parses, only the first element is looked at: one with ID and Cost means
// chapter, adding Jawaban to it means quiz, and an empty array is a quiz.
TableKind GuessTableKind(std::string_view text) {
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  auto hasAny = [](const auto& has, const auto& keys) {
    return std::any_of(std::begin(keys), std::end(keys), has);
  };
  if (!parsed.is_discarded()) {
    if (parsed.is_array() && !parsed.empty() && parsed[0].is_object()) {
      const nlohmann::json& first = parsed[0];
      auto has = [&](std::string_view key) { return first.contains(std::string(key)); };
      if (!hasAny(has, kQuizKeys) && hasAny(has, kChapterKeys)) return TableKind::Chapter;
    }
    return TableKind::Quiz;
  }
  // Not JSON: the strict reader will say where; guess from the keys the text mentions.
  auto mentions = [&](std::string_view key) {
    // The quotes keep a short key such as ID from matching inside a longer one.
    return text.find("\"" + std::string(key) + "\"") != std::string_view::npos;
  };
  return !hasAny(mentions, kQuizKeys) && hasAny(mentions, kChapterKeys) ? TableKind::Chapter
                                                                        : TableKind::Quiz;
}

LintReport LintText(std::string_view text, TableKind kind, std::size_t chapterCount,
                    std::size_t maxBytes, bool builtIn) {
  LintReport report;
  report.kind = kind;
  // A maxBytes of 0 switches the limit off. Being too long does not end the check, so the other
  // faults are still reported.
  if (maxBytes > 0 && text.size() > maxBytes) {
    report.faults.push_back(LintFault{1, "the text has " + std::to_string(text.size()) +
                                             " bytes; the game accepts at most " +
                                             std::to_string(maxBytes) + " (content.maxBytes)"});
  }
  try {
    if (kind == TableKind::Quiz) {
      const std::vector<PuzzleTebakanClass> puzzles = LoadPuzzleData(text);
      report.records = puzzles.size();
      if (puzzles.empty()) report.faults.push_back(LintFault{1, "the quiz table holds no riddle"});
      AddPlayabilityFaults(text, CheckPuzzlePlayability(puzzles, chapterCount), report);
      report.warnings = AuthorWarnings(text, puzzles, builtIn);
    } else {
      const std::vector<ChapterDataClass> chapters = LoadChapterData(text);
      report.records = chapters.size();
      if (chapters.empty())
        report.faults.push_back(LintFault{1, "the chapter table holds no chapter"});
      AddPlayabilityFaults(text, CheckChapterTable(chapters), report);
    }
  } catch (const TableError& error) {
    report.faults.push_back(StrictFault(text, kind, error));
  }
  const auto byLine = [](const LintFault& a, const LintFault& b) { return a.line < b.line; };
  // Stable, so faults on one line keep the order in which the checks gave them.
  std::stable_sort(report.faults.begin(), report.faults.end(), byLine);
  std::stable_sort(report.warnings.begin(), report.warnings.end(), byLine);
  return report;
}

// Returns kExitUsage when the file or the needed chapter table cannot be read, kExitFaults when
// there is any fault, and kExitClean otherwise, warnings or not.
int RunLint(const LintOptions& options, std::ostream& out, std::ostream& error) {
  std::string why;
  const std::optional<std::string> text = ReadWholeFile(options.file, &why);
  if (!text) {
    error << "dorimba-content: cannot read " << options.file.string() << ": " << why << "\n";
    return kExitUsage;
  }
  const TableKind kind = options.kind.value_or(GuessTableKind(*text));
  std::size_t chapterCount = 0;
  // A chapter table is checked without a chapter count, so it can be linted even when the built-in
  // chapter table cannot be read.
  if (kind == TableKind::Quiz) {
    const std::optional<std::size_t> count = ChapterCount(options, error);
    if (!count) return kExitUsage;
    chapterCount = *count;
  }
  const LintReport report = LintText(*text, kind, chapterCount, options.maxBytes,
                                     kind == TableKind::Quiz && IsBuiltInQuiz(options.file));
  for (const LintFault& fault : report.faults) {
    out << options.file.string() << ":" << fault.line << ": " << fault.message << "\n";
  }
  for (const LintFault& warning : report.warnings) {
    out << options.file.string() << ":" << warning.line << ": warning: " << warning.message << "\n";
  }
  const char* records = kind == TableKind::Quiz ? " riddles" : " chapters";
  // Printed even for a table without faults, for example: quiz.json: quiz table, 12 riddles, 1
  // fault, 2 warnings. The part about warnings is left out when there are none.
  out << options.file.string() << ": " << TableName(kind) << ", " << report.records << records
      << ", "
      << (report.faults.empty() ? std::string("no fault")
                                : std::to_string(report.faults.size()) +
                                      (report.faults.size() == 1 ? " fault" : " faults"))
      << (report.warnings.empty() ? std::string()
                                  : ", " + std::to_string(report.warnings.size()) +
                                        (report.warnings.size() == 1 ? " warning" : " warnings"))
      << "\n";
  return report.faults.empty() ? kExitClean : kExitFaults;
}
