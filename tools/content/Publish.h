#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "InboxStore.h"
#include "content/PuzzleTebakanClass.h"

// Turning accepted submissions into a table the game downloads.

struct ChapterInfo {
  std::string name;  // the chapter's theme ("Tema"), or "Bab N"
};

// The answer as the letter boxes take it: blanks at the ends dropped, runs of blanks made one,
// ASCII letters upper-cased.
std::string NormalizeAnswer(const std::string& answer);
// The blanks at both ends of a text dropped.
std::string Trimmed(const std::string& text);
// The words of a text (runs of letters and digits, upper-cased), for comparing riddles.
std::vector<std::string> TextWords(const std::string& text);

// The riddle a submission becomes, at `chapter` and `stage`.
PuzzleTebakanClass RiddleOf(const Submission& submission, int32_t chapter, int32_t stage);
// Why the game could not play the submission as it stands in `chapter`: one line a fault, in
// the lint's words without the riddle's name; empty when it plays.
std::string SubmissionFaults(const Submission& submission, int32_t chapter,
                             std::size_t chapterCount);

struct Placement {
  int64_t submission{0};
  int32_t chapter{0};
  int32_t stage{0};
};

struct TablePlan {
  std::string text;  // the new quiz table
  std::vector<Placement> placements;
  std::vector<std::string> faults;  // the lint's faults of the new table; empty when it plays
};

// The base table with the accepted submissions added: each goes after the last riddle of its
// chapter with the next stage number, so every riddle already there keeps its chapter and stage.
TablePlan PlanTable(const std::string& baseText, const std::vector<Submission>& accepted,
                    int32_t defaultChapter, std::size_t chapterCount, std::size_t maxBytes);

// Writes bytes beside the target and renames them over it.
bool WriteAtomically(const std::filesystem::path& target, const std::string& bytes,
                     std::string* why);
