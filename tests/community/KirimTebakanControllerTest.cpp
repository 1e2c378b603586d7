/*
 * Drives the riddle form controller against an HTTP server on the local machine and checks what is
 * posted and what the caller hears back. A test sets the form address in the process-wide config,
 * subscribes to a send, then steps the engine until the outcome arrives; without those steps
 * nothing would be delivered. The outcome is a stream of one bool followed by a completion,
 * collected in a small record that the fixture fills. Later tests cover cancelling, text limits,
 * and the character counting that the limits rest on.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CommunityTestSupport.h"
#include "community/KirimTebakanController.h"
#include "community/StructTebakanKiriman.h"
#include "platform/Config.h"
#include "platform/Widgets.h"

namespace {

using community_test::LogCapture;
using community_test::LoopbackServer;
using community_test::PollingEngine;
using community_test::RunFramesUntil;

// What one subscription to a send delivered.
struct Outcome {
  // A list rather than a single bool, so that comparing it with {true} also fails when a value
  // arrives twice or not at all.
  std::vector<bool> values;
  int completions{0};
  bool Done() const { return completions > 0; }
};

class KirimTebakanControllerTest : public ::testing::Test {
 protected:
  // The config is shared by the whole process, so it is emptied on both sides of a test. The test
  // without a form address depends on starting from an empty one.
  void SetUp() override { platform::Config::Clear(); }
  void TearDown() override { platform::Config::Clear(); }

  static void UseFormUri(const std::string& url) {
    // The address is stored with quotation marks around it, as part of the value text.
    platform::Config::Set("community.formUri", "\"" + url + "\"");
  }

  // Both callbacks keep a reference to the outcome, so it must outlive the subscription. Several
  // tests drop the returned handle and still expect the result: letting go of it is not a cancel,
  // only Dispose is.
  platform::Subscription Send(const StructTebakanKiriman& tebakan, Outcome& outcome) {
    return KirimTebakanController::TrySendTebakan(tebakan).Subscribe(
        [&outcome](const bool& sent) { outcome.values.push_back(sent); },
        [&outcome] { ++outcome.completions; });
  }

  // Declared before the engine and so destroyed after it.
  LogCapture log;
  PollingEngine game;
};

struct BodyCase {
  const char* name;
  StructTebakanKiriman tebakan;
  const char* expectedBody;  // written out by hand, byte for byte
  // GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes of
  // the struct.
  friend void PrintTo(const BodyCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class FormBodyTest : public KirimTebakanControllerTest,
                     public ::testing::WithParamInterface<BodyCase> {};

// Checks the body twice: byte for byte against the handwritten text, then decoded back to the four
// texts, so an encoding that looks right but reads back differently is also caught.
TEST_P(FormBodyTest, TheFormReceivesTheFourPairsInOrderAndDecodesThemToTheTexts) {
  LoopbackServer loopback;
  std::string body;
  std::string contentType;
  std::string method;
  loopback.server.Post("/formResponse", [&](const httplib::Request& request, httplib::Response&) {
    ++loopback.hits;
    body = request.body;
    contentType = request.get_header_value("Content-Type");
    method = request.method;
  });
  loopback.Start();
  UseFormUri(loopback.Url("/formResponse"));

  const BodyCase& testCase = GetParam();
  Outcome outcome;
  Send(testCase.tebakan, outcome);
  // Stops the test when no completion comes, since the captured request would be empty and the
  // checks below would only add noise.
  ASSERT_TRUE(RunFramesUntil(*game.runner, [&] { return outcome.Done(); }));

  EXPECT_EQ(outcome.values, std::vector<bool>{true});
  EXPECT_EQ(loopback.hits, 1);
  EXPECT_EQ(method, "POST");
  EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(body, testCase.expectedBody);

  httplib::Params decoded;
  httplib::detail::parse_query_text(body, decoded);
  // Params is a multimap, so a key sent again with another text would raise the count above four.
  ASSERT_EQ(decoded.size(), 4u);
  // A missing key gives a marker instead of an empty string. Otherwise the case with four empty
  // texts could not tell an absent pair from an empty one.
  const auto valueOf = [&decoded](const char* key) {
    const auto found = decoded.find(key);
    return found == decoded.end() ? std::string("<missing>") : found->second;
  };
  EXPECT_EQ(valueOf("entry.2005620554"), testCase.tebakan.NamaPengirim);
  EXPECT_EQ(valueOf("entry.1045781291"), testCase.tebakan.SoalTebakan);
  EXPECT_EQ(valueOf("entry.1065046570"), testCase.tebakan.JawabanTebakan);
  EXPECT_EQ(valueOf("entry.1166974658"), testCase.tebakan.AlasanJawaban);
}

// The expected bodies use form encoding: a blank becomes +, so a real plus must be escaped, and
// hex digits are upper case. For example "1+1=2?" becomes 1%2B1%3D2%3F. Letters outside ASCII are
// escaped per UTF-8 byte: é is C3 A9 and gives %C3%A9. Line breaks stay as typed, so \n is %0A and
// \r\n is %0D%0A. Empty texts keep their key with nothing after the equals sign, and leading or
// trailing blanks are not trimmed.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormBodyTest,
    ::testing::Values(
        BodyCase{"Blanks",
                 {"Budi Santoso", "Apa yang naik tapi tidak pernah turun?", "Umur",
                  "Karena umur terus bertambah"},
                 "entry.2005620554=Budi+Santoso"
                 "&entry.1045781291=Apa+yang+naik+tapi+tidak+pernah+turun%3F"
                 "&entry.1065046570=Umur"
                 "&entry.1166974658=Karena+umur+terus+bertambah"},
        BodyCase{"AmpersandsAndEqualsSigns",
                 {"Tom & Jerry", "1+1=2?", "a=b&c=d", "100% benar"},
                 "entry.2005620554=Tom+%26+Jerry"
                 "&entry.1045781291=1%2B1%3D2%3F"
                 "&entry.1065046570=a%3Db%26c%3Dd"
                 "&entry.1166974658=100%25+benar"},
        BodyCase{"LineBreaks",
                 {"Siti", "Baris satu\nBaris dua", "Ya\r\nTidak", "\n"},
                 "entry.2005620554=Siti"
                 "&entry.1045781291=Baris+satu%0ABaris+dua"
                 "&entry.1065046570=Ya%0D%0ATidak"
                 "&entry.1166974658=%0A"},
        BodyCase{"NonAsciiLetters",
                 {"Dédé", "Kenapa 🐔 menyeberang?", "日本", "Ñ ü"},
                 "entry.2005620554=D%C3%A9d%C3%A9"
                 "&entry.1045781291=Kenapa+%F0%9F%90%94+menyeberang%3F"
                 "&entry.1065046570=%E6%97%A5%E6%9C%AC"
                 "&entry.1166974658=%C3%91+%C3%BC"},
        BodyCase{"EmptyTexts",
                 {"", "", "", ""},
                 "entry.2005620554=&entry.1045781291=&entry.1065046570=&entry.1166974658="},
        BodyCase{"OnlyBlanks",
                 {"   ", " ", "a ", " b"},
                 "entry.2005620554=+++&entry.1045781291=+&entry.1065046570=a+"
                 "&entry.1166974658=+b"}),
    [](const ::testing::TestParamInfo<BodyCase>& info) { return std::string(info.param.name); });

struct StatusCase {
  int status;
  bool expectedOutcome;
  const char* loggedError;  // empty: nothing to look for
  friend void PrintTo(const StatusCase& testCase, std::ostream* out) { *out << testCase.status; }
};

class FormStatusTest : public KirimTebakanControllerTest,
                       public ::testing::WithParamInterface<StatusCase> {};

// The boundary lies at 400: 302 still counts as sent although no page was reached, while 400 and
// 500 deliver false. A failure is an ordinary value followed by one completion.
TEST_P(FormStatusTest, AStatusBelow400IsASendAndAnyOtherIsAFailureWithItsTextLogged) {
  const StatusCase& testCase = GetParam();
  LoopbackServer loopback;
  loopback.server.Post("/formResponse", [&](const httplib::Request&, httplib::Response& response) {
    // A redirect without a target stays the final reply.
    response.status = testCase.status;
    // The page is the same for each status, so only the status can decide the outcome.
    response.set_content("<html>balasan formulir</html>", "text/html");
  });
  loopback.Start();
  UseFormUri(loopback.Url("/formResponse"));

  Outcome outcome;
  Send({"Budi", "Soal", "Jawab", "Alasan"}, outcome);
  ASSERT_TRUE(RunFramesUntil(*game.runner, [&] { return outcome.Done(); }));

  EXPECT_EQ(outcome.values, std::vector<bool>{testCase.expectedOutcome});
  EXPECT_EQ(outcome.completions, 1);
  if (*testCase.loggedError != '\0') {
    EXPECT_NE(log.Text().find(testCase.loggedError), std::string::npos) << log.Text();
  }
}

INSTANTIATE_TEST_SUITE_P(Statuses, FormStatusTest,
                         ::testing::Values(StatusCase{200, true, ""}, StatusCase{302, true, ""},
                                           StatusCase{400, false, "400 Bad Request"},
                                           StatusCase{500, false, "500 Internal Server Error"}),
                         [](const ::testing::TestParamInfo<StatusCase>& info) {
                           // Test name suffixes may hold only letters, digits and underscores, and
                           // the bare number would say little in a report.
                           return "Status" + std::to_string(info.param.status);
                         });

TEST_F(KirimTebakanControllerTest, ARefusedConnectionIsAFailureWithTheTransportMessageLogged) {
  // A port that nobody listens on makes the connection fail before any HTTP status exists, which
  // is a different path from a form that answers 500.
  const int port = community_test::ClosedPort();
  ASSERT_GT(port, 0);
  UseFormUri("http://127.0.0.1:" + std::to_string(port) + "/formResponse");

  Outcome outcome;
  Send({"Budi", "Soal", "Jawab", "Alasan"}, outcome);
  ASSERT_TRUE(RunFramesUntil(*game.runner, [&] { return outcome.Done(); }));

  EXPECT_EQ(outcome.values, std::vector<bool>{false});
  // Leaves out the first letter so that both "Connection" and "connect" match.
  EXPECT_NE(log.Text().find("onnect"), std::string::npos) << log.Text();
}

// SetUp has emptied the config, so the controller finds no address. The caller still gets false
// and a completion, and the log names the setting that is absent.
TEST_F(KirimTebakanControllerTest, WithoutAFormAddressNothingIsSentAndTheOutcomeIsFalse) {
  Outcome outcome;
  Send({"Budi", "Soal", "Jawab", "Alasan"}, outcome);
  ASSERT_TRUE(RunFramesUntil(
      *game.runner, [&] { return outcome.Done(); }, 10));
  EXPECT_EQ(outcome.values, std::vector<bool>{false});
  EXPECT_FALSE(platform::http::Client::Instance().AnyInFlight());
  EXPECT_NE(log.Text().find("community.formUri"), std::string::npos);
}

TEST_F(KirimTebakanControllerTest, NothingIsSentUntilSubscribedAndEachSubscriptionSendsOnce) {
  LoopbackServer loopback;
  loopback.server.Post("/formResponse",
                       [&](const httplib::Request&, httplib::Response&) { ++loopback.hits; });
  loopback.Start();
  UseFormUri(loopback.Url("/formResponse"));

  // The riddle is a temporary that ends with this statement, while the sends start only at the
  // Subscribe calls further down.
  auto deferred = KirimTebakanController::TrySendTebakan({"Budi", "Soal", "Jawab", "Alasan"});
  // Gives a send that started too early some frames to reach the server before the hits are
  // checked.
  game.runner->RunFrames(5);
  EXPECT_EQ(loopback.hits, 0);

  Outcome first;
  Outcome second;
  deferred.Subscribe([&](const bool& sent) { first.values.push_back(sent); },
                     [&] { ++first.completions; });
  deferred.Subscribe([&](const bool& sent) { second.values.push_back(sent); },
                     [&] { ++second.completions; });
  ASSERT_TRUE(RunFramesUntil(*game.runner, [&] { return first.Done() && second.Done(); }));
  // One request per subscription: the two subscribers do not share a reply, and subscribing twice
  // posts the riddle twice.
  EXPECT_EQ(loopback.hits, 2);
  EXPECT_EQ(first.values, std::vector<bool>{true});
  EXPECT_EQ(second.values, std::vector<bool>{true});
}

TEST_F(KirimTebakanControllerTest, ACancelledSendDeliversNothingNotEvenCompletion) {
  LoopbackServer loopback;
  loopback.server.Post("/formResponse", [&](const httplib::Request&, httplib::Response&) {
    ++loopback.hits;
    // Holds the reply back until Release, so the cancel is sure to fall in the middle of a
    // request.
    loopback.WaitAtGate();
  });
  loopback.Start();
  UseFormUri(loopback.Url("/formResponse"));

  Outcome outcome;
  auto subscription = Send({"Budi", "Soal", "Jawab", "Alasan"}, outcome);
  ASSERT_TRUE(RunFramesUntil(*game.runner, [&] { return loopback.entered.load(); }));
  // Taken as a baseline while the send runs. The later checks expect exactly one routine fewer,
  // whatever else the engine is running.
  const std::size_t routinesWhileSending = game.engine->RunningRoutineCount();
  EXPECT_GE(routinesWhileSending, 1u);

  subscription.Dispose();
  game.runner->RunFrames(2);
  // The routine ends and drops the request while the form still holds its answer.
  EXPECT_EQ(game.engine->RunningRoutineCount(), routinesWhileSending - 1);
  EXPECT_FALSE(platform::http::Client::Instance().AnyInFlight());
  loopback.Release();
  // The answer is now free to arrive; these frames give it the chance to reach the disposed
  // subscriber, which must still hear nothing.
  game.runner->RunFrames(30);

  EXPECT_TRUE(outcome.values.empty());
  EXPECT_EQ(outcome.completions, 0);
  EXPECT_EQ(game.engine->RunningRoutineCount(), routinesWhileSending - 1);
  EXPECT_FALSE(platform::http::Client::Instance().AnyInFlight());
}

}  // namespace

// A megabyte pasted into a field took 22 s to draw and was posted whole. The controller cuts
// each text to its field's limit (counted in characters, never inside one) before posting.
TEST_F(KirimTebakanControllerTest, AMegabyteTextIsNotPostedWhole) {
  LoopbackServer loopback;
  std::string body;
  loopback.server.Post("/formResponse", [&](const httplib::Request& request, httplib::Response&) {
    ++loopback.hits;
    body = request.body;
  });
  loopback.Start();
  UseFormUri(loopback.Url("/formResponse"));

  // Each piece is 2 + 4 + 1 = 7 bytes but 3 characters, so a cut counted in bytes would give the
  // wrong count or split a character.
  std::string megabyte;
  while (megabyte.size() < 1024 * 1024) megabyte += "é🐔a";
  Outcome outcome;
  Send({megabyte, megabyte, megabyte, megabyte}, outcome);
  ASSERT_TRUE(RunFramesUntil(*game.runner, [&] { return outcome.Done(); }));
  ASSERT_EQ(outcome.values, std::vector<bool>{true});
  // A piece of three characters takes 6 + 12 + 1 = 19 bytes once escaped, so the bound has room
  // for about 2,500 characters over the four fields together.
  EXPECT_LT(body.size(), 16u * 1024u);

  httplib::Params decoded;
  httplib::detail::parse_query_text(body, decoded);
  // An ASSERT inside the lambda leaves only the lambda, so the remaining keys are still checked
  // after one is missing.
  const auto expect = [&](const char* key, std::size_t limit) {
    const auto found = decoded.find(key);
    ASSERT_NE(found, decoded.end()) << key;
    EXPECT_EQ(platform::CharacterCount(found->second), limit) << key;
    // The cut falls between characters: the text is the start of what was typed.
    EXPECT_EQ(megabyte.compare(0, found->second.size(), found->second), 0) << key;
  };
  expect("entry.2005620554", KirimTebakanController::kMaxNamaLength);
  expect("entry.1045781291", KirimTebakanController::kMaxSoalLength);
  expect("entry.1065046570", KirimTebakanController::kMaxJawabanLength);
  expect("entry.1166974658", KirimTebakanController::kMaxAlasanLength);
}

struct LimitCase {
  const char* text;
  // Counted in characters, not bytes.
  std::size_t limit;
  const char* kept;
};

// Characters are code points: a cut never splits one, whatever its length in bytes.
TEST(CharacterLimit, CutsAfterTheLimitsCharacterAndNeverInsideOne) {
  // Covers a limit above, at and below the length, an empty text and a limit of zero. With "a🐔b"
  // and limit 2 the result is "a🐔", which is 5 bytes long.
  const LimitCase cases[] = {
      {"Budi", 10, "Budi"}, {"Budi", 4, "Budi"}, {"Budi", 2, "Bu"},     {"", 3, ""},
      {"éé", 1, "é"},       {"a🐔b", 2, "a🐔"},    {"日本語", 2, "日本"}, {"abc", 0, ""},
  };
  for (const LimitCase& c : cases) {
    EXPECT_EQ(platform::LimitCharacters(c.text, c.limit), c.kept) << c.text << " " << c.limit;
  }
  EXPECT_EQ(platform::CharacterCount("a🐔é"), 3u);
}
