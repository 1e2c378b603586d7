/*
 * Turns accepted submissions into riddles and builds the quiz table that holds them. RiddleOf
 * cleans the texts both for SubmissionFaults, which checks one riddle alone, and for PlanTable,
 * which places riddles in the base table and lints the finished text. PlanTable touches no file
 * and returns its text even when there are faults, so the caller must look at those first.
 * WriteAtomically replaces a file's content in one rename.
 */
#include "Publish.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

#include "Commands.h"
#include "content/Playability.h"
#include "content/TableReader.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The lint names a riddle "chapter C stage S (element E): "; a submission has no such place yet.
std::string WithoutRiddleName(const std::string& message) {
  // Cuts after the first "): ", so "chapter 3 stage 1 (element 0): too long" becomes "too long".
  const std::size_t at = message.find("): ");
  return at == std::string::npos ? message : message.substr(at + 3);
}

}  // namespace

std::string Trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Trimming first leaves no blank at the end, and a space is added only when the last character is
// not one already: "  rumah   sakit " becomes "RUMAH SAKIT".
std::string NormalizeAnswer(const std::string& answer) {
  std::string normal;
  for (const char c : Trimmed(answer)) {
    if (IsBlank(c)) {
      if (!normal.empty() && normal.back() != ' ') normal += ' ';
    } else {
      normal += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
  }
  return normal;
}

std::vector<std::string> TextWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (letter) {
      word += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

PuzzleTebakanClass RiddleOf(const Submission& submission, int32_t chapter, int32_t stage) {
  PuzzleTebakanClass riddle(stage);
  riddle._chapterId = chapter;
  riddle._answer = NormalizeAnswer(submission.jawaban);
  riddle._question = Trimmed(submission.soal);
  riddle._type = submission.type;
  riddle._keterangan = Trimmed(submission.alasan);
  riddle._pengirim = Trimmed(submission.nama);
  return riddle;
}

std::string SubmissionFaults(const Submission& submission, int32_t chapter,
                             std::size_t chapterCount) {
  // The submission has no stage yet, so it is checked at stage 1 as a table of one riddle; nothing
  // is compared with other riddles here.
  const PuzzleTebakanClass riddle = RiddleOf(submission, chapter, 1);
  std::string faults;
  for (const PlayabilityFault& fault : CheckPuzzlePlayability({riddle}, chapterCount)) {
    faults += WithoutRiddleName(fault.message) + "\n";
  }
  // The game hides the sender "ADMIN": a player's riddle under that name would go uncredited
  // and look like the makers' own.
  if (riddle._pengirim == "ADMIN")
    faults += "the sender's name ADMIN is the makers' own; give the player's name\n";
  return faults;
}

TablePlan PlanTable(const std::string& baseText, const std::vector<Submission>& accepted,
                    int32_t defaultChapter, std::size_t chapterCount, std::size_t maxBytes) {
  TablePlan plan;
  // The ordered variant keeps the keys of existing records in their order; plain json would sort
  // them by name.
  nlohmann::ordered_json table = nlohmann::ordered_json::parse(baseText, nullptr, false);
  if (table.is_discarded() || !table.is_array()) {
    plan.faults.push_back("the table to add to is not a JSON array");
    return plan;
  }
  for (const Submission& submission : accepted) {
    // The table is searched afresh for each submission, so two for one chapter whose highest stage
    // is 7 get 8 and 9.
    const int32_t chapter = submission.chapter >= 0 ? submission.chapter : defaultChapter;
    // After the last riddle of the chapter, or before the first riddle of a later chapter.
    std::size_t at = table.size();
    int64_t lastStage = 0;
    bool seen = false;
    for (std::size_t index = 0; index < table.size(); ++index) {
      const auto& record = table[index];
      if (!record.is_object() || !record.contains("ChapterId") ||
          !record["ChapterId"].is_number_integer())
        continue;
      const int64_t recordChapter = record["ChapterId"].get<int64_t>();
      if (recordChapter == chapter) {
        seen = true;
        at = index + 1;
        if (record.contains("Id") && record["Id"].is_number_integer()) {
          // The highest Id counts, not the last one: 1, 3, 2 leads to stage 4. With no riddle in
          // the chapter it stays 0 and the first stage is 1.
          lastStage = std::max(lastStage, record["Id"].get<int64_t>());
        }
      } else if (!seen && recordChapter > chapter && at == table.size()) {
        // Only the first later chapter is taken, and a riddle of the right chapter found
        // afterwards overrides it. With chapters 0, 0, 2, 3, a riddle for chapter 1 goes in at
        // index 2.
        at = index;
      }
    }
    const auto stage = static_cast<int32_t>(lastStage + 1);
    const PuzzleTebakanClass riddle = RiddleOf(submission, chapter, stage);
    nlohmann::ordered_json record;
    record["Id"] = riddle._id;
    record["ChapterId"] = riddle._chapterId;
    record["Jawaban"] = riddle._answer;
    record["Pertanyaan"] = riddle._question;
    record["Type Tebakan"] = riddle._type;
    record["Keterangan"] = riddle._keterangan;
    record["Pengirim"] = riddle._pengirim;
    table.insert(table.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
    plan.placements.push_back(Placement{submission.id, chapter, stage});
  }
  // One riddle a line, like the built-in table: a diff between two versions reads riddle by riddle.
  std::string text = "[\n";
  for (std::size_t index = 0; index < table.size(); ++index) {
    // Indent -1 keeps a record on one line, and the replace handler puts U+FFFD for invalid UTF-8,
    // where the default would throw.
    text +=
        "  " + table[index].dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text += index + 1 < table.size() ? ",\n" : "\n";
  }
  plan.text = text + "]\n";
  const LintReport report = LintText(plan.text, TableKind::Quiz, chapterCount, maxBytes);
  for (const LintFault& fault : report.faults) {
    plan.faults.push_back("line " + std::to_string(fault.line) + ": " + fault.message);
  }
  return plan;
}

bool WriteAtomically(const std::filesystem::path& target, const std::string& bytes,
                     std::string* why) {
  // Beside the target, so that the rename stays within one file system; the process id keeps two
  // processes from sharing a temporary file.
  const std::filesystem::path temporary = target.string() + ".part-" + std::to_string(::getpid());
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    *why = std::strerror(errno);
    return false;
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      *why = std::strerror(errno);
      ::close(descriptor);
      ::unlink(temporary.c_str());
      return false;
    }
    written += static_cast<std::size_t>(count);
  }
  // The bytes are forced to disk before the rename, so the target's name does not come to stand
  // for unwritten data. A failed step stops the rest, and the target keeps its old content.
  if (::fsync(descriptor) != 0 || ::close(descriptor) != 0 ||
      ::rename(temporary.c_str(), target.c_str()) != 0) {
    *why = std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}
