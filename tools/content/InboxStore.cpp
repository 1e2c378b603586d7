/*
 * Keeps submissions and reports in one SQLite database, reached through the store that Open hands
 * out. Open creates the tables and loads or makes the salt, which AddressHash then mixes into its
 * hashes. The two Add methods apply a cap and turn broken UNIQUE rules into Duplicate; later calls
 * list, find, update or close what was stored. Methods that use the tables after Open hold _mutex
 * for their whole run, since they share one connection. The Add methods report failure in their
 * result, while the others let a failed prepare escape as std::runtime_error.
 */
#include "InboxStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <stdexcept>

namespace {

// IF NOT EXISTS lets this run on every open, but it leaves an existing table as it is, so a column
// added here won't appear in older databases. The UNIQUE rules are what the Add methods rely on to
// detect duplicates.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS submissions ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, received INTEGER NOT NULL, sender_hash TEXT NOT NULL,"
    " text_key TEXT NOT NULL UNIQUE, nama TEXT NOT NULL, soal TEXT NOT NULL, jawaban TEXT NOT NULL,"
    " alasan TEXT NOT NULL, type INTEGER NOT NULL, chapter INTEGER NOT NULL, status TEXT NOT NULL,"
    " refusal TEXT NOT NULL, lint TEXT NOT NULL, published_chapter INTEGER NOT NULL,"
    " published_stage INTEGER NOT NULL, published_version INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS reports ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, received INTEGER NOT NULL, sender_hash TEXT NOT NULL,"
    " chapter INTEGER NOT NULL, stage INTEGER NOT NULL, version INTEGER NOT NULL, reason TEXT NOT NULL,"
    " note TEXT NOT NULL, closed INTEGER NOT NULL,"
    " UNIQUE (sender_hash, chapter, stage, version, reason));";

// One prepared statement, finalised when it goes.
class Statement {
 public:
  // Throws if the SQL doesn't compile. SQLite leaves the handle null in that case, so nothing
  // leaks although the destructor won't run.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(_statement); }
  // A copy would finalise the same handle twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1, while the columns read by Integer and Text count from 0. Returning
  // the statement allows chained calls.
  Statement& Bind(int index, int64_t value) {
    sqlite3_bind_int64(_statement, index, value);
    return *this;
  }
  // The length is passed because a view need not end in a zero byte. SQLITE_TRANSIENT makes SQLite
  // take its own copy, so the text may be a temporary.
  Statement& Bind(int index, std::string_view text) {
    sqlite3_bind_text(_statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return sqlite3_step(_statement); }
  int64_t Integer(int column) const { return sqlite3_column_int64(_statement, column); }
  // The text is fetched before its byte count, so that the count describes the converted text. SQL
  // NULL becomes an empty string.
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
    return text == nullptr
               ? std::string()
               : std::string(text,
                             static_cast<std::size_t>(sqlite3_column_bytes(_statement, column)));
  }

 private:
  sqlite3_stmt* _statement{nullptr};
};

// Reverses StatusName, so a new status must be added to both. An unknown name reads as Pending.
SubmissionStatus StatusFromName(std::string_view name) {
  if (name == "accepted") return SubmissionStatus::Accepted;
  if (name == "refused") return SubmissionStatus::Refused;
  if (name == "published") return SubmissionStatus::Published;
  return SubmissionStatus::Pending;
}

// The order is a contract with ReadSubmission, which reads by position from 0 (id) to 14
// (published_version).
constexpr const char* kSubmissionColumns =
    "id, received, sender_hash, nama, soal, jawaban, alasan, type, chapter, status, refusal, lint,"
    " published_chapter, published_stage, published_version";

// Valid only while the statement stands on a row, that is, after Step returned SQLITE_ROW.
Submission ReadSubmission(const Statement& row) {
  Submission submission;
  submission.id = row.Integer(0);
  submission.received = row.Integer(1);
  submission.senderHash = row.Text(2);
  submission.nama = row.Text(3);
  submission.soal = row.Text(4);
  submission.jawaban = row.Text(5);
  submission.alasan = row.Text(6);
  submission.type = static_cast<int32_t>(row.Integer(7));
  submission.chapter = static_cast<int32_t>(row.Integer(8));
  submission.status = StatusFromName(row.Text(9));
  submission.refusal = row.Text(10);
  submission.lint = row.Text(11);
  submission.publishedChapter = static_cast<int32_t>(row.Integer(12));
  submission.publishedStage = static_cast<int32_t>(row.Integer(13));
  submission.publishedVersion = static_cast<int32_t>(row.Integer(14));
  return submission;
}

}  // namespace

// These names are stored in the database, so changing one would make existing rows read back as
// Pending. AddSubmission also spells 'pending' directly in its SQL.
const char* StatusName(SubmissionStatus status) {
  switch (status) {
    case SubmissionStatus::Accepted:
      return "accepted";
    case SubmissionStatus::Refused:
      return "refused";
    case SubmissionStatus::Published:
      return "published";
    case SubmissionStatus::Pending:
      break;
  }
  return "pending";
}

// The result points into kLaporanReasons, so the caller must not free it; an unknown code gives
// null.
const ReportReason* FindReportReason(std::string_view code) {
  for (const ReportReason& reason : kLaporanReasons) {
    if (reason.code == code) return &reason;
  }
  return nullptr;
}

// Gives 64 lower-case characters for the 32-byte digest, high half of each byte first: 167 splits
// into 10 and 7 and becomes "a7".
std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int index = 0; index < length; ++index) {
    hex += kHex[digest[index] >> 4];
    hex += kHex[digest[index] & 15];
  }
  return hex;
}

// The result has twice as many characters as the bytes asked for. A failing generator throws, so
// predictable bytes are never returned.
std::string RandomHex(std::size_t count) {
  std::string bytes(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("the system's random generator failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const char byte : bytes) {
    // Where char is signed, a byte such as 0xF0 would be negative and index before the start of
    // kHex.
    const auto value = static_cast<unsigned char>(byte);
    hex += kHex[value >> 4];
    hex += kHex[value & 15];
  }
  return hex;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  // Hashes of equal length are compared, so not even the length of the secret shows.
  const std::string left = Sha256Hex(a);
  const std::string right = Sha256Hex(b);
  // Both sides are 64 characters, so left's size fits right too, and CRYPTO_memcmp takes the same
  // time wherever they differ.
  return CRYPTO_memcmp(left.data(), right.data(), left.size()) == 0;
}

// Returns null and fills why on failure, so why must point to a string. Each early return destroys
// the store, which closes the connection.
std::unique_ptr<InboxStore> InboxStore::Open(const std::filesystem::path& file, std::string* why) {
  std::unique_ptr<InboxStore> store(new InboxStore());
  if (sqlite3_open_v2(file.c_str(), &store->_db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    *why = store->_db != nullptr ? sqlite3_errmsg(store->_db) : "cannot open it";
    return nullptr;
  }
  // Waits up to two seconds for another connection's lock before giving up. It is set first so
  // that the statements below benefit too.
  sqlite3_busy_timeout(store->_db, 2000);
  if (!store->Execute("PRAGMA journal_mode=WAL;", why) ||
      !store->Execute("PRAGMA synchronous=NORMAL;", why) || !store->Execute(kSchema, why)) {
    return nullptr;
  }
  // The salt is made once and reused on later opens. A new one would change every address hash,
  // and stored sender hashes would no longer match.
  try {
    Statement read(store->_db, "SELECT value FROM meta WHERE key = 'salt'");
    if (read.Step() == SQLITE_ROW) {
      store->_salt = read.Text(0);
    } else {
      store->_salt = RandomHex(32);
      Statement write(store->_db, "INSERT INTO meta (key, value) VALUES ('salt', ?)");
      write.Bind(1, store->_salt);
      if (write.Step() != SQLITE_DONE) {
        *why = sqlite3_errmsg(store->_db);
        return nullptr;
      }
    }
  } catch (const std::exception& fault) {
    *why = fault.what();
    return nullptr;
  }
  return store;
}

// SQLite refuses to close while statements remain, which holds here because each Statement is
// local to a method.
InboxStore::~InboxStore() { sqlite3_close(_db); }

bool InboxStore::Execute(const char* sql, std::string* why) {
  char* message = nullptr;
  if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    *why = message != nullptr ? message : "SQL failed";
    // The message belongs to SQLite's allocator and is freed only after being copied into why.
    sqlite3_free(message);
    return false;
  }
  return true;
}

// The salt is hex, so the newline clearly marks where the address starts. Keeping 32 of the 64
// characters leaves 128 bits.
std::string InboxStore::AddressHash(std::string_view address) const {
  return Sha256Hex(_salt + '\n' + std::string(address)).substr(0, 32);
}

// Duplicates are checked before the cap, so a repeated text gets Duplicate even when the inbox is
// full, whatever the status of the earlier row. Only pending rows count: with maxPending 100, the
// hundredth is added and the next gets Full. The id is set only on Added.
InboxStore::AddResult InboxStore::AddSubmission(Submission& submission, const std::string& textKey,
                                                int64_t maxPending) {
  std::lock_guard lock(_mutex);
  try {
    Statement duplicate(_db, "SELECT 1 FROM submissions WHERE text_key = ?");
    duplicate.Bind(1, textKey);
    if (duplicate.Step() == SQLITE_ROW) return AddResult::Duplicate;
    Statement count(_db, "SELECT COUNT(*) FROM submissions WHERE status = 'pending'");
    if (count.Step() == SQLITE_ROW && count.Integer(0) >= maxPending) return AddResult::Full;
    Statement insert(
        _db,
        "INSERT INTO submissions (received, sender_hash, text_key, nama, soal, jawaban, alasan, type,"
        " chapter, status, refusal, lint, published_chapter, published_stage, published_version)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending', '', ?, -1, -1, 0)");
    // Indexes count question marks, not columns: lint is the twelfth column but parameter 10,
    // because status and refusal are literals.
    insert.Bind(1, submission.received)
        .Bind(2, submission.senderHash)
        .Bind(3, textKey)
        .Bind(4, submission.nama)
        .Bind(5, submission.soal)
        .Bind(6, submission.jawaban)
        .Bind(7, submission.alasan)
        .Bind(8, submission.type)
        .Bind(9, submission.chapter)
        .Bind(10, submission.lint);
    const int code = insert.Step();
    // The mutex covers only this store, so another connection could insert the same text after the
    // lookup; the UNIQUE rule catches that.
    if (code == SQLITE_CONSTRAINT) return AddResult::Duplicate;
    if (code != SQLITE_DONE) return AddResult::Failed;
    // This value belongs to the connection, so it must be read before the lock is released and
    // another insert replaces it.
    submission.id = sqlite3_last_insert_rowid(_db);
    return AddResult::Added;
  } catch (const std::exception&) {
    return AddResult::Failed;
  }
}

// Duplicates surface only from the insert, so a repeat during a full inbox gets Full. Closed
// reports still occupy their UNIQUE key, so repeating one gives Duplicate, even with a different
// note.
InboxStore::AddResult InboxStore::AddReport(Report& report, int64_t maxOpen) {
  std::lock_guard lock(_mutex);
  try {
    Statement count(_db, "SELECT COUNT(*) FROM reports WHERE closed = 0");
    if (count.Step() == SQLITE_ROW && count.Integer(0) >= maxOpen) return AddResult::Full;
    Statement insert(
        _db,
        "INSERT INTO reports (received, sender_hash, chapter, stage, version, reason, note, closed)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
    insert.Bind(1, report.received)
        .Bind(2, report.senderHash)
        .Bind(3, report.chapter)
        .Bind(4, report.stage)
        .Bind(5, report.version)
        .Bind(6, report.reason)
        .Bind(7, report.note);
    const int code = insert.Step();
    if (code == SQLITE_CONSTRAINT) return AddResult::Duplicate;
    if (code != SQLITE_DONE) return AddResult::Failed;
    report.id = sqlite3_last_insert_rowid(_db);
    return AddResult::Added;
  } catch (const std::exception&) {
    return AddResult::Failed;
  }
}

// Without a status, all submissions are returned, oldest id first.
std::vector<Submission> InboxStore::Submissions(std::optional<SubmissionStatus> status) {
  std::lock_guard lock(_mutex);
  std::vector<Submission> found;
  const std::string sql = std::string("SELECT ") + kSubmissionColumns + " FROM submissions" +
                          (status ? " WHERE status = ?" : "") + " ORDER BY id";
  Statement query(_db, sql.c_str());
  if (status) query.Bind(1, std::string_view(StatusName(*status)));
  while (query.Step() == SQLITE_ROW) found.push_back(ReadSubmission(query));
  return found;
}

std::optional<Submission> InboxStore::FindSubmission(int64_t id) {
  std::lock_guard lock(_mutex);
  const std::string sql =
      std::string("SELECT ") + kSubmissionColumns + " FROM submissions WHERE id = ?";
  Statement query(_db, sql.c_str());
  query.Bind(1, id);
  if (query.Step() != SQLITE_ROW) return std::nullopt;
  return ReadSubmission(query);
}

// Overwrites every editable column from the given object, so start from a freshly read one. The
// text key stays that of the original text even if the wording changes. An unknown id changes no
// row and gives false.
bool InboxStore::UpdateSubmission(const Submission& submission) {
  std::lock_guard lock(_mutex);
  Statement update(
      _db,
      "UPDATE submissions SET nama = ?, soal = ?, jawaban = ?, alasan = ?, type = ?, chapter = ?,"
      " status = ?, refusal = ?, lint = ?, published_chapter = ?, published_stage = ?,"
      " published_version = ? WHERE id = ?");
  update.Bind(1, submission.nama)
      .Bind(2, submission.soal)
      .Bind(3, submission.jawaban)
      .Bind(4, submission.alasan)
      .Bind(5, submission.type)
      .Bind(6, submission.chapter)
      .Bind(7, std::string_view(StatusName(submission.status)))
      .Bind(8, submission.refusal)
      .Bind(9, submission.lint)
      .Bind(10, submission.publishedChapter)
      .Bind(11, submission.publishedStage)
      .Bind(12, submission.publishedVersion)
      .Bind(13, submission.id);
  return update.Step() == SQLITE_DONE && sqlite3_changes(_db) == 1;
}

// The sort places reports about the same chapter, stage and version next to each other, matching
// the group CloseReports closes.
std::vector<Report> InboxStore::OpenReports() {
  std::lock_guard lock(_mutex);
  std::vector<Report> found;
  Statement query(
      _db,
      "SELECT id, received, sender_hash, chapter, stage, version, reason, note, closed FROM reports"
      " WHERE closed = 0 ORDER BY chapter, stage, version, id");
  while (query.Step() == SQLITE_ROW) {
    Report report;
    report.id = query.Integer(0);
    report.received = query.Integer(1);
    report.senderHash = query.Text(2);
    report.chapter = static_cast<int32_t>(query.Integer(3));
    report.stage = static_cast<int32_t>(query.Integer(4));
    report.version = static_cast<int32_t>(query.Integer(5));
    report.reason = query.Text(6);
    report.note = query.Text(7);
    report.closed = query.Integer(8) != 0;
    found.push_back(std::move(report));
  }
  return found;
}

// Returns how many reports this call closed: three open ones give 3, and a second call gives 0. A
// failed update also gives 0.
int InboxStore::CloseReports(int32_t chapter, int32_t stage, int32_t version) {
  std::lock_guard lock(_mutex);
  Statement update(
      _db,
      "UPDATE reports SET closed = 1 WHERE closed = 0 AND chapter = ? AND stage = ? AND version = ?");
  update.Bind(1, chapter).Bind(2, stage).Bind(3, version);
  if (update.Step() != SQLITE_DONE) return 0;
  return sqlite3_changes(_db);
}
