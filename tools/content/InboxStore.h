#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "community/LaporanController.h"

struct sqlite3;

// What the inbox keeps: players' riddles and reports, one SQLite file of its own (never the
// game's store). Every call takes the one lock, so the server's worker threads may share it.

enum class SubmissionStatus { Pending, Accepted, Refused, Published };
const char* StatusName(SubmissionStatus status);

struct Submission {
  int64_t id{0};
  int64_t received{0};  // Unix seconds
  std::string senderHash;
  // As the moderator left them (at first as the player sent them).
  std::string nama, soal, jawaban, alasan;
  int32_t type{10000};  // "Type Tebakan": a random letter unless the moderator names one
  int32_t chapter{-1};  // chapter index to publish into; -1 = the inbox's default chapter
  SubmissionStatus status{SubmissionStatus::Pending};
  std::string refusal;  // the moderator's reason, for a refused one
  std::string lint;     // the playability faults, one a line; empty when it plays
  int32_t publishedChapter{-1}, publishedStage{-1}, publishedVersion{0};
};

// The fixed reasons a player can give: the game's own list, by the code it posts.
using ReportReason = LaporanReason;
const ReportReason* FindReportReason(std::string_view code);

struct Report {
  int64_t id{0};
  int64_t received{0};
  std::string senderHash;
  int32_t chapter{0}, stage{0}, version{0};
  std::string reason;  // a code of kLaporanReasons
  std::string note;
  bool closed{false};
};

class InboxStore {
 public:
  // Opens or creates DIR's database; nullptr with `why` when it cannot.
  static std::unique_ptr<InboxStore> Open(const std::filesystem::path& file, std::string* why);
  ~InboxStore();
  InboxStore(const InboxStore&) = delete;
  InboxStore& operator=(const InboxStore&) = delete;

  // The sender's address as the inbox keeps it: a hash under this database's own random salt,
  // so equal addresses can be counted and nobody can read an address back.
  std::string AddressHash(std::string_view address) const;

  enum class AddResult { Added, Duplicate, Full, Failed };
  // `textKey` names the riddle's text for the refusal of a second copy; `maxPending` bounds the
  // queue.
  AddResult AddSubmission(Submission& submission, const std::string& textKey, int64_t maxPending);
  AddResult AddReport(Report& report, int64_t maxOpen);

  std::vector<Submission> Submissions(std::optional<SubmissionStatus> status);
  std::optional<Submission> FindSubmission(int64_t id);
  // Saves every field of the submission (its id names it). False when there is none.
  bool UpdateSubmission(const Submission& submission);
  std::vector<Report> OpenReports();
  // Closes every open report of one riddle; the number closed.
  int CloseReports(int32_t chapter, int32_t stage, int32_t version);

 private:
  InboxStore() = default;
  bool Execute(const char* sql, std::string* why);

  sqlite3* _db{nullptr};
  std::string _salt;
  mutable std::mutex _mutex;
};

// SHA-256 of the bytes, as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);
// `count` random bytes from the system's generator, as hex digits.
std::string RandomHex(std::size_t count);
// Equal texts, compared in a time that does not depend on where they differ.
bool ConstantTimeEqual(std::string_view a, std::string_view b);
