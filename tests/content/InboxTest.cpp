// The community loop through `dorimba-content inbox`: the game's posts arrive, a moderator
// decides on the moderation page, the accepted riddles are published, and the next start of
// the game plays them with their sender.
#include <map>

#include "LoadingHarness.h"
#include "ToolProcess.h"
#include "community/CommunityTestSupport.h"
#include "community/KirimTebakanController.h"
#include "community/LaporanController.h"
#include "community/StructTebakanKiriman.h"
#include "community/View_Laporkan.h"
#include "content/TableReader.h"
#include "content/VersionText.h"
#include "core/GameController.h"
#include "play/UI_GAME.h"
#include "support/LogCapture.h"

namespace loading_test {
namespace {

using tool_test::ToolProcess;

const std::filesystem::path kTool{DORIMBA_TEST_BINARY_DIR "/tools/content/dorimba-content"};
const std::filesystem::path kData{DORIMBA_SOURCE_DIR "/data"};
// StartInbox hands this to the tool in its environment. The tests then send it back either in the
// login form or as a Bearer header.
constexpr const char* kToken = "token-moderator-uji-0123456789";
constexpr const char* kPageOrigin = "http://127.0.0.1:8000";

// Binary mode keeps the bytes as they are on disk, which matters where they go into
// ContentVersionOf. A file that cannot be opened gives an empty string.
std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::stringstream text;
  text << stream.rdbuf();
  return text.str();
}

std::string LowerCase(std::string text) {
  // The cast to unsigned char comes first because std::tolower is undefined for negative values,
  // which a plain char can hold for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The answer the built-in table holds at chapter 0 stage 1, read from the table so the test
// follows the riddles as they are rewritten.
std::string FirstBuiltInAnswer() {
  const std::vector<PuzzleTebakanClass> quiz =
      LoadPuzzleData(FileBytes(kData / "Database" / "ttsDorimbaData.json"));
  for (const PuzzleTebakanClass& riddle : quiz) {
    if (riddle._chapterId == 0 && riddle._id == 1) return riddle._answer;
  }
  // An ASSERT_ macro cannot be used in a function that returns a value, so the failure is recorded
  // here and the caller goes on with an empty answer.
  ADD_FAILURE() << "the built-in table has no chapter 0 stage 1";
  return "";
}

// The body comes from the game's own FormBody, so these posts carry the field names and encoding
// that the game sends.
std::string RiddleForm(const std::string& nama, const std::string& soal, const std::string& jawaban,
                       const std::string& alasan) {
  return KirimTebakanController::FormBody(StructTebakanKiriman(nama, soal, jawaban, alasan));
}

// The value of the first hidden form token on a page.
std::string CsrfOf(const std::string& page) {
  // The match is on the exact text, so the page must write name before value with one space
  // between them. With value="ab12" the result is ab12.
  const std::string marker = "name=\"csrf\" value=\"";
  const std::size_t at = page.find(marker);
  // A page without the field gives an empty token, which the inbox then has to judge like any
  // other wrong one.
  if (at == std::string::npos) return {};
  const std::size_t end = page.find('"', at + marker.size());
  return page.substr(at + marker.size(), end - at - marker.size());
}

// "name=value" of a Set-Cookie header.
std::string CookieOf(const httplib::Result& reply) {
  // The reply is dereferenced unchecked, so callers must first know that the request was answered.
  const std::string header = reply->get_header_value("Set-Cookie");
  // "a=1; Path=/" gives "a=1". Without a semicolon find returns npos and the whole header is kept;
  // a missing header gives an empty string.
  return header.substr(0, header.find(';'));
}

// A moderator's browser: a cookie jar of one session, forms posted with the page's token.
class ModeratorBrowser {
 public:
  explicit ModeratorBrowser(int port)
      : _client("127.0.0.1", port), _origin("http://127.0.0.1:" + std::to_string(port)) {}

  // Opens the login form and posts the token; the status of the post.
  int LogIn(const std::string& token) {
    // The form is fetched first because the login post needs both the token in the page and the
    // cookie that came with it.
    const auto form = _client.Get("/moderasi");
    // No HTTP status is negative, so -1 tells a request without an answer apart from a refusal.
    if (!form) return -1;
    const std::string loginCookie = CookieOf(form);
    const auto reply =
        _client.Post("/moderasi/masuk", {{"Cookie", loginCookie}, {"Origin", _origin}},
                     "csrf=" + CsrfOf(form->body) + "&token=" + platform::http::UrlEscape(token),
                     "application/x-www-form-urlencoded");
    if (!reply) return -1;
    // The session is taken over on the redirect of a successful login alone. After a refusal
    // _session keeps its value, which is empty for a new browser.
    if (reply->status == 303) _session = CookieOf(reply);
    return reply->status;
  }
  std::string Page() {
    const auto reply = _client.Get("/moderasi", {{"Cookie", _session}});
    return reply ? reply->body : std::string();
  }
  // Posts a form of the page (its token added); the reply.
  httplib::Result Submit(const std::string& path,
                         std::vector<std::pair<std::string, std::string>> fields,
                         httplib::Headers extra = {}) {
    // The page is loaded again for each submit, so the token belongs to the current session. This
    // costs one extra GET before the post.
    fields.emplace_back("csrf", CsrfOf(Page()));
    httplib::Headers headers{{"Cookie", _session}, {"Origin", _origin}};
    // Headers is a multimap: extra entries are added beside Cookie and Origin and do not replace
    // them.
    headers.insert(extra.begin(), extra.end());
    return _client.Post(path.c_str(), headers, platform::http::FormUrlEncode(fields),
                        "application/x-www-form-urlencoded");
  }
  const std::string& Session() const { return _session; }
  httplib::Client& Client() { return _client; }

 private:
  httplib::Client _client;
  std::string _origin;
  // The "name=value" pair of the session cookie, empty until LogIn is answered with 303.
  std::string _session;
};

// Adds an inbox folder under the harness's root, and helpers that start the tool and talk to it
// over HTTP. One test thus can run the real inbox and the game's loading screen side by side.
class InboxTest : public LoadingScreenHarness {
 protected:
  void SetUp() override {
    LoadingScreenHarness::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so a tool that was not built
    // shows up as this one message and not as a row of failed requests.
    ASSERT_TRUE(std::filesystem::exists(kTool))
        << "build the dorimba-content target first: " << kTool;
    folder = root / "inbox";
  }

  // Starts the inbox on a free port with these settings over the game's own.
  std::unique_ptr<ToolProcess> StartInbox(const std::string& settings) {
    const auto config = root / "inbox-settings.json";
    // The temporary stream is closed at the end of this statement, so the settings are completely
    // written before the process below reads them.
    std::ofstream(config) << settings;
    // Port 0 lets the system choose a free port, so tests need no fixed one; Base() and Port()
    // tell which it was. The moderator token goes through the environment, not the settings file.
    auto inbox = std::make_unique<ToolProcess>(
        kTool,
        std::vector<std::string>{"inbox", folder.string(), "--port", "0", "--data-dir",
                                 kData.string(), "--config", config.string()},
        std::vector<std::string>{std::string("DORIMBA_MODERATOR_TOKEN=") + kToken});
    // This function returns a value, so it can record the failure but not stop the test. Callers
    // therefore assert on Base() again before they connect.
    EXPECT_FALSE(inbox->Base().empty()) << "the inbox named no address";
    return inbox;
  }

  // A post to the inbox as a client behind the proxy at 127.0.0.1 names it.
  static httplib::Result PostFrom(httplib::Client& client, const std::string& address,
                                  const std::string& path, const std::string& body,
                                  httplib::Headers extra = {},
                                  const std::string& type = "application/x-www-form-urlencoded") {
    // The connection itself still comes from the local machine. The address in this header counts
    // as the sender only when the inbox was started with inbox.trustedProxy set to the local
    // address. The headers are taken by value, so the caller's own stay unchanged.
    extra.emplace("X-Forwarded-For", address);
    return client.Post(path.c_str(), extra, body, type.c_str());
  }

  // The moderation page as a script with the token sees it.
  static std::string ScriptPage(httplib::Client& client) {
    const auto reply =
        client.Get("/moderasi", {{"Authorization", std::string("Bearer ") + kToken}});
    // A failed request and a status other than 200 both give an empty string, so a search for
    // expected text then fails. A search for absent text would pass, and needs a positive check
    // beside it.
    return reply && reply->status == 200 ? reply->body : std::string();
  }

  // Where the inbox keeps its data; publishing writes into the "site" folder below it.
  std::filesystem::path folder;
};

TEST_F(InboxTest, TheGamesFormAndReportReachTheInboxAndAnAcceptedRiddlePlaysAtTheNextStart) {
  // The limit is raised to 50 because the posts of this test share one address.
  auto inbox = StartInbox("{\"inbox.postsPerWindow\": 50}");
  ASSERT_FALSE(inbox->Base().empty());

  // The game's own send routine, unchanged, posting to the inbox.
  {
    test_support::LogCapture log;
    community_test::PollingEngine game;
    // Settings are given as JSON text, so a string value carries its own quotes. Base() ends in a
    // slash, which is why the path is appended without one.
    SetSetting("community.formUri", "\"" + inbox->Base() + "kirim\"");
    std::vector<bool> outcomes;
    for (const auto& riddle :
         {StructTebakanKiriman("Budi", "Apa yang makin diisi makin ringan?", "balon",
                               "Karena diisi udara."),
          StructTebakanKiriman("Sari", "Apa yang punya kaki tapi tak bisa jalan?", "meja",
                               "Kakinya empat.")}) {
      // The answer and the end of the stream arrive in separate callbacks. Waiting for the end
      // keeps the captured locals alive for as long as the callbacks may use them.
      bool done = false;
      KirimTebakanController::TrySendTebakan(riddle).Subscribe(
          [&](const bool& sent) { outcomes.push_back(sent); }, [&] { done = true; });
      // The send moves on only while frames run, so the engine is stepped until done is set, and
      // the test ends here if that does not happen.
      ASSERT_TRUE(community_test::RunFramesUntil(*game.runner, [&] { return done; }));
    }
    EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));
  }

  httplib::Client client("127.0.0.1", inbox->Port());
  // A report of a built-in riddle, as the game names it: chapter, stage and table version.
  const std::string builtIn = FileBytes(kData / "Database" / "ttsDorimbaData.json");
  // The version covers the asset name, a newline and the table's bytes, so the table must be read
  // unaltered. The report names this version so that the inbox can find the riddle it is about.
  const int32_t builtInVersion = ContentVersionOf(std::string(kAssetName) + "\n" + builtIn);
  // In a form body '+' stands for a space, so the note LIPAN+juga is looked for on the page as
  // "LIPAN juga".
  const auto report = client.Post("/lapor",
                                  "chapter=0&stage=1&version=" + std::to_string(builtInVersion) +
                                      "&reason=jawaban-lain&note=LIPAN+juga",
                                  "application/x-www-form-urlencoded");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->status, 201);
  EXPECT_EQ(report->body, "Terima kasih, laporanmu terkirim\n");

  ModeratorBrowser browser(inbox->Port());
  ASSERT_EQ(browser.LogIn(kToken), 303);
  const std::string page = browser.Page();
  EXPECT_NE(page.find("Apa yang makin diisi makin ringan?"), std::string::npos);
  // The report sits beside the riddle it names.
  const std::size_t reportAt = page.find("Ada jawaban lain yang benar: LIPAN juga");
  ASSERT_NE(reportAt, std::string::npos) << page;
  // rfind searches backwards from the report, so the riddle's answer has to stand before the
  // report text on the page.
  EXPECT_NE(page.rfind(FirstBuiltInAnswer(), reportAt), std::string::npos);

  // Edit while accepting the first (the sender's display name and a typo), refuse the second.
  auto accepted =
      browser.Submit("/moderasi/terima", {{"id", "1"},
                                          {"nama", "Budi S."},
                                          {"soal", "Apa yang makin diisi makin ringan?"},
                                          {"jawaban", "balon udara"},
                                          {"alasan", "Karena diisi udara panas."},
                                          {"type", "10000"},
                                          {"chapter", "-1"}});
  // Ids follow the order of arrival: 1 is the first riddle sent by the game above and 2 is the
  // second.
  ASSERT_TRUE(accepted);
  // A browser's form is answered with a redirect. The same action sent with a Bearer header gets
  // 200, as the test of the unplayable riddle shows.
  EXPECT_EQ(accepted->status, 303);
  auto refused =
      browser.Submit("/moderasi/tolak", {{"id", "2"}, {"refusal", "sudah ada di bab 3"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 303);
  // The outcome is read from the page loaded after the redirect, since the reply to the post
  // itself is just the 303.
  EXPECT_NE(browser.Page().find("ditolak: tebakan #2"), std::string::npos);
  auto published = browser.Submit("/moderasi/terbitkan", {});
  ASSERT_TRUE(published);
  EXPECT_EQ(published->status, 303);
  // Two riddles were sent but one was refused, so one is new.
  EXPECT_NE(browser.Page().find("terbit: 1 tebakan baru"), std::string::npos);
  ASSERT_TRUE(std::filesystem::exists(folder / "site" / "quiz.zip"));
  ASSERT_TRUE(std::filesystem::exists(folder / "site" / "version.txt"));

  // The players' road: the published folder on a static server, the game started against it.
  ToolProcess served(kTool, {"serve", (folder / "site").string(), "--port", "0"});
  ASSERT_FALSE(served.Base().empty());
  // The addresses have to be set before the loading screen runs, since that is where the game
  // fetches the version text and the archive.
  SetSetting("content.android.manifestUrl", "\"" + served.Base() + "version.txt\"");
  SetSetting("content.android.assetUrl", "\"" + served.Base() + "quiz.zip\"");
  // 16777216 is 16 * 1024 * 1024, or 16 MiB. It is a JSON number, so it has no inner quotes.
  SetSetting("content.maxBytes", "16777216");
  ASSERT_TRUE(RunLoadingScreen().reachedGame);
  const auto& table = PlayableTable();
  const std::vector<PuzzleTebakanClass> original = LoadPuzzleData(builtIn);
  // Exactly one more row than the built-in table: the accepted riddle is in and the refused one is
  // not.
  ASSERT_EQ(table.size(), original.size() + 1);

  // Every riddle a returning player knows keeps its chapter and stage.
  std::map<std::pair<int32_t, int32_t>, std::string> keys;
  // A later row with the same chapter and stage overwrites the earlier answer. If the new riddle
  // took an old key further down the table, the comparison below would show it.
  for (const auto& riddle : table) keys[{riddle._chapterId, riddle._id}] = riddle._answer;
  for (const auto& riddle : original) {
    // operator[] gives an empty string for a key that is gone, so a lost riddle fails here as well
    // as a moved one.
    EXPECT_EQ(keys[std::make_pair(riddle._chapterId, riddle._id)], riddle._answer);
  }

  // The new one is the next stage of the last chapter, credited to its sender.
  const int32_t lastChapter = original.back()._chapterId;
  // The highest stage number counts, not the number of rows. With stages 1, 2 and 5 the new riddle
  // would be expected at 6.
  int32_t lastStage = 0;
  for (const auto& riddle : original) {
    if (riddle._chapterId == lastChapter) lastStage = std::max(lastStage, riddle._id);
  }
  // The table's size stands for "not found", and the assertion after the loop stops the test
  // before it is used as an index.
  std::size_t index = table.size();
  for (std::size_t at = 0; at < table.size(); ++at) {
    // The moderator typed "balon udara", but the loaded table holds it in capitals.
    if (table[at]._answer == "BALON UDARA") index = at;
  }
  ASSERT_LT(index, table.size());
  // The accepting form sent chapter -1, and the riddle is expected at the end of the last chapter.
  EXPECT_EQ(table[index]._chapterId, lastChapter);
  EXPECT_EQ(table[index]._id, lastStage + 1);
  // Name and explanation must be the moderator's edited ones, not those the game sent.
  EXPECT_EQ(table[index]._pengirim, "Budi S.");
  EXPECT_EQ(table[index]._keterangan, "Karena diisi udara panas.");

  // Played from its stage button, the puzzle screen names the sender.
  ASSERT_NE(UI_GAME::Instance, nullptr);
  // The selection is the riddle's index in the playable table, not its stage number, and it must
  // be set before StartStage reads it.
  GameController::_puzzleSelectId = static_cast<int32_t>(index);
  UI_GAME::Instance->StartStage();
  ASSERT_NE(UI_GAME::Instance->_tPengirim, nullptr);
  EXPECT_NE(UI_GAME::Instance->_tPengirim->Text().find("Budi S."), std::string::npos);

  // A report from the flag of that solved riddle reaches the inbox, which shows the riddle the
  // player saw beside it.
  SetSetting("community.reportUri", "\"" + inbox->Base() + "lapor\"");
  auto* holder = platform::Engine::Current()->FindById("Laporkan");
  ASSERT_NE(holder, nullptr);
  auto* flag = holder->GetComponent<View_Laporkan>();
  flag->OpenReasons();
  // The reasons must be open before one is chosen, so a flag that did not open ends the test here.
  ASSERT_TRUE(flag->IsOpen());
  // Reason 1 is the one that the moderation page is expected to show as "Salah ketik".
  flag->Report(1);
  // The report is sent while frames run; the page is read once nothing is pending, or the report
  // might not be there yet.
  ASSERT_TRUE(RunFramesUntil([] { return LaporanController::PendingCount() == 0; }));
  const std::string reports = ScriptPage(client);
  // The text after the number closes it off: stage 1 cannot match "tahap 12 (versi ". The searches
  // below start from this heading, so earlier reports on the page do not count.
  const std::size_t heading = reports.find(" tahap " + std::to_string(lastStage + 1) + " (versi ");
  ASSERT_NE(heading, std::string::npos) << reports;
  const std::size_t typo = reports.find("Salah ketik", heading);
  ASSERT_NE(typo, std::string::npos);
  const std::size_t shown = reports.find("Jawaban: BALON UDARA", heading);
  // npos is the largest size_t value, so this comparison also fails when the answer is not found
  // at all.
  EXPECT_LT(shown, typo) << "the reported riddle is not shown beside the report";

  // Published once: the next publish has nothing new, and the refused one never appears.
  auto again =
      client.Post("/moderasi/terbitkan", {{"Authorization", std::string("Bearer ") + kToken}}, "",
                  "application/x-www-form-urlencoded");
  ASSERT_TRUE(again);
  // Nothing accepted is left to publish, so the inbox answers with a conflict and not with an
  // empty publication.
  EXPECT_EQ(again->status, 409);
  // Answers are in capitals in the loaded table, so the refused "meja" is looked for as MEJA.
  for (const auto& riddle : table) EXPECT_NE(riddle._answer, "MEJA");
  EXPECT_EQ(inbox->Stop(), 0);
}

TEST_F(InboxTest, HostilePostsAreRefusedWithAClearStatusAndNothingStored) {
  // The trusted proxy setting is what makes the addresses given to PostFrom count. The low limits,
  // 3 posts per window and 4096 bytes per body, let a few small requests reach them.
  auto inbox = StartInbox(
      std::string("{\"inbox.trustedProxy\": \"127.0.0.1\", \"inbox.postsPerWindow\": 3,") +
      "\"inbox.maxBodyBytes\": 4096, \"inbox.pageOrigins\": \"" + kPageOrigin + "\"}");
  ASSERT_FALSE(inbox->Base().empty());
  httplib::Client client("127.0.0.1", inbox->Port());
  const std::string good =
      RiddleForm("Rina", "Apa yang selalu naik tapi tak pernah turun?", "umur", "Bertambah.");

  // One request that must be refused, with the status expected for it; the name is printed when a
  // check fails.
  struct Case {
    const char* name;
    std::string path;
    std::string body;
    std::string type;
    httplib::Headers headers;
    int status;
  };
  // One character past the game's own limit, so a check that is off by one lets it through.
  const std::string over = std::string(KirimTebakanController::kMaxSoalLength + 1, 'a');
  // The statuses separate the causes: 413 for something too long, 415 for a body that is not a
  // form, 403 for a foreign origin, and 400 for wrong fields, values or characters. In the broken
  // UTF-8 case, byte C3 opens a two-byte character whose second byte never comes.
  const std::vector<Case> cases = {
      {"huge body",
       "/kirim",
       good + "&x=" + std::string(8000, 'x'),
       "application/x-www-form-urlencoded",
       {},
       413},
      {"question over the game's cap",
       "/kirim",
       RiddleForm("Rina", over, "umur", "x"),
       "application/x-www-form-urlencoded",
       {},
       413},
      {"a fifth field",
       "/kirim",
       good + "&entry.1=x",
       "application/x-www-form-urlencoded",
       {},
       400},
      {"a field missing",
       "/kirim",
       "entry.2005620554=a&entry.1045781291=b&entry.1065046570=c",
       "application/x-www-form-urlencoded",
       {},
       400},
      {"a field twice",
       "/kirim",
       good + "&entry.2005620554=lagi",
       "application/x-www-form-urlencoded",
       {},
       400},
      {"not a form", "/kirim", "{\"soal\":\"x\"}", "application/json", {}, 415},
      {"broken UTF-8",
       "/kirim",
       RiddleForm("R\xC3", "soal?", "umur", "x"),
       "application/x-www-form-urlencoded",
       {},
       400},
      {"a control character",
       "/kirim",
       RiddleForm("Rina", "soal\x01?", "umur", "x"),
       "application/x-www-form-urlencoded",
       {},
       400},
      {"another site's page",
       "/kirim",
       good,
       "application/x-www-form-urlencoded",
       {{"Origin", "http://jahat.example"}},
       403},
      {"report of an unknown reason",
       "/lapor",
       "chapter=0&stage=1&version=0&reason=bosan",
       "application/x-www-form-urlencoded",
       {},
       400},
      {"report of stage 0",
       "/lapor",
       "chapter=0&stage=0&version=0&reason=salah-ketik",
       "application/x-www-form-urlencoded",
       {},
       400},
      {"report with a long note",
       "/lapor",
       "chapter=0&stage=1&version=0&reason=salah-ketik&note=" + std::string(201, 'n'),
       "application/x-www-form-urlencoded",
       {},
       400},
      {"report with a stray field",
       "/lapor",
       "chapter=0&stage=1&version=0&reason=salah-ketik&admin=1",
       "application/x-www-form-urlencoded",
       {},
       400},
  };
  int address = 1;
  for (const Case& testCase : cases) {
    // Each from its own address, so the rate limit stays out of these.
    const auto reply = PostFrom(client, "198.51.100." + std::to_string(address++), testCase.path,
                                testCase.body, testCase.headers, testCase.type);
    ASSERT_TRUE(reply) << testCase.name;
    EXPECT_EQ(reply->status, testCase.status) << testCase.name << ": " << reply->body;
    // A refusal has to carry some text, so that the sender learns more than a number.
    EXPECT_FALSE(reply->body.empty()) << testCase.name << " says nothing";
  }
  // The statuses alone do not prove that nothing was kept, so the page is read before the first
  // acceptable post is made.
  std::string page = ScriptPage(client);
  EXPECT_NE(page.find("Menunggu (0)"), std::string::npos) << "a refused post was stored";
  EXPECT_NE(page.find("Tidak ada laporan."), std::string::npos) << "a refused report was stored";

  // A script in the text is kept as text and shown escaped, never run on the moderator's page.
  const std::string script = RiddleForm("<script>alert(1)</script>", "Apa <b>itu</b>?\" onload=\"x",
                                        "umur", "<img src=x>");
  // The origin here is the one allowed in the settings, so the post is stored and the reply must
  // name that origin for the browser.
  const auto scripted =
      PostFrom(client, "203.0.113.7", "/kirim", script, {{"Origin", kPageOrigin}});
  ASSERT_TRUE(scripted);
  EXPECT_EQ(scripted->status, 201);
  EXPECT_EQ(scripted->get_header_value("Access-Control-Allow-Origin"), kPageOrigin);
  page = ScriptPage(client);
  // These absences would also hold for an empty page. The escaped text checked last proves that
  // the riddle really is on it.
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  EXPECT_EQ(page.find("<img src=x>"), std::string::npos);
  EXPECT_EQ(page.find("\" onload=\"x"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);

  // Replayed, even with other case and punctuation: refused as a copy.
  for (const std::string& copy :
       {script, RiddleForm("Lain", "apa <B>ITU</B>? onload x", "UMUR", "lain")}) {
    // The second copy has another sender, other capitals and less punctuation, yet the same words
    // in question and answer. Two posts from this address stay below the limit of 3, so 409 is not
    // mixed up with 429.
    const auto replay = PostFrom(client, "203.0.113.8", "/kirim", copy);
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->status, 409) << replay->body;
  }
  const std::string reportBody = "chapter=0&stage=2&version=0&reason=salah-ketik";
  // The first report is taken in and the same one again from the same address is a conflict.
  ASSERT_EQ(PostFrom(client, "203.0.113.9", "/lapor", reportBody)->status, 201);
  EXPECT_EQ(PostFrom(client, "203.0.113.9", "/lapor", reportBody)->status, 409);

  // A flood from one address stops at the limit and says when to come back; another address
  // still gets in.
  std::vector<int> statuses;
  // The number in the question makes each riddle different, so none of the five is refused as a
  // copy.
  for (int post = 0; post < 5; ++post) {
    const auto reply = PostFrom(
        client, "192.0.2.1", "/kirim",
        RiddleForm("Banjir", "Soal banjir nomor " + std::to_string(post) + "?", "air", "x"));
    ASSERT_TRUE(reply);
    statuses.push_back(reply->status);
    if (reply->status == 429) {
      EXPECT_FALSE(reply->get_header_value("Retry-After").empty());
    }
  }
  // With a limit of 3, posts 0, 1 and 2 are stored while 3 and 4 are turned away.
  EXPECT_EQ(statuses, (std::vector<int>{201, 201, 201, 429, 429}));
  EXPECT_EQ(PostFrom(client, "192.0.2.2", "/kirim",
                     RiddleForm("Lain", "Soal dari rumah lain?", "air", "x"))
                ->status,
            201);
  // The proxy's header names the sender only for the proxy: a client's own claim in front of
  // it changes nothing.
  EXPECT_EQ(PostFrom(client, "10.9.9.9, 192.0.2.1", "/kirim",
                     RiddleForm("B", "Soal menyamar?", "air", "x"))
                ->status,
            429);

  // Addresses are kept only as salted hashes.
  EXPECT_EQ(inbox->Stop(), 0);
  // The inbox has been stopped by now, so its files no longer change while they are read and
  // joined.
  std::string stored;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    stored += FileBytes(entry.path());
  // Without this, the searches for the addresses would pass on an empty folder.
  ASSERT_FALSE(stored.empty());
  for (const char* address : {"203.0.113.7", "192.0.2.1", "198.51.100.1"}) {
    EXPECT_EQ(stored.find(address), std::string::npos) << address << " is stored as it is";
  }
  // A stored question is found as plain text, which shows that the search above looked at the
  // right data and could have found an address.
  EXPECT_NE(stored.find("Soal dari rumah lain?"), std::string::npos);
}

TEST_F(InboxTest, ThePagesPostsCarryCorsForItsOriginOnly) {
  // The two allowed origins are separated by a comma and a space. The preflights use the second
  // and the post uses the first, so both entries are tried.
  auto inbox = StartInbox(std::string("{\"inbox.pageOrigins\": \"https://main.example.org, ") +
                          kPageOrigin + "\"}");
  ASSERT_FALSE(inbox->Base().empty());
  httplib::Client client("127.0.0.1", inbox->Port());
  for (const char* path : {"/kirim", "/lapor"}) {
    // A browser sends this OPTIONS request before certain cross-origin posts and goes on only if
    // the reply allows its origin.
    const auto preflight =
        client.Options(path, {{"Origin", kPageOrigin}, {"Access-Control-Request-Method", "POST"}});
    ASSERT_TRUE(preflight) << path;
    EXPECT_EQ(preflight->status, 204) << path;
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), kPageOrigin) << path;
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"),
              std::string::npos);
    const auto stranger = client.Options(path, {{"Origin", "https://lain.example"}});
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->status, 403);
    // Besides the status, the header must be missing, as it is the header that a browser goes by.
    EXPECT_FALSE(stranger->has_header("Access-Control-Allow-Origin"));
  }
  const auto post =
      client.Post("/kirim", {{"Origin", "https://main.example.org"}},
                  RiddleForm("Ani", "Apa yang bisa dipegang tapi tak bisa dilihat?", "janji", "x"),
                  "application/x-www-form-urlencoded");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 201);
  // The header can name one origin, so the reply must repeat the one that asked and not the whole
  // list.
  EXPECT_EQ(post->get_header_value("Access-Control-Allow-Origin"), "https://main.example.org");
  EXPECT_EQ(inbox->Stop(), 0);
}

TEST_F(InboxTest, TheModerationPageRefusesAMissingOrWrongTokenAndCrossSiteForms) {
  // Through the trusted proxy a guesser below has an address of its own.
  auto inbox = StartInbox("{\"inbox.trustedProxy\": \"127.0.0.1\"}");
  ASSERT_FALSE(inbox->Base().empty());
  httplib::Client client("127.0.0.1", inbox->Port());
  // This is riddle 1, and its words "Rahasia apa" are the sign for the rest of the test that a
  // page shows what it should hide.
  ASSERT_EQ(
      client
          .Post("/kirim", RiddleForm("Tono", "Rahasia apa yang disimpan di sini?", "peti", "x"),
                "application/x-www-form-urlencoded")
          ->status,
      201);

  // Nobody, or a wrong token, sees no riddle and decides nothing.
  const auto anonymous = client.Get("/moderasi");
  ASSERT_TRUE(anonymous);
  EXPECT_EQ(anonymous->body.find("Rahasia apa"), std::string::npos);
  // The visitor gets the login form in place of the riddles.
  EXPECT_NE(anonymous->body.find("name=\"token\""), std::string::npos);
  // The tries are a wrong token, the right one with a letter too many, an empty one, and the right
  // one under another scheme. Both the scheme and the full token therefore have to match.
  for (const std::string& authorization :
       {std::string("Bearer salah"), std::string("Bearer ") + kToken + "x", std::string("Bearer "),
        std::string("Basic ") + kToken}) {
    const auto page = client.Get("/moderasi", {{"Authorization", authorization}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body.find("Rahasia apa"), std::string::npos) << authorization;
    // Hiding the page is not enough: the action must be refused too when it is posted directly.
    const auto accept = client.Post("/moderasi/terima", {{"Authorization", authorization}}, "id=1",
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(accept);
    EXPECT_EQ(accept->status, 401) << authorization;
  }
  ModeratorBrowser wrong(inbox->Port());
  EXPECT_EQ(wrong.LogIn("token-yang-salah-sekali"), 401);
  // LogIn keeps a cookie on 303 alone, so a refused login leaves no session behind.
  EXPECT_TRUE(wrong.Session().empty());
  // Guessing stops at ten wrong tokens from one address: then even the right one is not tried.
  {
    httplib::Client guesser("127.0.0.1", inbox->Port());
    const auto form = guesser.Get("/moderasi");
    ASSERT_TRUE(form);
    // The guesser has an address of its own in the header. The block it runs into therefore does
    // not hit the browser that logs in further down without this header.
    const httplib::Headers headers{{"Cookie", CookieOf(form)}, {"X-Forwarded-For", "203.0.113.50"}};
    std::vector<int> statuses;
    for (int attempt = 0; attempt < 10; ++attempt) {
      statuses.push_back(
          guesser
              .Post("/moderasi/masuk", headers,
                    "csrf=" + CsrfOf(form->body) + "&token=tebakan" + std::to_string(attempt),
                    "application/x-www-form-urlencoded")
              ->status);
    }
    // All ten wrong tokens are judged and refused as wrong; the block shows from the eleventh try
    // on.
    EXPECT_EQ(statuses, std::vector<int>(10, 401));
    const auto right =
        guesser.Post("/moderasi/masuk", headers, "csrf=" + CsrfOf(form->body) + "&token=" + kToken,
                     "application/x-www-form-urlencoded");
    ASSERT_TRUE(right);
    // Form, cookie and token are right this time, so 429 shows that the limit is applied before
    // the token can open a session.
    EXPECT_EQ(right->status, 429);
    EXPECT_FALSE(right->get_header_value("Retry-After").empty());
  }

  // A login form not from this page (no cookie of the form's value) is refused even with the token.
  const auto forged = client.Post("/moderasi/masuk", "csrf=abc&token=" + std::string(kToken),
                                  "application/x-www-form-urlencoded");
  ASSERT_TRUE(forged);
  EXPECT_EQ(forged->status, 403);
  // A refused form must not hand out a cookie either.
  EXPECT_TRUE(forged->get_header_value("Set-Cookie").empty());

  // With a session, a form from elsewhere is refused: no token, a wrong token, another origin,
  // a browser that says cross-site.
  ModeratorBrowser browser(inbox->Port());
  // The login still works after the guesser was blocked, because the limit is kept for each
  // address.
  ASSERT_EQ(browser.LogIn(kToken), 303);
  ASSERT_NE(browser.Page().find("Rahasia apa"), std::string::npos);
  struct Forgery {
    const char* name;
    std::string body;
    httplib::Headers headers;
  };
  // The last two forgeries carry this valid token, so their refusal has to come from the origin or
  // the fetch header.
  const std::string csrf = CsrfOf(browser.Page());
  ASSERT_FALSE(csrf.empty());
  // Each entry has the valid session cookie, as a browser would attach it, and differs in what
  // gives the foreign form away.
  const std::vector<Forgery> forgeries = {
      {"no token", "id=1&refusal=x", {{"Cookie", browser.Session()}}},
      {"a wrong token",
       "id=1&refusal=x&csrf=" + std::string(csrf.size(), '0'),
       {{"Cookie", browser.Session()}}},
      {"another origin",
       "id=1&refusal=x&csrf=" + csrf,
       {{"Cookie", browser.Session()}, {"Origin", "http://jahat.example"}}},
      {"cross-site fetch",
       "id=1&refusal=x&csrf=" + csrf,
       {{"Cookie", browser.Session()}, {"Sec-Fetch-Site", "cross-site"}}},
  };
  for (const Forgery& forgery : forgeries) {
    // The plain client sends the listed headers and nothing of the moderator's. Submit would add
    // its own token and origin and hide what is being tested.
    const auto reply = client.Post("/moderasi/tolak", forgery.headers, forgery.body,
                                   "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply) << forgery.name;
    EXPECT_EQ(reply->status, 403) << forgery.name;
  }
  // The riddle still waits, so the forged forms were refused before they had an effect.
  EXPECT_NE(ScriptPage(client).find("Menunggu (1)"), std::string::npos) << "a forged form decided";
  // The page's own form goes through.
  const auto refused =
      browser.Submit("/moderasi/tolak", {{"id", "1"}, {"refusal", "bukan tebakan"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 303);
  // The same decision from the page itself takes the count from 1 to 0, which shows that the 403s
  // above were not about the riddle or the fields.
  EXPECT_NE(ScriptPage(client).find("Menunggu (0)"), std::string::npos);
  // Every page keeps frames and outside scripts out.
  const auto headers = client.Get("/moderasi");
  // With this directive browsers do not show the page inside a frame, so another site cannot lay
  // its own content over the buttons.
  EXPECT_NE(headers->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
            std::string::npos);
  // SameSite=Strict makes browsers leave the cookie out of requests that start on another site.
  EXPECT_NE(headers->get_header_value("Set-Cookie").find("SameSite=Strict"), std::string::npos);
  EXPECT_EQ(inbox->Stop(), 0);
}

TEST_F(InboxTest, BehindTheTrustedProxyTheModeratorsFormsFollowTheHostTheBrowserAskedFor) {
  auto inbox = StartInbox("{\"inbox.trustedProxy\": \"127.0.0.1\"}");
  ASSERT_FALSE(inbox->Base().empty());
  httplib::Client client("127.0.0.1", inbox->Port());
  // The test speaks plain HTTP to the local port, while these headers describe the https address
  // the browser used. The inbox may believe them because the connection comes from its trusted
  // proxy.
  const httplib::Headers proxied{{"X-Forwarded-Host", "kotak.example"},
                                 {"X-Forwarded-Proto", "https"},
                                 {"X-Forwarded-For", "198.51.100.20"}};
  const auto form = client.Get("/moderasi", proxied);
  ASSERT_TRUE(form);
  // The forwarded scheme is https, so the cookie must be marked Secure even though this connection
  // is not encrypted.
  EXPECT_NE(form->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
  httplib::Headers login = proxied;
  login.emplace("Cookie", CookieOf(form));
  // The origin is the forwarded scheme and host put together, not the address that the inbox
  // itself listens on.
  login.emplace("Origin", "https://kotak.example");
  const std::string body = "csrf=" + CsrfOf(form->body) + "&token=" + kToken;
  const auto entered =
      client.Post("/moderasi/masuk", login, body, "application/x-www-form-urlencoded");
  ASSERT_TRUE(entered);
  EXPECT_EQ(entered->status, 303);
  EXPECT_NE(entered->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
  // The proxy's host is no licence for another origin.
  login.erase("Origin");
  // The old Origin had to be erased first: in a multimap, emplace alone would leave both values in
  // the request.
  login.emplace("Origin", "https://jahat.example");
  const auto forged =
      client.Post("/moderasi/masuk", login, body, "application/x-www-form-urlencoded");
  ASSERT_TRUE(forged);
  // Cookie, form token and moderator token are those of the accepted login, and the origin alone
  // differs.
  EXPECT_EQ(forged->status, 403);
  EXPECT_EQ(inbox->Stop(), 0);
}

TEST_F(InboxTest, AnUnplayableRiddleIsKeptMarkedAndCannotBeAcceptedUntilMended) {
  auto inbox = StartInbox("{}");
  ASSERT_FALSE(inbox->Base().empty());
  httplib::Client client("127.0.0.1", inbox->Port());
  const auto post = client.Post(
      "/kirim", RiddleForm("Dodi", "Apa yang dipakai untuk mengetik?", "papan-ketik", "x"),
      "application/x-www-form-urlencoded");
  ASSERT_TRUE(post);
  // The hyphen makes the answer unplayable, but the sender is not turned away; the riddle is
  // stored for the moderator to mend.
  EXPECT_EQ(post->status, 201);
  // The page shows the reason with its apostrophes escaped, so the search text has &#39; where the
  // message has a quote mark.
  EXPECT_NE(ScriptPage(client).find("Belum bisa dimainkan:\nthe answer holds &#39;-&#39;"),
            std::string::npos)
      << ScriptPage(client);

  // With the Bearer header the posts below need neither a session cookie nor a form token.
  const httplib::Headers script{{"Authorization", std::string("Bearer ") + kToken}};
  // A script's form with a field twice is refused, not guessed at.
  for (const char* path : {"/moderasi/terima", "/moderasi/laporan"}) {
    const auto twice = client.Post(path, script, "id=1&id=2&chapter=0&chapter=1",
                                   "application/x-www-form-urlencoded");
    ASSERT_TRUE(twice) << path << ": the inbox did not answer";
    // Two ids or two chapters leave open which is meant, so the answer is 400 whichever action was
    // asked for.
    EXPECT_EQ(twice->status, 400) << path;
  }
  const auto refused =
      client.Post("/moderasi/terima", script, "id=1", "application/x-www-form-urlencoded");
  ASSERT_TRUE(refused);
  // No answer is sent along, so the stored one with its hyphen is judged and the reply has to name
  // that character.
  EXPECT_EQ(refused->status, 422);
  EXPECT_NE(refused->body.find("'-'"), std::string::npos);
  // An answer already in the chapter would break the table: not accepted either.
  const auto repeated = client.Post(
      "/moderasi/terima", script,
      "id=1&chapter=0&jawaban=" + platform::http::UrlEscape(LowerCase(FirstBuiltInAnswer())),
      "application/x-www-form-urlencoded");
  ASSERT_TRUE(repeated);
  // The built-in answer was sent in lower case and is still recognised as a repeat, so the
  // comparison does not depend on case.
  EXPECT_EQ(repeated->status, 422);
  EXPECT_NE(repeated->body.find("is also the answer"), std::string::npos) << repeated->body;
  // The '+' is a space in form encoding: the answer becomes "papan ketik", which can be played,
  // and the same riddle is now accepted into chapter 0.
  const auto mended = client.Post("/moderasi/terima", script, "id=1&chapter=0&jawaban=papan+ketik",
                                  "application/x-www-form-urlencoded");
  ASSERT_TRUE(mended);
  EXPECT_EQ(mended->status, 200) << mended->body;
  EXPECT_NE(ScriptPage(client).find("Diterima, belum terbit (1)"), std::string::npos);
  // Edited back into one that cannot play, it waits again rather than stop the next publish.
  const auto broken = client.Post("/moderasi/simpan", script, "id=1&jawaban=papan%21ketik",
                                  "application/x-www-form-urlencoded");
  ASSERT_TRUE(broken);
  // %21 is an exclamation mark, so the saved answer is unplayable again, and the reply must say
  // that the riddle is back among the waiting ones.
  EXPECT_NE(broken->body.find("menunggu lagi"), std::string::npos) << broken->body;
  // The count of accepted riddles falls from 1 to 0, so the next publish does not meet the broken
  // one.
  EXPECT_NE(ScriptPage(client).find("Diterima, belum terbit (0)"), std::string::npos);
  EXPECT_EQ(inbox->Stop(), 0);
}

TEST_F(InboxTest, TheInboxDoesNotStartWithoutAModeratorToken) {
  const auto config = root / "no-token.json";
  // Unlike StartInbox, this test passes no token in the environment. The settings hold one of just
  // six characters, which the tool must turn down.
  std::ofstream(config) << "{\"inbox.moderatorToken\": \"pendek\"}";
  // The process is started directly because StartInbox counts a missing address as a failure, and
  // here that is the expected result.
  ToolProcess inbox(kTool, {"inbox", folder.string(), "--port", "0", "--data-dir", kData.string(),
                            "--config", config.string()});
  EXPECT_TRUE(inbox.Base().empty());
  // The tool has to end by itself with code 2, while a normal stop gives 0 in the other tests.
  EXPECT_EQ(inbox.WaitForExit(5000), 2);
}

}  // namespace
}  // namespace loading_test
