// `dorimba-content inbox`: receives players' riddles and reports, shows them to a moderator, and
// publishes the accepted riddles as a new content bundle.
#include <httplib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "Commands.h"
#include "InboxStore.h"
#include "Publish.h"
#include "community/KirimTebakanController.h"
#include "content/AssetBundleJSONLoader.h"
#include "content/Playability.h"
#include "content/TableReader.h"
#include "content/VersionText.h"
#include "platform/Config.h"
#include "platform/Http.h"
#include "platform/Resources.h"

namespace {

// Left empty, the list of origins is empty too, so a post that carries an Origin header is refused
// with 403. Posts without that header still pass, because AllowOrigin checks only what a browser
// names.
const platform::ConfigSetting kPageOrigins{
    "inbox.pageOrigins", platform::SettingType::Text, "",
    "origins of the game's web page (e.g. https://main.example.org), separated by commas: a browser "
    "hands the inbox's answer to /kirim and /lapor only to these, and a post from any other origin is refused"};
const platform::ConfigSetting kModeratorToken{
    "inbox.moderatorToken", platform::SettingType::Text, "",
    "the moderator's secret for /moderasi (at least 16 characters); the environment variable "
    "DORIMBA_MODERATOR_TOKEN takes its place when set"};
// The minimum of 1 matters to RateLimiter: at a limit of 0 an empty queue would already count as
// full, and the wait is worked out from the front entry of that queue.
const platform::ConfigSetting kPostsPerWindow{
    "inbox.postsPerWindow", "6", "posts one sender's address may make within inbox.rateWindow", 1.0,
    1000000.0};
const platform::ConfigSetting kRateWindow{
    "inbox.rateWindow", "600", "seconds over which inbox.postsPerWindow counts (1 to 86400)", 1.0,
    86400.0};
const platform::ConfigSetting kMaxBodyBytes{
    "inbox.maxBodyBytes", "16384",
    "largest body of a post to the inbox, in bytes (1024 to 1048576)", 1024.0, 1048576.0};
// Kirim and Lapor both pass this number to the store as their cap, so lowering it tightens the
// acceptance of reports as well as of riddles.
const platform::ConfigSetting kMaxPending{
    "inbox.maxPending", "5000",
    "riddles that may wait for a moderator; further ones are refused "
    "until some are decided",
    1.0, 10000000.0};
// Compared as plain text with the address of the connection. While it is empty, X-Forwarded-For,
// X-Forwarded-Proto and X-Forwarded-Host are ignored altogether, so behind a proxy that is not
// named here all players share one rate limit.
const platform::ConfigSetting kTrustedProxy{
    "inbox.trustedProxy", platform::SettingType::Text, "",
    "address of the reverse proxy in front of the inbox (e.g. 127.0.0.1); only a connection from it may "
    "name the sender's address in X-Forwarded-For, and its X-Forwarded-Proto: https makes the moderator's "
    "cookie Secure"};
const platform::ConfigSetting kDefaultChapter{
    "inbox.chapter", "-1",
    "chapter index accepted riddles join unless the moderator picks another; -1 = the chapter whose "
    "\"Tema\" is \"Kiriman Pemain\", else the last chapter",
    -1.0, 100000.0};

constexpr std::size_t kMaxNoteCharacters = 200;
constexpr std::size_t kPendingPerPage = 50;
constexpr std::size_t kMaxRefusalCharacters = 200;
// Twelve hours, 43200 seconds, counted from the login. Use does not extend it. The same number
// sets the expiry in the session table and the Max-Age of the cookie, so both end together.
constexpr int kSessionSeconds = 12 * 3600;
constexpr std::size_t kMaxSessions = 64;
// Only wrong tokens count towards this. After ten within kLoginWindowSeconds, further attempts
// from that sender get 429 until the oldest of them is 600 seconds old.
constexpr int kLoginFailuresPerWindow = 10;
constexpr int kLoginWindowSeconds = 600;
constexpr const char* kSessionCookie = "dorimba_sesi";
constexpr const char* kLoginCookie = "dorimba_masuk";

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// Makes text fit for HTML content and for attribute values in either kind of quote. Stored text
// and chapter names go through here when the page is built. It must be applied exactly once: a
// second pass would turn &amp; into &amp;amp; and show the entity to the reader.
std::string Escape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Well-formed UTF-8 without control characters other than line ends and tabs.
bool IsCleanText(std::string_view text) {
  // Decodes one sequence at a time: the lead byte gives the length and the first bits, and each
  // following byte adds six more. Empty text passes, so a caller that needs content has to check
  // for that itself.
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      if ((lead < 0x20 && lead != '\n' && lead != '\t' && lead != '\r') || lead == 0x7f)
        return false;
      ++at;
      continue;
    }
    std::size_t length = 0;
    uint32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    // Checked before the following bytes are read, so a sequence cut off at the end of the text is
    // refused instead of being read past its end.
    if (at + length > text.size()) return false;
    for (std::size_t next = 1; next < length; ++next) {
      const auto byte = static_cast<unsigned char>(text[at + next]);
      if ((byte & 0xC0) != 0x80) return false;
      code = (code << 6) | (byte & 0x3F);
    }
    // Indexed by sequence length, this refuses code points written longer than needed: C0 80
    // decodes to 0, below the 0x80 that two bytes must reach. The other tests refuse values
    // outside Unicode, such as F4 90 80 80, which gives 0x110000, and the surrogates, such as ED
    // A0 80, which gives 0xD800.
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    at += length;
  }
  return true;
}

std::size_t CharacterCount(std::string_view text) {
  // Counts the bytes that are not UTF-8 continuation bytes, which gives the number of code points.
  // An é stored as C3 A9 counts as 1, not 2. An emoji joined from several code points counts once
  // for each of them. The result means something only for text that is well formed, so callers
  // pair it with IsCleanText.
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The text of a riddle as the refusal of a second copy sees it: its words, case and
// punctuation aside.
std::string TextKey(const std::string& soal, const std::string& jawaban) {
  // The bar keeps question and answer apart: the words "a b" with the answer "c" give "a b | c",
  // while "a" with "b c" gives "a | b c". Without it both would be the same key and the second
  // riddle would be refused as a copy. Changing this format changes which new riddles match keys
  // made earlier.
  std::string key;
  for (const std::string& word : TextWords(soal)) key += word + ' ';
  key += '|';
  for (const std::string& word : TextWords(jawaban)) key += ' ' + word;
  // Letters outside ASCII are kept whole, so a riddle written in them is not one blank key.
  for (const char c : soal + jawaban) {
    if (static_cast<unsigned char>(c) >= 0x80) key += c;
  }
  return key;
}

std::optional<int64_t> ParseInteger(const std::string& text, int64_t minimum, int64_t maximum) {
  // The length limit is what keeps the sum below from overflowing: twelve digits give at most
  // 999999999999, far inside int64_t. It also means that a larger maximum passed by a caller is
  // never reached.
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::size_t at = 0;
  bool negative = false;
  if (text[0] == '-') {
    negative = true;
    at = 1;
  }
  // A lone minus sign ends here. Plus signs, spaces and decimal points are refused in the loop,
  // while leading zeros are accepted, so "007" gives 7.
  if (at >= text.size()) return std::nullopt;
  int64_t value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
    value = value * 10 + (text[at] - '0');
  }
  if (negative) value = -value;
  if (value < minimum || value > maximum) return std::nullopt;
  return value;
}

std::map<std::string, std::string> Cookies(const httplib::Request& request) {
  std::map<std::string, std::string> cookies;
  const std::string header = request.get_header_value("Cookie");
  std::size_t at = 0;
  while (at < header.size()) {
    std::size_t end = header.find(';', at);
    if (end == std::string::npos) end = header.size();
    std::string pair = header.substr(at, end - at);
    // Splits at the first equals sign only, so "a=1; b=2=3" gives a the value "1" and b the value
    // "2=3". A piece without an equals sign is skipped, and when a name comes twice the later
    // value wins.
    const std::size_t equals = pair.find('=');
    if (equals != std::string::npos)
      cookies[Trimmed(pair.substr(0, equals))] = Trimmed(pair.substr(equals + 1));
    at = end + 1;
  }
  return cookies;
}

// Posts the form encoding only: its pairs once each, or nullopt when a name repeats.
std::optional<std::map<std::string, std::string>> FormFields(const httplib::Request& request) {
  std::map<std::string, std::string> fields;
  for (auto& [name, value] : platform::http::ParseForm(request.body)) {
    // A repeated name makes the whole form invalid rather than letting the first or last value
    // win, so the value that one step checks is the value that a later step uses. Callers treat
    // nullopt as a bad request.
    if (!fields.emplace(name, value).second) return std::nullopt;
  }
  return fields;
}

bool IsFormPost(const httplib::Request& request) {
  const std::string type = request.get_header_value("Content-Type");
  // Only the start is compared, so a type followed by "; charset=UTF-8" passes as well. Browsers
  // send this encoding to other origins without a preflight, which is why AdmitPost checks the
  // origin on the post itself and does not rely on Preflight.
  return type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

void Answer(httplib::Response& response, int status, const std::string& text) {
  response.status = status;
  response.set_content(text + "\n", "text/plain; charset=utf-8");
}

// Counts posts per sender within a sliding window.
class RateLimiter {
 public:
  // True (and counted) when the sender may post now; otherwise the seconds until it may.
  bool Allow(const std::string& sender, int64_t limit, int64_t window, int64_t* retryAfter) {
    // Request handlers run on several threads, so the whole of the method, from dropping old times
    // to adding the new one, happens under the lock. Otherwise two posts at once could both see
    // the last free place.
    std::lock_guard lock(_mutex);
    const int64_t now = Now();
    // Entries are otherwise dropped only when their own sender comes back. This sweep clears
    // senders whose window has passed once the map is large, and it costs a walk over the whole
    // map.
    if (_posts.size() > 100000) Prune(now, window);
    auto& times = _posts[sender];
    while (!times.empty() && times.front() <= now - window) times.pop_front();
    // Times are added in order, so the front one is the next to leave the window. With a limit of
    // 6 and a window of 600, a sender whose oldest counted post was at 1000 and who asks at 1200
    // is told 1000 + 600 - 1200 = 400 seconds. Refused posts are not recorded and so do not
    // lengthen the wait.
    if (static_cast<int64_t>(times.size()) >= limit) {
      *retryAfter = std::max<int64_t>(1, times.front() + window - now);
      return false;
    }
    times.push_back(now);
    return true;
  }

  // Whether the sender is at the limit now, without counting this as a post.
  bool AtLimit(const std::string& sender, int64_t limit, int64_t window, int64_t* retryAfter) {
    std::lock_guard lock(_mutex);
    const int64_t now = Now();
    // Looks the sender up with find, not with the index operator, so asking about an unknown
    // sender leaves no empty entry behind.
    const auto found = _posts.find(sender);
    if (found == _posts.end()) return false;
    auto& times = found->second;
    while (!times.empty() && times.front() <= now - window) times.pop_front();
    if (static_cast<int64_t>(times.size()) < limit) return false;
    *retryAfter = std::max<int64_t>(1, times.front() + window - now);
    return true;
  }

 private:
  void Prune(int64_t now, int64_t window) {
    for (auto it = _posts.begin(); it != _posts.end();) {
      while (!it->second.empty() && it->second.front() <= now - window) it->second.pop_front();
      it = it->second.empty() ? _posts.erase(it) : std::next(it);
    }
  }
  std::mutex _mutex;
  std::unordered_map<std::string, std::deque<int64_t>> _posts;
};

struct Session {
  std::string csrf;
  // In seconds since the epoch, like Now(). A session is still valid in the very second named
  // here, because both tests for expiry use a strict less-than.
  int64_t expires{0};
  std::string notice;  // the outcome of the last action, shown once on the next page
};

// Who asked: a script with the token, a browser with a session, or nobody.
struct Moderator {
  bool authorized{false};
  bool bearer{false};
  // Stays empty for a script with the bearer token. ModeratorOfPost does not ask such a request
  // for a form token, and a page built for it carries an empty one.
  std::string csrf;     // the session's form token
  std::string session;  // the key of the session in the table
};

class Inbox {
 public:
  Inbox(std::filesystem::path folder, std::unique_ptr<InboxStore> store, std::string token)
      : _folder(std::move(folder)), _store(std::move(store)), _token(std::move(token)) {
    // Read once at start, so a changed setting takes effect at the next start. The asset name goes
    // into the bundle and into the version number alike, and Publish and TableAt must use the same
    // one for versions to match.
    const LoadingScreenSettings settings = ConfiguredLoadingScreenSettings();
    _assetName = settings.assetName;
    _maxBytes = settings.maxBytes;
    std::stringstream origins(kPageOrigins.Text());
    for (std::string origin; std::getline(origins, origin, ',');) {
      origin = Trimmed(origin);
      if (!origin.empty()) _origins.push_back(origin);
    }
    LoadChapters();
  }

  bool Ready(std::string* why) const {
    // Must be asked before the server is installed, because a constructor cannot report that the
    // table failed to load. The rest relies on at least one chapter: with none, DefaultChapter
    // would return -1 and there would be no chapter for a riddle to join.
    if (_chapters.empty()) {
      *why = "the chapter table cannot be read";
      return false;
    }
    return true;
  }

  void Install(httplib::Server& server) {
    // Applies to the whole server, so the moderator's forms are held to the same size as players'
    // posts.
    server.set_payload_max_length(static_cast<std::size_t>(kMaxBodyBytes.Number()));
    server.set_read_timeout(10, 0);
    server.set_write_timeout(10, 0);
    server.set_keep_alive_timeout(5);
    // A reply goes out in two writes (head, body): without this each waits for the client's
    // delayed acknowledgement, some 40 ms a post.
    server.set_tcp_nodelay(true);
    // The handlers keep a pointer to this object, so it has to outlive the server. RunInbox sees
    // to that by declaring the inbox before the server.
    server.Post("/kirim", [this](const httplib::Request& q, httplib::Response& r) { Kirim(q, r); });
    server.Post("/lapor", [this](const httplib::Request& q, httplib::Response& r) { Lapor(q, r); });
    server.Options("/kirim",
                   [this](const httplib::Request& q, httplib::Response& r) { Preflight(q, r); });
    server.Options("/lapor",
                   [this](const httplib::Request& q, httplib::Response& r) { Preflight(q, r); });
    server.Get("/moderasi",
               [this](const httplib::Request& q, httplib::Response& r) { Page(q, r); });
    server.Get("/moderasi/moderasi.js", [](const httplib::Request&, httplib::Response& r) {
      SecurityHeaders(r);
      r.set_content(kScript, "text/javascript; charset=utf-8");
    });
    server.Post("/moderasi/masuk",
                [this](const httplib::Request& q, httplib::Response& r) { Login(q, r); });
    server.Post("/moderasi/keluar",
                [this](const httplib::Request& q, httplib::Response& r) { Logout(q, r); });
    // One handler serves the three buttons of a riddle's form, and the last part of the path tells
    // Decide which was pressed. Capturing the pointer by value is fine after the loop ends, since
    // it points to a string literal.
    for (const char* action : {"simpan", "terima", "tolak"}) {
      server.Post(std::string("/moderasi/") + action,
                  [this, action](const httplib::Request& q, httplib::Response& r) {
                    Decide(q, r, action);
                  });
    }
    server.Post("/moderasi/terbitkan",
                [this](const httplib::Request& q, httplib::Response& r) { Publish(q, r); });
    server.Post("/moderasi/laporan",
                [this](const httplib::Request& q, httplib::Response& r) { CloseReports(q, r); });
    // The library answers a body over the limit with 413 and an empty text: say why.
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
      // The library also runs this handler for error answers that the methods here have already
      // written. The test for an empty body keeps their more precise text from being replaced.
      if (response.body.empty()) {
        const char* why = response.status == 413   ? "kiriman terlalu besar"
                          : response.status == 404 ? "tidak ada di sini"
                                                   : "permintaan ditolak";
        Answer(response, response.status, why);
      }
    });
  }

 private:
  static constexpr const char* kScript =
      "document.addEventListener('submit', function (event) {\n"
      "  var button = event.submitter;\n"
      "  var ask = button && button.getAttribute('data-tanya');\n"
      "  if (ask && !window.confirm(ask)) event.preventDefault();\n"
      "});\n";

  // The policy allows scripts only from this host and none inline, so the confirmation code is
  // served as its own file and buttons carry their question in data-tanya. Styles stay inline in
  // Head, which the policy permits. A script or image added to the page from anywhere else would
  // not load.
  static void SecurityHeaders(httplib::Response& response) {
    response.set_header(
        "Content-Security-Policy",
        "default-src 'none'; style-src 'unsafe-inline'; script-src 'self'; form-action 'self'; "
        "frame-ancestors 'none'; base-uri 'none'");
    response.set_header("X-Frame-Options", "DENY");
    response.set_header("X-Content-Type-Options", "nosniff");
    // Not no-referrer: a browser then names the origin of the page's own forms "null", and they would
    // be refused as from elsewhere.
    response.set_header("Referrer-Policy", "same-origin");
    response.set_header("Cache-Control", "no-store");
  }

  // The sender's address: the connection's, or, from the trusted proxy, the last address it
  // put in X-Forwarded-For (the ones before it are whatever the client claimed).
  std::string ClientAddress(const httplib::Request& request) const {
    const std::string proxy = kTrustedProxy.Text();
    if (!proxy.empty() && request.remote_addr == proxy && request.has_header("X-Forwarded-For")) {
      const std::string forwarded = request.get_header_value("X-Forwarded-For");
      const std::size_t comma = forwarded.rfind(',');
      const std::string last =
          Trimmed(comma == std::string::npos ? forwarded : forwarded.substr(comma + 1));
      if (!last.empty()) return last;
    }
    return request.remote_addr;
  }
  bool ViaHttps(const httplib::Request& request) const {
    const std::string proxy = kTrustedProxy.Text();
    return !proxy.empty() && request.remote_addr == proxy &&
           request.get_header_value("X-Forwarded-Proto") == "https";
  }

  // A post from a page: allowed only from the game's page; the answer then names that origin.
  bool AllowOrigin(const httplib::Request& request, httplib::Response& response) const {
    if (!request.has_header("Origin")) return true;  // the desktop game, a script
    const std::string origin = request.get_header_value("Origin");
    for (const std::string& allowed : _origins) {
      if (origin == allowed) {
        response.set_header("Access-Control-Allow-Origin", origin);
        // The answer differs by origin, so a cache must not hand the copy made for one page to
        // another.
        response.set_header("Vary", "Origin");
        return true;
      }
    }
    return false;
  }

  void Preflight(const httplib::Request& request, httplib::Response& response) {
    // AllowOrigin lets a request without an Origin header through, but a preflight without one has
    // no page to answer, so it is refused here first. On success AllowOrigin has already set the
    // header that names the origin.
    if (!request.has_header("Origin") || !AllowOrigin(request, response)) {
      Answer(response, 403, "asal halaman tidak diizinkan");
      return;
    }
    response.set_header("Access-Control-Allow-Methods", "POST, OPTIONS");
    response.set_header("Access-Control-Allow-Headers", "Content-Type");
    response.set_header("Access-Control-Max-Age", "86400");
    response.status = 204;
  }

  // The checks every player's post passes before it is read: origin, form encoding, rate.
  bool AdmitPost(const httplib::Request& request, httplib::Response& response,
                 std::string* sender) {
    // The order decides what counts against the limit: a post refused for its origin or encoding
    // uses up nothing, while one that passes here and fails later on its fields has been counted.
    // The hash handed back through sender is also what gets stored with the riddle or report, in
    // place of the address.
    if (!AllowOrigin(request, response)) {
      Answer(response, 403, "asal halaman tidak diizinkan");
      return false;
    }
    if (!IsFormPost(request)) {
      Answer(response, 415, "harus application/x-www-form-urlencoded");
      return false;
    }
    *sender = _store->AddressHash(ClientAddress(request));
    int64_t retryAfter = 0;
    if (!_posts.Allow(*sender, static_cast<int64_t>(kPostsPerWindow.Number()),
                      static_cast<int64_t>(kRateWindow.Number()), &retryAfter)) {
      response.set_header("Retry-After", std::to_string(retryAfter));
      Answer(response, 429, "terlalu sering; coba lagi nanti");
      return false;
    }
    return true;
  }

  void Kirim(const httplib::Request& request, httplib::Response& response) {
    std::string sender;
    if (!AdmitPost(request, response, &sender)) return;
    const auto fields = FormFields(request);
    struct Field {
      std::string_view name;
      std::size_t limit;
      std::string* target;
    };
    Submission submission;
    // Names and limits come from the controller on the game's side, so form and inbox agree on
    // both. The pointers lead into submission, which lets one loop check and store all four
    // fields.
    const Field expected[] = {
        {KirimTebakanController::namaPengirimEntry, KirimTebakanController::kMaxNamaLength,
         &submission.nama},
        {KirimTebakanController::tebakanEntry, KirimTebakanController::kMaxSoalLength,
         &submission.soal},
        {KirimTebakanController::jawabanEntry, KirimTebakanController::kMaxJawabanLength,
         &submission.jawaban},
        {KirimTebakanController::alasanEntry, KirimTebakanController::kMaxAlasanLength,
         &submission.alasan},
    };
    // FormFields has ruled out repeated names, so four fields with all four expected names found
    // below means there is no unknown one. A field may be empty, but it has to be there.
    if (!fields || fields->size() != std::size(expected)) {
      Answer(response, 400, "kiriman harus berisi tepat empat isian tebakan");
      return;
    }
    for (const Field& field : expected) {
      const auto found = fields->find(std::string(field.name));
      if (found == fields->end()) {
        Answer(response, 400, "isian " + std::string(field.name) + " tidak ada");
        return;
      }
      // Checked before the length, because CharacterCount gives a sensible number only for
      // well-formed text.
      if (!IsCleanText(found->second)) {
        Answer(response, 400, "isian " + std::string(field.name) + " bukan teks yang sah");
        return;
      }
      if (CharacterCount(found->second) > field.limit) {
        Answer(response, 413,
               "isian " + std::string(field.name) + " lebih dari " + std::to_string(field.limit) +
                   " huruf");
        return;
      }
      *field.target = found->second;
    }
    submission.received = Now();
    submission.senderHash = sender;
    // -1 means no chapter of its own: ChapterOf turns it into the default chapter whenever it is
    // needed, so a riddle still waiting follows a later change of that setting.
    submission.chapter = -1;
    // Marked at once, so the moderator sees what would keep it from playing; kept all the same.
    submission.lint = SubmissionFaults(submission, DefaultChapter(), _chapters.size());
    // Each result has its own status, so the game can tell a riddle that was sent before (409)
    // from a full queue that is worth another try in an hour (503). Failed leaves the switch and
    // ends in the 500 below.
    switch (_store->AddSubmission(submission, TextKey(submission.soal, submission.jawaban),
                                  static_cast<int64_t>(kMaxPending.Number()))) {
      case InboxStore::AddResult::Added:
        Answer(response, 201,
               submission.lint.empty() ? "Terima kasih! Tebakanmu masuk antrean."
                                       : "Terima kasih! Tebakanmu masuk antrean untuk diperiksa.");
        return;
      case InboxStore::AddResult::Duplicate:
        Answer(response, 409, "tebakan ini sudah pernah dikirim");
        return;
      case InboxStore::AddResult::Full:
        response.set_header("Retry-After", "3600");
        Answer(response, 503, "antrean penuh; coba lagi nanti");
        return;
      case InboxStore::AddResult::Failed:
        break;
    }
    Answer(response, 500, "tebakan tidak tersimpan");
  }

  void Lapor(const httplib::Request& request, httplib::Response& response) {
    std::string sender;
    if (!AdmitPost(request, response, &sender)) return;
    const auto fields = FormFields(request);
    if (!fields) {
      Answer(response, 400, "isian berulang");
      return;
    }
    // Unknown names are refused, but absent ones are not noticed here. They become empty strings
    // through field, which ParseInteger then rejects for the numbers, while an absent note is
    // simply an empty note.
    for (const auto& [name, value] : *fields) {
      if (name != "chapter" && name != "stage" && name != "version" && name != "reason" &&
          name != "note") {
        Answer(response, 400, "isian " + name + " tidak dikenal");
        return;
      }
    }
    auto field = [&](const char* name) {
      const auto found = fields->find(name);
      return found == fields->end() ? std::string() : found->second;
    };
    // Chapters are indexes from 0, stages count from 1. The upper bounds keep the values inside
    // int32_t, which the casts below depend on. Whether the riddle exists is not tested here; the
    // page says so when the table of that version has no such entry.
    const auto chapter = ParseInteger(field("chapter"), 0, 100000);
    const auto stage = ParseInteger(field("stage"), 1, 1000000);
    const auto version = ParseInteger(field("version"), 0, 999999);
    const ReportReason* reason = FindReportReason(field("reason"));
    if (!chapter || !stage || !version || reason == nullptr) {
      Answer(response, 400, "laporan harus berisi bab, tahap, versi dan salah satu alasan");
      return;
    }
    const std::string note = field("note");
    if (!IsCleanText(note) || CharacterCount(note) > kMaxNoteCharacters) {
      Answer(response, 400,
             "catatan paling banyak " + std::to_string(kMaxNoteCharacters) + " huruf");
      return;
    }
    Report report;
    report.received = Now();
    report.senderHash = sender;
    report.chapter = static_cast<int32_t>(*chapter);
    report.stage = static_cast<int32_t>(*stage);
    report.version = static_cast<int32_t>(*version);
    // Stores the short code and not the sentence, so the wording shown to the moderator is looked
    // up when the page is built and can change without touching stored reports.
    report.reason = std::string(reason->code);
    report.note = note;
    switch (_store->AddReport(report, static_cast<int64_t>(kMaxPending.Number()))) {
      case InboxStore::AddResult::Added:
        Answer(response, 201, "Terima kasih, laporanmu terkirim");
        return;
      case InboxStore::AddResult::Duplicate:
        Answer(response, 409, "laporan ini sudah pernah dikirim");
        return;
      case InboxStore::AddResult::Full:
        response.set_header("Retry-After", "3600");
        Answer(response, 503, "antrean penuh; coba lagi nanti");
        return;
      case InboxStore::AddResult::Failed:
        break;
    }
    Answer(response, 500, "laporan tidak tersimpan");
  }

  // ---- the moderator ----

  Moderator Identify(const httplib::Request& request) {
    Moderator moderator;
    const std::string authorization = request.get_header_value("Authorization");
    // A bearer header settles the matter alone: if its token is wrong, a valid session cookie on
    // the same request does not help. Page depends on this to answer such a request with 401.
    if (authorization.rfind("Bearer ", 0) == 0) {
      moderator.authorized = ConstantTimeEqual(authorization.substr(7), _token);
      moderator.bearer = moderator.authorized;
      return moderator;
    }
    const auto cookies = Cookies(request);
    const auto cookie = cookies.find(kSessionCookie);
    if (cookie == cookies.end()) return moderator;
    std::lock_guard lock(_sessionMutex);
    // The table is keyed by the hash of the cookie's value, so the value itself has to be hashed
    // again to find the session. The fields needed later are copied out while the lock is held,
    // because another request may erase the session right after.
    const auto session = _sessions.find(Sha256Hex(cookie->second));
    if (session == _sessions.end() || session->second.expires < Now()) return moderator;
    moderator.authorized = true;
    moderator.csrf = session->second.csrf;
    moderator.session = session->first;
    return moderator;
  }

  // A browser's form must come from this page: its origin (when the browser names one) is this
  // host, and it carries the token of the page it was on.
  // Behind the trusted proxy the host the browser asked for is the one the proxy names.
  bool SameSite(const httplib::Request& request) const {
    if (request.get_header_value("Sec-Fetch-Site") == "cross-site") return false;
    if (!request.has_header("Origin")) return true;
    const std::string origin = request.get_header_value("Origin");
    const std::size_t scheme = origin.find("://");
    if (scheme == std::string::npos) return false;
    const std::string host = origin.substr(scheme + 3);
    const std::string proxy = kTrustedProxy.Text();
    if (!proxy.empty() && request.remote_addr == proxy && request.has_header("X-Forwarded-Host")) {
      return host == request.get_header_value("X-Forwarded-Host");
    }
    return host == request.get_header_value("Host");
  }

  // The moderator of a post, or nullopt after answering it (no token, a cross-site form).
  std::optional<Moderator> ModeratorOfPost(const httplib::Request& request,
                                           httplib::Response& response) {
    SecurityHeaders(response);
    const Moderator moderator = Identify(request);
    if (!moderator.authorized) {
      Answer(response, 401, "perlu masuk sebagai moderator");
      return std::nullopt;
    }
    // Browsers do not add an Authorization header to a form by themselves, so a request that
    // carries the right token was made on purpose and needs neither form token nor origin check.
    if (moderator.bearer) return moderator;
    const auto fields = FormFields(request);
    const auto csrf =
        fields ? fields->find("csrf") : std::map<std::string, std::string>::const_iterator{};
    // The order of the tests matters: fields must be known to hold a value before its end() is
    // asked for, and csrf may be dereferenced only after it differs from end(). A session is
    // needed to know which token to expect, so Identify comes first.
    if (!SameSite(request) || !fields || csrf == fields->end() ||
        !ConstantTimeEqual(csrf->second, moderator.csrf)) {
      Answer(response, 403, "formulir ini tidak datang dari halaman moderasi");
      return std::nullopt;
    }
    return moderator;
  }

  void Done(const Moderator& moderator, httplib::Response& response, const std::string& message,
            int status = 200) {
    // A script gets the text and the status. A browser gets a redirect instead, so the status is
    // lost and the message waits in the session until Page shows it. Because the reply is a 303,
    // reloading the page afterwards does not repeat the action.
    if (moderator.bearer) {
      Answer(response, status, message);
      return;
    }
    {
      std::lock_guard lock(_sessionMutex);
      if (auto session = _sessions.find(moderator.session); session != _sessions.end())
        session->second.notice = message;
    }
    response.status = 303;
    response.set_header("Location", "/moderasi");
  }

  std::string CookieAttributes(const httplib::Request& request) const {
    // The path keeps the cookies off /kirim and /lapor. Secure is added only when the proxy
    // reports https, since a browser may refuse or hold back such a cookie over plain http. Logout
    // must use the same path, or the browser would keep the old cookie next to the new one.
    return std::string("; Path=/moderasi; HttpOnly; SameSite=Strict") +
           (ViaHttps(request) ? "; Secure" : "");
  }

  void Login(const httplib::Request& request, httplib::Response& response) {
    SecurityHeaders(response);
    const auto fields = FormFields(request);
    const auto cookies = Cookies(request);
    const auto loginCookie = cookies.find(kLoginCookie);
    const auto csrf =
        fields ? fields->find("csrf") : std::map<std::string, std::string>::const_iterator{};
    // There is no session yet to hold a token, so the form's value is compared with the cookie
    // that Page set together with the form. A browser that refuses cookies therefore cannot log
    // in. Attempts that fail here are not counted as wrong tokens.
    if (!SameSite(request) || !fields || csrf == fields->end() || loginCookie == cookies.end() ||
        !ConstantTimeEqual(csrf->second, loginCookie->second)) {
      Answer(response, 403, "formulir ini tidak datang dari halaman moderasi");
      return;
    }
    const std::string sender = _store->AddressHash(ClientAddress(request));
    // Checked before the token is: past the limit not even the right token is tried, so
    // guessing gains nothing.
    int64_t retryAfter = 0;
    if (_failedLogins.AtLimit(sender, kLoginFailuresPerWindow, kLoginWindowSeconds, &retryAfter)) {
      response.set_header("Retry-After", std::to_string(retryAfter));
      Answer(response, 429, "terlalu banyak percobaan; coba lagi nanti");
      return;
    }
    const auto token = fields->find("token");
    if (token == fields->end() || !ConstantTimeEqual(token->second, _token)) {
      // Called only for its side effect of recording the failure. The result does not matter,
      // because AtLimit has already decided whether this attempt may be tried.
      _failedLogins.Allow(sender, kLoginFailuresPerWindow, kLoginWindowSeconds, &retryAfter);
      Answer(response, 401, "token salah");
      return;
    }
    const std::string id = RandomHex(32);
    {
      std::lock_guard lock(_sessionMutex);
      const int64_t now = Now();
      // Expired sessions go first, so a live one is dropped only when 64 remain. The map is
      // ordered by hash, so the one dropped then is the first in that order and not the oldest.
      // Its moderator has to log in again.
      for (auto it = _sessions.begin(); it != _sessions.end();) {
        it = it->second.expires < now ? _sessions.erase(it) : std::next(it);
      }
      if (_sessions.size() >= kMaxSessions) _sessions.erase(_sessions.begin());
      // The browser gets id while the table keeps only its hash, so nothing held in memory can be
      // sent back as a cookie. The form token is a separate random value, which the page may print
      // without giving the session away.
      _sessions[Sha256Hex(id)] = Session{RandomHex(32), now + kSessionSeconds, {}};
    }
    response.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + id +
                                          CookieAttributes(request) +
                                          "; Max-Age=" + std::to_string(kSessionSeconds));
    response.status = 303;
    response.set_header("Location", "/moderasi");
  }

  void Logout(const httplib::Request& request, httplib::Response& response) {
    const auto moderator = ModeratorOfPost(request, response);
    if (!moderator) return;
    const auto cookies = Cookies(request);
    // Erasing the entry is what ends the session; the empty cookie with Max-Age=0 only tidies the
    // browser. A script without the cookie erases nothing and still gets the redirect.
    if (const auto cookie = cookies.find(kSessionCookie); cookie != cookies.end()) {
      std::lock_guard lock(_sessionMutex);
      _sessions.erase(Sha256Hex(cookie->second));
    }
    response.set_header("Set-Cookie", std::string(kSessionCookie) + "=" +
                                          CookieAttributes(request) + "; Max-Age=0");
    response.status = 303;
    response.set_header("Location", "/moderasi");
  }

  void Decide(const httplib::Request& request, httplib::Response& response,
              const std::string& action) {
    const auto moderator = ModeratorOfPost(request, response);
    if (!moderator) return;
    const auto fields = FormFields(request);
    if (!fields) {
      Done(*moderator, response, "isian berulang", 400);
      return;
    }
    auto field = [&](const char* name) -> std::optional<std::string> {
      const auto found = fields->find(name);
      if (found == fields->end()) return std::nullopt;
      return found->second;
    };
    // An absent or malformed id takes the same path as an unknown one and ends in 404, since
    // ParseInteger refuses the empty string.
    const auto id = ParseInteger(field("id").value_or(""), 1, INT64_MAX / 2);
    std::optional<Submission> submission = id ? _store->FindSubmission(*id) : std::nullopt;
    if (!submission) {
      Done(*moderator, response, "tebakan tidak ditemukan", 404);
      return;
    }
    // A published riddle is already part of the table that later bundles are built on. Changing
    // its record here would make it differ from what players have, so no action is accepted.
    if (submission->status == SubmissionStatus::Published) {
      Done(*moderator, response, "tebakan ini sudah terbit", 409);
      return;
    }
    // Edits come with every action, so what the moderator sees is what is decided.
    struct Edit {
      const char* name;
      std::size_t limit;
      std::string* target;
    };
    // The pointers lead into the copy loaded from the store, so nothing is kept until
    // UpdateSubmission is called. A refusal in the loop below leaves the stored riddle as it was,
    // even if earlier fields had already been copied.
    const Edit edits[] = {{"nama", KirimTebakanController::kMaxNamaLength, &submission->nama},
                          {"soal", kMaxQuestionCharacters, &submission->soal},
                          {"jawaban", kMaxAnswerCharacters, &submission->jawaban},
                          {"alasan", kMaxExplanationCharacters, &submission->alasan}};
    for (const Edit& edit : edits) {
      // A field that is not sent keeps its stored value. A script can therefore post just an id to
      // accept a riddle, while the page sends all of them.
      if (const auto value = field(edit.name)) {
        if (!IsCleanText(*value) || CharacterCount(*value) > edit.limit) {
          Done(*moderator, response,
               std::string("isian ") + edit.name + " tidak sah atau terlalu panjang", 400);
          return;
        }
        *edit.target = *value;
      }
    }
    if (const auto type = field("type")) {
      const auto value = ParseInteger(*type, 1, 1000000);
      if (!value) {
        Done(*moderator, response, "Type Tebakan harus angka 1 ke atas", 400);
        return;
      }
      submission->type = static_cast<int32_t>(*value);
    }
    if (const auto chapter = field("chapter")) {
      // -1 stands for the default chapter, and the rest must be an index into the table: with 5
      // chapters the range is -1 to 4. Subtracting after the cast to a signed type keeps the
      // arithmetic out of unsigned range.
      const auto value = ParseInteger(*chapter, -1, static_cast<int64_t>(_chapters.size()) - 1);
      if (!value) {
        Done(*moderator, response, "bab tidak dikenal", 400);
        return;
      }
      submission->chapter = static_cast<int32_t>(*value);
    }
    // Has to follow the edits, because text, type and chapter may all have changed. What is stored
    // here is shown by the page as the reason the riddle cannot play yet.
    submission->lint = SubmissionFaults(*submission, ChapterOf(*submission), _chapters.size());
    std::string message = "tersimpan";
    // An accepted riddle edited into one that cannot play waits again instead of stopping the
    // next publish.
    if (action == "simpan" && submission->status == SubmissionStatus::Accepted &&
        !submission->lint.empty()) {
      submission->status = SubmissionStatus::Pending;
      message = "tersimpan; belum bisa dimainkan, jadi menunggu lagi";
    }
    if (action == "terima") {
      if (!submission->lint.empty()) {
        // The edits are saved although the acceptance is turned down, so the moderator finds the
        // text as typed, with the faults beside it, and can go on from there.
        _store->UpdateSubmission(*submission);
        Done(*moderator, response, "belum bisa diterima: " + submission->lint, 422);
        return;
      }
      // The table it would join must still play: a repeated answer in the chapter, say.
      std::vector<Submission> accepted = _store->Submissions(SubmissionStatus::Accepted);
      // A riddle that was accepted before is already in this list with its old text. Without
      // removing it, pressing Terima a second time would plan it twice and report it as clashing
      // with itself.
      std::erase_if(accepted, [&](const Submission& other) { return other.id == submission->id; });
      accepted.push_back(*submission);
      const TablePlan plan =
          PlanTable(BaseTable(), accepted, DefaultChapter(), _chapters.size(), _maxBytes);
      if (!plan.faults.empty()) {
        std::string faults;
        for (const std::string& fault : plan.faults) faults += fault + "\n";
        _store->UpdateSubmission(*submission);
        Done(*moderator, response, "belum bisa diterima: " + faults, 422);
        return;
      }
      submission->status = SubmissionStatus::Accepted;
      // A riddle that was refused earlier can still be accepted; its old reason must not stay on
      // the record.
      submission->refusal.clear();
      message = "diterima: tebakan #" + std::to_string(submission->id);
    } else if (action == "tolak") {
      const std::string reason = Trimmed(field("refusal").value_or(""));
      // A refusal needs a reason. This return comes before the store is written, so edits sent
      // along with a refusal that lacks one are not kept.
      if (reason.empty() || CharacterCount(reason) > kMaxRefusalCharacters ||
          !IsCleanText(reason)) {
        Done(*moderator, response, "tulis alasan penolakan (paling banyak 200 huruf)", 400);
        return;
      }
      submission->status = SubmissionStatus::Refused;
      submission->refusal = reason;
      message = "ditolak: tebakan #" + std::to_string(submission->id);
    }
    if (!_store->UpdateSubmission(*submission)) {
      Done(*moderator, response, "tidak tersimpan", 500);
      return;
    }
    Done(*moderator, response, message);
  }

  void CloseReports(const httplib::Request& request, httplib::Response& response) {
    const auto moderator = ModeratorOfPost(request, response);
    if (!moderator) return;
    const auto fields = FormFields(request);
    if (!fields) {
      Done(*moderator, response, "isian berulang", 400);
      return;
    }
    auto field = [&](const char* name) {
      const auto found = fields->find(name);
      return found == fields->end() ? std::string() : found->second;
    };
    const auto chapter = ParseInteger(field("chapter"), 0, 100000);
    const auto stage = ParseInteger(field("stage"), 1, 1000000);
    const auto version = ParseInteger(field("version"), 0, 999999);
    if (!chapter || !stage || !version) {
      Done(*moderator, response, "laporan tidak ditemukan", 404);
      return;
    }
    // Closes by chapter, stage and version together, the same three values by which the page
    // groups reports. One press therefore covers the whole section, and reports on another version
    // of that stage stay open.
    const int closed =
        _store->CloseReports(static_cast<int32_t>(*chapter), static_cast<int32_t>(*stage),
                             static_cast<int32_t>(*version));
    Done(*moderator, response, std::to_string(closed) + " laporan selesai");
  }

  void Publish(const httplib::Request& request, httplib::Response& response) {
    const auto moderator = ModeratorOfPost(request, response);
    if (!moderator) return;
    // Held from reading the accepted riddles until they are marked as published. A second press
    // that comes meanwhile waits, then finds none left and gets 409, instead of adding the same
    // riddles twice or writing next.json at the same time.
    std::lock_guard publishing(_publishMutex);
    const std::vector<Submission> accepted = _store->Submissions(SubmissionStatus::Accepted);
    if (accepted.empty()) {
      Done(*moderator, response, "belum ada tebakan yang diterima", 409);
      return;
    }
    // Planned again although each riddle was checked when it was accepted: the base table, the
    // accepted set or the default chapter may have changed since. Any fault stops the whole
    // publish before a file is written.
    const TablePlan plan =
        PlanTable(BaseTable(), accepted, DefaultChapter(), _chapters.size(), _maxBytes);
    if (!plan.faults.empty()) {
      std::string faults;
      for (const std::string& fault : plan.faults) faults += fault + "\n";
      Done(*moderator, response, "tidak terbit:\n" + faults, 422);
      return;
    }
    const std::filesystem::path published = _folder / "published";
    std::error_code code;
    std::filesystem::create_directories(published, code);
    std::string why;
    const std::filesystem::path draft = published / "next.json";
    // If the folder could not be created, the write is not tried and why stays empty. The message
    // below therefore picks the text of whichever step failed.
    if (code || !WriteAtomically(draft, plan.text, &why)) {
      Done(*moderator, response, "tidak terbit: " + (code ? code.message() : why), 500);
      return;
    }
    // The same road as an author's: lint, bundle into the served folder, version.txt last.
    BundleOptions bundle;
    bundle.lint.file = draft;
    bundle.lint.kind = TableKind::Quiz;
    bundle.lint.maxBytes = _maxBytes;
    bundle.outputFolder = _folder / "site";
    bundle.assetName = _assetName;
    std::ostringstream out;
    std::ostringstream error;
    // The bundle is made before current.json is replaced. If it fails, the base table and the
    // riddles' status are untouched, and the next attempt starts from the same point.
    if (RunBundle(bundle, out, error) != kExitClean) {
      Done(*moderator, response, "tidak terbit:\n" + out.str() + error.str(), 500);
      return;
    }
    // The text hashed is the asset name, a line end and the table. TableAt builds the same string
    // to recognise the built-in table, so the two must change together.
    const int32_t version = ContentVersionOf(_assetName + '\n' + plan.text);
    // Kept by version, so a report names the riddle the player saw.
    if (!WriteAtomically(published / (std::to_string(version) + ".json"), plan.text, &why) ||
        !WriteAtomically(published / "current.json", plan.text, &why)) {
      Done(*moderator, response, "terbit, tetapi salinannya tidak tersimpan: " + why, 500);
      return;
    }
    // A placement says where the plan put a riddle, and its submission field holds the riddle's
    // id. The inner loop works on copies because the list is const; each copy is completed and
    // written back on its own.
    for (const Placement& placement : plan.placements) {
      for (Submission submission : accepted) {
        if (submission.id != placement.submission) continue;
        submission.status = SubmissionStatus::Published;
        submission.publishedChapter = placement.chapter;
        submission.publishedStage = placement.stage;
        submission.publishedVersion = version;
        _store->UpdateSubmission(submission);
      }
    }
    Done(*moderator, response,
         "terbit: " + std::to_string(plan.placements.size()) + " tebakan baru, versi " +
             std::to_string(version));
  }

  // ---- tables ----

  void LoadChapters() {
    std::string why;
    const auto text =
        ReadWholeFile(platform::Resources::DataDir() / "Database" / "ChapterData.json", &why);
    if (!text) return;
    // With exceptions switched off, broken JSON gives a discarded value that is not an array, so
    // it ends at the next test. Every early return leaves _chapters empty, which Ready then
    // reports.
    const nlohmann::json table = nlohmann::json::parse(*text, nullptr, false);
    if (!table.is_array()) return;
    for (std::size_t index = 0; index < table.size(); ++index) {
      const auto& record = table[index];
      ChapterInfo chapter;
      if (record.is_object() && record.contains("Tema") && record["Tema"].is_string()) {
        chapter.name = record["Tema"].get<std::string>();
      } else {
        // A record without a usable name still takes its place, since the position is the
        // chapter's number throughout. Skipping it would shift every later chapter by one. The
        // third record would be called "Bab 3".
        chapter.name = "Bab " + std::to_string(index + 1);
      }
      _chapters.push_back(std::move(chapter));
    }
  }

  int32_t DefaultChapter() const {
    // Tried in order: the configured index if it exists, then the chapter with the reserved name,
    // then the last one. An index beyond the table is passed over silently, so 9 with 5 chapters
    // and no such name gives 4.
    const auto configured = static_cast<int32_t>(kDefaultChapter.Number());
    if (configured >= 0 && static_cast<std::size_t>(configured) < _chapters.size())
      return configured;
    for (std::size_t index = 0; index < _chapters.size(); ++index) {
      if (_chapters[index].name == "Kiriman Pemain") return static_cast<int32_t>(index);
    }
    return static_cast<int32_t>(_chapters.size()) - 1;
  }
  int32_t ChapterOf(const Submission& submission) const {
    return submission.chapter >= 0 ? submission.chapter : DefaultChapter();
  }

  std::string BuiltInTable() const {
    std::string why;
    // A file that cannot be read becomes an empty JSON array, so planning and the page go on with
    // no riddles instead of stopping.
    return ReadWholeFile(platform::Resources::DataDir() / "Database" / "ttsDorimbaData.json", &why)
        .value_or("[]");
  }
  // The last published table, else the game's own.
  std::string BaseTable() const {
    std::string why;
    // Read from disk at each call, so a page opened after a publish compares against the new table
    // without any reload step.
    if (auto text = ReadWholeFile(_folder / "published" / "current.json", &why)) return *text;
    return BuiltInTable();
  }
  // The table a player played at `version`: a published one, the built-in one, else the latest.
  std::vector<PuzzleTebakanClass> TableAt(int32_t version) const {
    std::string why;
    std::optional<std::string> text =
        ReadWholeFile(_folder / "published" / (std::to_string(version) + ".json"), &why);
    if (!text) {
      const std::string builtIn = BuiltInTable();
      // Versions published here have a file of their own. The game's built-in table has none, so
      // its version is worked out and compared. For any other number the latest table is the
      // nearest thing to show, though the riddle found there may not be the one the player saw.
      text = ContentVersionOf(_assetName + '\n' + builtIn) == version ? builtIn : BaseTable();
    }
    try {
      // A table that does not load gives an empty list, and the page then says that the riddle is
      // not in it. One bad file does not keep the other reports from being shown.
      return LoadPuzzleData(*text);
    } catch (const std::exception&) {
      return {};
    }
  }

  // ---- the page ----

  static std::string Head(const std::string& title) {
    return "<!doctype html><html lang=\"id\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
           Escape(title) +
           "</title><style>"
           "body{font:16px/1.4 sans-serif;margin:0 auto;max-width:46em;padding:.5em}"
           "section{border:1px solid #bbb;border-radius:6px;padding:.5em;margin:.6em 0}"
           "label{display:block;margin:.3em 0}input,textarea,select{width:100%;box-sizing:border-box;font:inherit}"
           "textarea{min-height:4em}button{font:inherit;padding:.4em .8em;margin:.2em .2em .2em 0}"
           ".salah{color:#a00;white-space:pre-wrap}.mirip{color:#850}.catatan{color:#555}"
           ".pesan{background:#eef;padding:.5em;white-space:pre-wrap}"
           "</style><script src=\"/moderasi/moderasi.js\" defer></script></head><body>";
  }

  std::string ChapterName(int32_t chapter) const {
    // Chapters are counted from 0 inside and from 1 for the reader, so index 2 reads as "bab 3".
    // An index outside the table, which a report may carry, is printed as it is and without a
    // name.
    if (chapter < 0 || static_cast<std::size_t>(chapter) >= _chapters.size())
      return "bab " + std::to_string(chapter);
    return "bab " + std::to_string(chapter + 1) + " (" + _chapters[chapter].name + ")";
  }

  std::string Hidden(const Moderator& moderator) const {
    return "<input type=\"hidden\" name=\"csrf\" value=\"" + Escape(moderator.csrf) + "\">";
  }

  // What a submission resembles: riddles of the table with its answer, or most of its words.
  std::vector<std::string> NearDuplicates(const Submission& submission,
                                          const std::vector<PuzzleTebakanClass>& table,
                                          const std::vector<Submission>& others) const {
    std::vector<std::string> found;
    // Answer and words of the submission are worked out once, then compared with every riddle. An
    // empty answer matches nothing, otherwise all riddles without an answer would look alike.
    const std::string answer = NormalizeAnswer(submission.jawaban);
    const std::vector<std::string> words = TextWords(submission.soal);
    auto similar = [&](const std::string& question) {
      const std::vector<std::string> other = TextWords(question);
      if (words.empty() || other.empty()) return false;
      std::size_t shared = 0;
      for (const std::string& word : words)
        shared += std::count(other.begin(), other.end(), word) > 0 ? 1 : 0;
      const std::size_t total = words.size() + other.size() - shared;
      // Shared words must make up at least 60 percent of all words in the two questions, in whole
      // numbers. Two questions of 5 words with 4 in common have 5 + 5 - 4 = 6 in total, and 40 >=
      // 36 counts as similar. With 3 in common it is 30 against 42, which does not.
      return shared * 10 >= total * 6;
    };
    for (const PuzzleTebakanClass& riddle : table) {
      const bool sameAnswer = !answer.empty() && NormalizeAnswer(riddle._answer) == answer;
      if (sameAnswer || similar(riddle._question)) {
        found.push_back(std::string(sameAnswer ? "jawaban sama" : "soal mirip") + " dengan " +
                        ChapterName(riddle._chapterId) + " tahap " + std::to_string(riddle._id) +
                        ": " + riddle._question + " (" + riddle._answer + ")");
      }
      // Five hits are enough for a moderator to judge by, and stopping here keeps the page short.
      // The table comes first, so other submissions are looked at only when it gave fewer than
      // five.
      if (found.size() >= 5) return found;
    }
    for (const Submission& other : others) {
      // The list holds the riddle itself, which would match every time. Refused ones are left out
      // because they will not appear in the game.
      if (other.id == submission.id || other.status == SubmissionStatus::Refused) continue;
      const bool sameAnswer = !answer.empty() && NormalizeAnswer(other.jawaban) == answer;
      if (sameAnswer || similar(other.soal)) {
        found.push_back(std::string(sameAnswer ? "jawaban sama" : "soal mirip") +
                        " dengan kiriman #" + std::to_string(other.id) + ": " + other.soal + " (" +
                        other.jawaban + ")");
      }
      if (found.size() >= 5) break;
    }
    return found;
  }

  std::string SubmissionForm(const Moderator& moderator, const Submission& submission,
                             const std::vector<PuzzleTebakanClass>& table,
                             const std::vector<Submission>& all) const {
    // All three buttons belong to one form and differ only in formaction, so whichever is pressed
    // sends the fields as they stand on the screen. Decide relies on that to judge the edited
    // text. Pressing Enter in a field uses the first button, which only saves.
    std::string html = "<section id=\"kiriman-" + std::to_string(submission.id) +
                       "\"><form method=\"post\" action=\"/moderasi/simpan\">" + Hidden(moderator) +
                       "<input type=\"hidden\" name=\"id\" value=\"" +
                       std::to_string(submission.id) + "\"><h3>Kiriman #" +
                       std::to_string(submission.id) + "</h3><p class=\"catatan\">diterima " +
                       Escape(TimeText(submission.received)) + ", pengirim " +
                       Escape(submission.senderHash.substr(0, 8)) + "</p>";
    // Appends to html directly. Names and labels are literals from the calls below and go in
    // unescaped, while the value may come from a player and is escaped in both forms.
    auto input = [&](const char* name, const char* label, const std::string& value, bool area) {
      html += std::string("<label>") + label + (area ? "<textarea name=\"" : "<input name=\"") +
              name + "\"" +
              (area ? ">" + Escape(value) + "</textarea>" : " value=\"" + Escape(value) + "\">") +
              "</label>";
    };
    input("nama", "Pengirim (nama yang ditampilkan)", submission.nama, false);
    input("soal", "Pertanyaan", submission.soal, true);
    input("jawaban", "Jawaban", submission.jawaban, false);
    input("alasan", "Keterangan", submission.alasan, true);
    input("type", "Type Tebakan", std::to_string(submission.type), false);
    html += "<label>Bab<select name=\"chapter\"><option value=\"-1\"" +
            std::string(submission.chapter < 0 ? " selected" : "") +
            ">bawaan: " + Escape(ChapterName(DefaultChapter())) + "</option>";
    for (std::size_t index = 0; index < _chapters.size(); ++index) {
      html += "<option value=\"" + std::to_string(index) + "\"" +
              (submission.chapter == static_cast<int32_t>(index) ? " selected" : "") + ">" +
              Escape(ChapterName(static_cast<int32_t>(index))) + "</option>";
    }
    html += "</select></label>";
    if (!submission.lint.empty())
      html += "<p class=\"salah\">Belum bisa dimainkan:\n" + Escape(submission.lint) + "</p>";
    for (const std::string& near : NearDuplicates(submission, table, all)) {
      html += "<p class=\"mirip\">" + Escape(near) + "</p>";
    }
    if (submission.status == SubmissionStatus::Accepted) {
      html += "<p>Diterima, menunggu terbit.</p>";
    } else {
      html += "<label>Alasan penolakan<input name=\"refusal\" value=\"\"></label>";
    }
    html +=
        "<button type=\"submit\">Simpan</button>"
        "<button type=\"submit\" formaction=\"/moderasi/terima\">Terima</button>"
        "<button type=\"submit\" formaction=\"/moderasi/tolak\" data-tanya=\"Tolak tebakan ini?\">Tolak</button>"
        "</form></section>";
    return html;
  }

  static std::string TimeText(int64_t seconds) {
    const auto moment = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // gmtime_r fills a local structure, whereas gmtime shares one buffer among all threads, and
    // pages may be built on several at once. The result for 0 is "1970-01-01 00:00 UTC", 20
    // characters, which fits the buffer.
    gmtime_r(&moment, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts);
    return text;
  }

  void Page(const httplib::Request& request, httplib::Response& response) {
    SecurityHeaders(response);
    const Moderator moderator = Identify(request);
    if (!moderator.authorized) {
      // The login form carries a random value that its cookie repeats: a page elsewhere cannot
      // read the cookie, so it cannot post a form that matches it.
      const std::string csrf = RandomHex(16);
      response.set_header("Set-Cookie",
                          std::string(kLoginCookie) + "=" + csrf + CookieAttributes(request));
      // A browser without a session gets the form as an ordinary page. A request that did send an
      // Authorization header was turned down by Identify, and a script should see that in the
      // status.
      response.status = request.has_header("Authorization") ? 401 : 200;
      response.set_content(
          Head("Moderasi Dorimba") +
              "<h1>Moderasi</h1><form method=\"post\" action=\"/moderasi/masuk\">"
              "<input type=\"hidden\" name=\"csrf\" value=\"" +
              csrf +
              "\"><label>Token moderator<input type=\"password\" name=\"token\" "
              "autocomplete=\"current-password\"></label><button type=\"submit\">Masuk</button>"
              "</form></body></html>",
          "text/html; charset=utf-8");
      return;
    }
    std::string notice;
    if (!moderator.bearer) {
      std::lock_guard lock(_sessionMutex);
      // Swapping with an empty string takes the message and clears it in one step under the lock,
      // so it is shown once and a reload no longer has it.
      if (auto session = _sessions.find(moderator.session); session != _sessions.end())
        notice.swap(session->second.notice);
    }
    const std::vector<Submission> all = _store->Submissions(std::nullopt);
    const std::string base = BaseTable();
    std::vector<PuzzleTebakanClass> table;
    // If the table does not load, the page still appears and riddles can be decided. Only the
    // hints on similar riddles in the table are lost.
    try {
      table = LoadPuzzleData(base);
    } catch (const std::exception&) {}
    std::string html = Head("Moderasi Dorimba") + "<h1>Moderasi</h1>";
    if (!notice.empty()) html += "<p class=\"pesan\">" + Escape(notice) + "</p>";
    html += "<form method=\"post\" action=\"/moderasi/keluar\">" + Hidden(moderator) +
            "<button type=\"submit\">Keluar</button></form>";

    // Counted over the whole list first, because the heading shows the full number while at most
    // kPendingPerPage forms follow.
    std::size_t pending = 0;
    std::size_t accepted = 0;
    for (const Submission& submission : all) {
      pending += submission.status == SubmissionStatus::Pending ? 1 : 0;
      accepted += submission.status == SubmissionStatus::Accepted ? 1 : 0;
    }
    html += "<h2>Menunggu (" + std::to_string(pending) + ")</h2>";
    // The oldest first, a page at a time: thousands of forms would not load on a phone.
    std::size_t shown = 0;
    for (const Submission& submission : all) {
      if (submission.status != SubmissionStatus::Pending || shown >= kPendingPerPage) continue;
      html += SubmissionForm(moderator, submission, table, all);
      ++shown;
    }
    if (pending > shown) {
      html += "<p>" + std::to_string(shown) +
              " yang tertua ditampilkan; putuskan dulu, sisanya menyusul.</p>";
    }
    html += "<h2>Diterima, belum terbit (" + std::to_string(accepted) + ")</h2>";
    for (const Submission& submission : all) {
      if (submission.status == SubmissionStatus::Accepted)
        html += SubmissionForm(moderator, submission, table, all);
    }
    html +=
        "<form method=\"post\" action=\"/moderasi/terbitkan\">" + Hidden(moderator) +
        "<button type=\"submit\" data-tanya=\"Terbitkan tebakan yang diterima?\">Terbitkan</button></form>";

    html += "<h2>Laporan pemain</h2>";
    const std::vector<Report> reports = _store->OpenReports();
    // Puts neighbouring reports on the same riddle into one section, so it needs the store to
    // return them sorted by chapter, stage and version. Reports on A, A and B give one section
    // from 0 to 2 and one from 2 to 3. The first report matches itself, so each round moves on by
    // at least one.
    for (std::size_t at = 0; at < reports.size();) {
      const Report& first = reports[at];
      std::size_t end = at;
      while (end < reports.size() && reports[end].chapter == first.chapter &&
             reports[end].stage == first.stage && reports[end].version == first.version) {
        ++end;
      }
      html += "<section><h3>" + Escape(ChapterName(first.chapter)) + " tahap " +
              std::to_string(first.stage) + " (versi " + std::to_string(first.version) +
              "): " + std::to_string(end - at) + " laporan</h3>";
      bool shown = false;
      // Uses the table of the version the player had, not the current one, because a stage may
      // hold other text by now. The table is read again for each section.
      for (const PuzzleTebakanClass& riddle : TableAt(first.version)) {
        if (riddle._chapterId != first.chapter || riddle._id != first.stage) continue;
        html += "<p><b>" + Escape(riddle._question) + "</b><br>Jawaban: " + Escape(riddle._answer) +
                "<br>Keterangan: " + Escape(riddle._keterangan) +
                "<br>Pengirim: " + Escape(riddle._pengirim) + "</p>";
        shown = true;
        break;
      }
      if (!shown) html += "<p class=\"salah\">Tebakan ini tidak ada di tabel versi itu.</p>";
      html += "<ul>";
      for (std::size_t index = at; index < end; ++index) {
        // A code that is no longer known is shown as it was stored, so the report does not lose
        // its reason.
        const ReportReason* reason = FindReportReason(reports[index].reason);
        html += "<li>" +
                Escape(reason != nullptr ? std::string(reason->text) : reports[index].reason) +
                (reports[index].note.empty() ? "" : ": " + Escape(reports[index].note)) +
                " <span class=\"catatan\">" + Escape(TimeText(reports[index].received)) +
                "</span></li>";
      }
      html += "</ul><form method=\"post\" action=\"/moderasi/laporan\">" + Hidden(moderator) +
              "<input type=\"hidden\" name=\"chapter\" value=\"" + std::to_string(first.chapter) +
              "\"><input type=\"hidden\" name=\"stage\" value=\"" + std::to_string(first.stage) +
              "\"><input type=\"hidden\" name=\"version\" value=\"" +
              std::to_string(first.version) +
              "\"><button type=\"submit\">Selesai</button></form></section>";
      at = end;
    }
    if (reports.empty()) html += "<p>Tidak ada laporan.</p>";
    html += "</body></html>";
    response.set_content(html, "text/html; charset=utf-8");
  }

  std::filesystem::path _folder;
  std::unique_ptr<InboxStore> _store;
  std::string _token;
  std::string _assetName;
  std::size_t _maxBytes{0};
  std::vector<std::string> _origins;
  // Filled in the constructor and not changed afterwards, so handlers on different threads read it
  // without a lock. The same holds for the other settings kept here.
  std::vector<ChapterInfo> _chapters;
  // Kept in memory only, like the sessions: a restart forgets the counts and logs moderators out.
  // Posts and failed logins are counted apart, so sending riddles does not use up login attempts.
  RateLimiter _posts;
  RateLimiter _failedLogins;
  // Guards _sessions, including the notice inside each session. It is taken for short lookups only
  // and is not held while the store is used or a page is built.
  std::mutex _sessionMutex;
  std::map<std::string, Session> _sessions;  // by the hash of the cookie's value
  std::mutex _publishMutex;
};

}  // namespace

int RunInbox(const InboxOptions& options, std::ostream& out, std::ostream& error) {
  if (options.port < 0 || options.port > 65535) {
    error << "dorimba-content: port " << options.port << " is outside 0 to 65535\n";
    return kExitUsage;
  }
  const char* fromEnvironment = std::getenv("DORIMBA_MODERATOR_TOKEN");
  // An empty environment variable counts as not set. Otherwise it would hide a valid token in the
  // settings and the start would fail on its length.
  const std::string token = fromEnvironment != nullptr && *fromEnvironment != '\0'
                                ? fromEnvironment
                                : kModeratorToken.Text();
  if (token.size() < 16) {
    error << "dorimba-content: the inbox needs a moderator token of at least 16 characters in "
             "DORIMBA_MODERATOR_TOKEN or the setting inbox.moderatorToken\n";
    return kExitUsage;
  }
  std::error_code code;
  std::filesystem::create_directories(options.folder, code);
  if (code) {
    error << "dorimba-content: cannot create " << options.folder.string() << ": " << code.message()
          << "\n";
    return kExitUsage;
  }
  std::string why;
  std::unique_ptr<InboxStore> store = InboxStore::Open(options.folder / "inbox.sqlite", &why);
  if (!store) {
    error << "dorimba-content: cannot open the inbox database in " << options.folder.string()
          << ": " << why << "\n";
    return kExitUsage;
  }

  // Must come before any thread is started. New threads inherit the mask, so neither signal
  // interrupts the server's threads, and both stay pending until the stopper takes them with
  // sigwait. With the signals left unblocked, Ctrl+C would end the process at once and skip the
  // orderly stop.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  Inbox inbox(options.folder, std::move(store), token);
  if (!inbox.Ready(&why)) {
    error << "dorimba-content: " << why << "\n";
    return kExitUsage;
  }
  httplib::Server server;
  inbox.Install(server);

  int port = options.port;
  // Port 0 lets the system pick a free one, which is then printed below. Either way the server
  // listens on the loopback address only, so players on other machines reach it through a proxy on
  // this one.
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    port = -1;
  }
  if (port <= 0) {
    error << "dorimba-content: cannot listen on 127.0.0.1:" << options.port << "\n";
    return kExitUsage;
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
  // Flushed at once, so a program that started the inbox and reads its output through a pipe
  // learns the port before the server begins to block.
  out << "inbox " << options.folder.string() << " listening at " << base << " (Ctrl+C stops)\n"
      << "  riddles: POST " << base << "kirim   reports: POST " << base << "lapor\n"
      << "  moderation: " << base
      << "moderasi   published bundle: " << (options.folder / "site").string() << "\n"
      << std::flush;

  std::atomic<bool> signalled{false};
  // sigwait runs on an ordinary thread, where locks and other calls are allowed, so server.stop()
  // can be called directly. Inside a signal handler it could not.
  std::thread stopper([&server, &signalled, stopSignals] {
    int received = 0;
    sigwait(&stopSignals, &received);
    signalled = true;
    server.stop();
  });
  // Blocks until stop() is called or the server ends by itself. The lines after it have to tell
  // these two cases apart.
  server.listen_after_bind();
  // Read before the signal below is sent, since that signal makes the stopper set the flag too. If
  // the server ended by itself, the stopper is still waiting in sigwait and join would hang; the
  // SIGTERM aimed at that thread wakes it.
  const bool stoppedBySignal = signalled;
  if (!stoppedBySignal) pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  if (!stoppedBySignal) {
    error << "dorimba-content: the server stopped on its own\n";
    return kExitUsage;
  }
  out << "stopped\n";
  return kExitClean;
}
