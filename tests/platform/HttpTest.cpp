/*
 * Exercises an HTTP client and its form encoding against servers on the loopback address. Tests
 * that want the outcome alone call Fetch and read the finished Response; tests about timing call
 * Send on the shared Client::Instance() and drive it with Poll from the test thread while the
 * server answers on its own. Stalling handlers wait at the LoopbackServer gate, and its entered
 * flag tells the test when the request has arrived. Further down, the rules for refusing a request
 * and for settling a response are checked as plain tables without a server, followed by encoding
 * and decoding of form fields. Because the client is shared by the whole process, tests that use
 * Send bring their requests to an end or wait them out.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/Http.h"
#include "platform/HttpDetail.h"
#include "platform/Network.h"
#include "support/LoopbackServer.h"

namespace platform::http {
namespace {

using namespace std::chrono_literals;

// Bounds the waiting loops in steps rather than time: with a 2 ms sleep a loop gives up after at
// least 10 s, with a 1 ms sleep after at least 5 s.
constexpr int kMaxPollSteps{5000};

using test_support::LoopbackServer;

// Drives the shared client on the calling thread until the condition holds, and returns false once
// the steps run out. The condition is tested after each Poll, so an outcome delivered by that very
// Poll is seen without another sleep. Callers must check the result, since running out is reported
// only that way.
bool PollUntil(const std::function<bool()>& condition) {
  for (int step = 0; step < kMaxPollSteps; ++step) {
    Client::Instance().Poll();
    if (condition()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

// Leaves the method at the default of Request, which the tests rely on being GET: the handlers
// reached through this helper are registered with server.Get.
Request Get(std::string url) {
  Request request;
  request.url = std::move(url);
  return request;
}

// Takes a body that is already encoded; it sets the matching content type but does no escaping of
// its own, so callers pass the output of FormUrlEncode.
Request PostForm(std::string url, std::string body) {
  Request request;
  request.method = "POST";
  request.url = std::move(url);
  request.body = std::move(body);
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  return request;
}

// Returns false if the request is still unfinished when the steps run out. Result() should be read
// only after a true return, hence the ASSERT at the call.
bool PollUntilDone(const PendingRequest& pending) {
  return PollUntil([&] { return pending.IsDone(); });
}

TEST(HttpClient, GetDeliversTheReplyBody) {
  LoopbackServer loopback;
  loopback.server.Get("/version", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("CRC: 1234567890\n", "text/plain");
  });
  loopback.Start();

  // Fetch hands back a finished Response, so no polling is needed here, and the handler's final
  // line break must survive in the body.
  Response response = Fetch(Get(loopback.Url("/version")));
  EXPECT_TRUE(response.transportOk);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.reason, "OK");
  EXPECT_EQ(response.body, "CRC: 1234567890\n");
  EXPECT_EQ(response.error, "");
}

TEST(HttpClient, PostBodyAndContentTypeArriveExactly) {
  LoopbackServer loopback;
  std::string method;
  std::string body;
  std::string contentType;
  // The handler runs on the server's side and writes into the test's locals by reference; they are
  // read only after Fetch has returned, when the handler is through.
  loopback.server.Post("/formResponse", [&](const httplib::Request& request, httplib::Response&) {
    method = request.method;
    body = request.body;
    contentType = request.get_header_value("Content-Type");
  });
  loopback.Start();

  const std::string sent = FormUrlEncode({{"entry.2005620554", "Budi"},
                                          {"entry.1045781291", "Apa yang naik tapi tak turun?"},
                                          {"entry.1065046570", "Umur"},
                                          {"entry.1166974658", ""}});
  Response response = Fetch(PostForm(loopback.Url("/formResponse"), sent));
  EXPECT_TRUE(response.transportOk);
  EXPECT_EQ(response.error, "");
  EXPECT_EQ(method, "POST");
  EXPECT_EQ(body, sent);
  // Spells the wire form out, so a matching mistake in encoder and comparison cannot hide: blanks
  // become +, the question mark becomes %3F, and a field with an empty value keeps its name and
  // equals sign.
  EXPECT_EQ(body,
            "entry.2005620554=Budi&entry.1045781291=Apa+yang+naik+tapi+tak+turun%3F"
            "&entry.1065046570=Umur&entry.1166974658=");
  EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
}

// One route of the test server with the outcome expected from fetching it.
struct StatusCase {
  const char* label;
  const char* path;
  bool transportOk;
  long status;
  const char* body;
  const char* error;  // exact text; nullptr means "some transport message"
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label in failure
// messages instead of the raw bytes of the struct. It must stay in the same namespace as the type.
void PrintTo(const StatusCase& testCase, std::ostream* out) { *out << testCase.label; }

class HttpStatus : public testing::TestWithParam<StatusCase> {};

// Separates two kinds of failure: a 404 or 500 is still a delivered reply, with transportOk true
// and the error built from the status, while a redirect chain that never ends counts as a
// transport failure.
TEST_P(HttpStatus, OutcomeFollowsTheFinalStatus) {
  const StatusCase& testCase = GetParam();
  LoopbackServer loopback;
  loopback.server.Get("/ok", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("isi", "text/plain");
  });
  loopback.server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/ok", 302);
  });
  // Redirects to itself, so following can end only at the client's redirect limit.
  loopback.server.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/loop", 302);
  });
  loopback.server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("tidak ada", "text/plain");
  });
  loopback.server.Get("/broken", [](const httplib::Request&, httplib::Response& response) {
    response.status = 500;
  });
  loopback.Start();

  Response response = Fetch(Get(loopback.Url(testCase.path)));
  EXPECT_EQ(response.transportOk, testCase.transportOk);
  // Status and body are compared only for a delivered reply; the 0 and empty body in the
  // EndlessRedirects row are therefore placeholders that no check reads.
  if (testCase.transportOk) {
    EXPECT_EQ(response.status, testCase.status);
    EXPECT_EQ(response.body, testCase.body);
  }
  if (testCase.error != nullptr) {
    EXPECT_EQ(response.error, testCase.error);
  } else {
    // The wording for this failure comes from the transport, so only its presence is required.
    EXPECT_NE(response.error, "");
  }
}

// The labels become part of the test names, so they must be unique within the suite and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpStatus,
    testing::Values(StatusCase{"Ok", "/ok", true, 200, "isi", ""},
                    StatusCase{"RedirectFollowed", "/moved", true, 200, "isi", ""},
                    StatusCase{"NotFound", "/missing", true, 404, "tidak ada", "404 Not Found"},
                    StatusCase{"ServerError", "/broken", true, 500, "",
                               "500 Internal Server Error"},
                    StatusCase{"EndlessRedirects", "/loop", false, 0, "", nullptr}),
    [](const testing::TestParamInfo<StatusCase>& info) { return info.param.label; });

// With maxRedirects at 0 the 302 itself is the result, and it is not an error: error stays empty,
// unlike for a 404. The target has no handler, so a redirect followed by mistake would show up as
// 404.
TEST(HttpClient, RedirectIsReportedAsItIsWhenFollowingIsOff) {
  LoopbackServer loopback;
  loopback.server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/elsewhere", 302);
  });
  loopback.Start();

  Request request = Get(loopback.Url("/moved"));
  request.maxRedirects = 0;
  Response response = Fetch(request);
  EXPECT_TRUE(response.transportOk);
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(response.reason, "Found");
  EXPECT_EQ(response.error, "");
}

TEST(HttpClient, RefusedConnectionIsATransportFailure) {
  // A bound socket that never listens: the port stays ours and every connection is refused.
  const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(holder, 0);
  // Zero initialisation leaves the port at 0, which asks the system to pick a free one;
  // getsockname below reads back which it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);

  // The holder is closed only after Fetch returns. Closing it sooner would let another process
  // take the port and answer.
  Response response =
      Fetch(Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"));
  ::close(holder);
  EXPECT_FALSE(response.transportOk);
  EXPECT_EQ(response.status, 0);
  EXPECT_NE(response.error, "");
}

// Runs a real TLS server with a freshly made self-signed certificate and expects the client to end
// the exchange before a reply is delivered.
TEST(HttpClient, HttpsRefusesACertificateThatIsNotTrusted) {
  // The certificate names 127.0.0.1 correctly, so only the trust check can refuse it.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("dorimba-tls-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string cert = (folder / "cert.pem").string();
  const std::string key = (folder / "key.pem").string();
  // The address goes into subjectAltName because host checks for an IP address look there. Without
  // it the name check could fail first and hide the result of the trust check.
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
      " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " >/dev/null 2>&1";
  // A missing tool skips the test rather than failing it; the folder is removed first because
  // GTEST_SKIP returns at once.
  if (std::system(command.c_str()) != 0) {
    std::filesystem::remove_all(folder);
    GTEST_SKIP() << "the openssl tool is needed to make a test certificate";
  }
  httplib::SSLServer server(cert.c_str(), key.c_str());
  ASSERT_TRUE(server.is_valid());
  server.Get("/", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("rahasia", "text/plain");
  });
  // Binding first makes the port known before the thread starts serving. No ASSERT may stand
  // between here and the join below: its early return would destroy a joinable thread, which
  // terminates the process.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  // Waits for the server to report that it is running, so that neither the request nor the later
  // stop() comes ahead of the accept loop.
  for (int step = 0; step < kMaxPollSteps && !server.is_running(); ++step) {
    std::this_thread::sleep_for(1ms);
  }

  Request request = Get("https://127.0.0.1:" + std::to_string(port) + "/");
  // Caps the whole exchange at 20 s, so a handshake that hangs ends as a failure instead of
  // blocking the run.
  request.totalTimeoutMs = 20000;
  Response response = Fetch(request);
  // The thread uses the server by reference, so it is stopped and joined before the server goes
  // out of scope, and the checks wait until all clean-up is done.
  server.stop();
  thread.join();
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(response.transportOk);
  EXPECT_EQ(response.body, "");
  // The message has to mention the certificate; otherwise an unrelated failure, such as a refused
  // connection, would pass for a refusal.
  EXPECT_NE(response.error.find("certificate"), std::string::npos) << response.error;
}

// Send returns a request that is already done, with no Poll in between, because the refusal is
// decided before anything is transferred.
TEST(HttpClient, RequestsThatCannotBeSentFailAtOnce) {
  // Guards header injection: a line break in a header must not reach the wire.
  Request injection = Get("http://127.0.0.1:1/");
  injection.headers = {{"X-Name", "a\r\nHost: elsewhere"}};
  Request deletion = Get("http://127.0.0.1:1/");
  deletion.method = "DELETE";
  std::shared_ptr<PendingRequest> injected = Client::Instance().Send(injection);
  std::shared_ptr<PendingRequest> unsupported = Client::Instance().Send(deletion);
  for (const auto& pending : {injected, unsupported}) {
    ASSERT_TRUE(pending->IsDone());
    EXPECT_FALSE(pending->Result().transportOk);
    EXPECT_NE(pending->Result().error, "");
  }
}

// Cancel settles the request in the call itself, and that outcome is final even when the server
// answers afterwards.
TEST(HttpClient, CancelEndsARequestToAServerThatNeverAnswers) {
  LoopbackServer loopback;
  loopback.server.Get("/stall", [&](const httplib::Request&, httplib::Response& response) {
    loopback.WaitAtGate();
    response.set_content("terlambat", "text/plain");
  });
  loopback.Start();

  std::shared_ptr<PendingRequest> pending = Client::Instance().Send(Get(loopback.Url("/stall")));
  // Waits until the handler has been entered, so the cancel meets a request the server really
  // holds, not one still connecting.
  ASSERT_TRUE(PollUntil([&] { return loopback.entered.load(); }));
  EXPECT_FALSE(pending->IsDone());
  EXPECT_TRUE(Client::Instance().AnyInFlight());

  pending->Cancel();
  // No Poll lies between Cancel and this check: the done state and the error must be there as soon
  // as Cancel returns.
  ASSERT_TRUE(pending->IsDone());
  EXPECT_FALSE(pending->Result().transportOk);
  EXPECT_EQ(pending->Result().error, "cancelled");
  EXPECT_FALSE(Client::Instance().AnyInFlight());

  // The late answer must not overwrite the cancelled outcome.
  loopback.Release();
  // Gives the client a chance to process whatever the released handler sent, which is where an
  // overwrite would happen.
  Client::Instance().Poll();
  EXPECT_EQ(pending->Result().error, "cancelled");
  EXPECT_EQ(pending->Result().body, "");
}

TEST(HttpClient, CancelAllEndsEveryRequestInFlight) {
  LoopbackServer loopback;
  loopback.server.Get("/stall",
                      [&](const httplib::Request&, httplib::Response&) { loopback.WaitAtGate(); });
  loopback.Start();

  auto first = Client::Instance().Send(Get(loopback.Url("/stall")));
  auto second = Client::Instance().Send(Get(loopback.Url("/stall")));
  // One Poll gets the transfers going; neither can finish, because both handlers wait at the gate.
  Client::Instance().Poll();
  Client::Instance().CancelAll();
  EXPECT_FALSE(Client::Instance().AnyInFlight());
  for (const auto& pending : {first, second}) {
    ASSERT_TRUE(pending->IsDone());
    EXPECT_EQ(pending->Result().error, "cancelled");
  }
}

// Poll must not block on a slow server, since a caller that runs it once a frame would freeze with
// it.
TEST(HttpClient, PollReturnsWhileTheServerIsStillThinking) {
  LoopbackServer loopback;
  loopback.server.Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
    loopback.WaitAtGate();
    response.set_content("akhirnya", "text/plain");
  });
  loopback.Start();

  std::shared_ptr<PendingRequest> pending = Client::Instance().Send(Get(loopback.Url("/slow")));
  // Each Poll hands control back although the reply cannot have come yet.
  for (int step = 0; step < kMaxPollSteps && !loopback.entered; ++step) {
    // The reply cannot arrive in this loop, as the gate is released only further down; a request
    // that is done here has therefore failed.
    Client::Instance().Poll();
    ASSERT_FALSE(pending->IsDone());
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(loopback.entered);
  Client::Instance().Poll();
  EXPECT_FALSE(pending->IsDone());

  loopback.Release();
  ASSERT_TRUE(PollUntilDone(*pending));
  EXPECT_EQ(pending->Result().body, "akhirnya");
}

TEST(HttpClient, DroppedRequestRunsToItsEndWithoutHarm) {
  // Regression: a transfer whose caller released its handle must not touch freed state.
  LoopbackServer loopback;
  loopback.server.Get("/drop", [&](const httplib::Request&, httplib::Response& response) {
    ++loopback.hits;
    response.set_content(std::string(100000, 'x'), "text/plain");
  });
  loopback.Start();

  // The returned handle is dropped at once, so the client alone must keep the transfer's state
  // alive. Its end can then be seen only through AnyInFlight.
  Client::Instance().Send(Get(loopback.Url("/drop")));
  ASSERT_TRUE(PollUntil([] { return !Client::Instance().AnyInFlight(); }));
  // The handler counts before it sets the content, so a completed transfer implies a count of 1; a
  // 0 would mean the request was dropped together with its handle.
  EXPECT_EQ(loopback.hits, 1);
}

struct CapCase {
  const char* label;
  bool chunked;  // no Content-Length: only the running count can stop it
  // Largest accepted body in bytes, inclusive: a body of 200000 bytes passes a cap of 200000 and
  // fails one of 199999.
  std::size_t cap;
  bool accepted;
  bool discard{false};  // the caller throws the body away: no cap applies, nothing is kept
};

void PrintTo(const CapCase& testCase, std::ostream* out) { *out << testCase.label; }

class HttpBodyCap : public testing::TestWithParam<CapCase> {};

// Sends the same 200000 bytes with and without a declared length, since the cap must hold whether
// the size is known up front or only by counting.
TEST_P(HttpBodyCap, BodiesOverTheCapAreRefused) {
  constexpr std::size_t kBodyBytes{200000};
  const CapCase& testCase = GetParam();
  LoopbackServer loopback;
  const std::string payload(kBodyBytes, 'b');
  loopback.server.Get("/big", [&](const httplib::Request&, httplib::Response& response) {
    if (!testCase.chunked) {
      response.set_content(payload, "application/zip");
      return;
    }
    response.set_chunked_content_provider(
        "application/zip", [&](std::size_t offset, httplib::DataSink& sink) {
          if (offset >= payload.size()) {
            sink.done();
            return true;
          }
          // Sends 48 parts of 4096 bytes, 196608 in all, then a last one of 3392. A cap of 199999
          // is thus crossed only in the last part, and the call after it, at offset 200000, ends
          // the stream.
          const std::size_t part = std::min<std::size_t>(4096, payload.size() - offset);
          return sink.write(payload.data() + offset, part);
        });
  });
  loopback.Start();

  Request request = Get(loopback.Url("/big"));
  request.maxBodyBytes = testCase.cap;
  request.discardBody = testCase.discard;
  Response response = Fetch(request);
  if (testCase.accepted) {
    EXPECT_TRUE(response.transportOk);
    EXPECT_EQ(response.error, "");
    EXPECT_EQ(response.status, 200);
    // A discarded body is reported as empty although the server sent all of it.
    EXPECT_EQ(response.body.size(), testCase.discard ? 0u : kBodyBytes);
  } else {
    EXPECT_FALSE(response.transportOk);
    EXPECT_NE(response.error.find("exceeds the limit of " + std::to_string(testCase.cap)),
              std::string::npos)
        << response.error;
    // Bytes received before the cap was hit are not handed out as a partial body.
    EXPECT_EQ(response.body, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpBodyCap,
    testing::Values(CapCase{"DeclaredUnderCap", false, 200000, true},
                    CapCase{"DeclaredOverCap", false, 199999, false},
                    CapCase{"ChunkedUnderCap", true, 200000, true},
                    CapCase{"ChunkedOverCap", true, 199999, false},
                    CapCase{"DeclaredOverCapDiscarded", false, 199999, true, true},
                    CapCase{"ChunkedOverCapDiscarded", true, 199999, true, true}),
    [](const testing::TestParamInfo<CapCase>& info) { return info.param.label; });

// The one decision both transports hand what they moved to: a table over what a transport can
// report, so a page and a desktop that move the same bytes report the same response.
struct SettleCase {
  const char* label;
  bool discard;
  std::size_t cap;
  // The input, as a transport would report it; the fields after it are the Response expected from
  // Settle.
  detail::Moved moved;
  bool transportOk;
  long status;
  const char* reason;
  const char* body;
  const char* error;
};

void PrintTo(const SettleCase& testCase, std::ostream* out) { *out << testCase.label; }

// A transfer that got a complete reply. An empty reason stands for a transport that reports none;
// Settle then supplies the phrase for the status.
detail::Moved Replied(long status, std::string reason, std::string body) {
  detail::Moved moved;
  moved.replied = true;
  moved.status = status;
  moved.reason = std::move(reason);
  moved.body = std::move(body);
  return moved;
}

// A transfer that ended without a reply: replied keeps its default. The partial body lets a case
// check that received bytes are thrown away.
detail::Moved Failed(std::string message, std::string partialBody = {}) {
  detail::Moved moved;
  moved.transportError = std::move(message);
  moved.body = std::move(partialBody);
  return moved;
}

// Mimics a transport that stopped its own write at the cap: it carries a general write error as
// well as the overCap mark, and the mark must decide the message.
detail::Moved StoppedAtCap() {
  detail::Moved moved = Failed("write error", "bbbb");
  moved.overCap = true;
  return moved;
}

class HttpSettle : public testing::TestWithParam<SettleCase> {};

// Calls Settle directly, so nothing is sent to the address; the request matters only for its
// discard flag and its cap.
TEST_P(HttpSettle, DecidesTheResponseFromWhatWasMoved) {
  const SettleCase& testCase = GetParam();
  Request request = Get("http://127.0.0.1:1/");
  request.discardBody = testCase.discard;
  request.maxBodyBytes = testCase.cap;
  const Response response = detail::Settle(request, testCase.moved);
  EXPECT_EQ(response.transportOk, testCase.transportOk);
  EXPECT_EQ(response.status, testCase.status);
  EXPECT_EQ(response.reason, testCase.reason);
  EXPECT_EQ(response.body, testCase.body);
  EXPECT_EQ(response.error, testCase.error);
}

// With the 3-byte body "isi", a cap of 3 gives a normal 200 and a cap of 2 a failure with status
// 0. The cap also outranks an error status, so an oversized 404 page loses its 404. Discarding
// lifts the cap, so 1000 bytes pass a cap of 2, but it does not turn a 500 into a success. A
// status without a known phrase, such as 599, is reported by its number alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpSettle,
    testing::Values(
        SettleCase{"Ok", false, 16, Replied(200, "", "isi"), true, 200, "OK", "isi", ""},
        SettleCase{"OwnReasonKept", false, 16, Replied(200, "Baik", "isi"), true, 200, "Baik",
                   "isi", ""},
        SettleCase{"ErrorStatusKeepsItsBody", false, 16, Replied(404, "", "tidak ada"), true, 404,
                   "Not Found", "tidak ada", "404 Not Found"},
        SettleCase{"UnusualErrorStatus", false, 16, Replied(599, "", ""), true, 599, "", "", "599"},
        SettleCase{"BodyExactlyAtTheCap", false, 3, Replied(200, "", "isi"), true, 200, "OK", "isi",
                   ""},
        SettleCase{"CountedBodyOverTheCap", false, 2, Replied(200, "", "isi"), false, 0, "", "",
                   "reply body exceeds the limit of 2 bytes"},
        SettleCase{"ErrorPageOverTheCap", false, 2, Replied(404, "", "tidak ada"), false, 0, "", "",
                   "reply body exceeds the limit of 2 bytes"},
        SettleCase{"StoppedAtTheCap", false, 3, StoppedAtCap(), false, 0, "", "",
                   "reply body exceeds the limit of 3 bytes"},
        SettleCase{"DiscardedHugeBodyIsAccepted", true, 2, Replied(200, "", std::string(1000, 'x')),
                   true, 200, "OK", "", ""},
        SettleCase{"DiscardedErrorStillFails", true, 2, Replied(500, "", "rusak"), true, 500,
                   "Internal Server Error", "", "500 Internal Server Error"},
        SettleCase{"TransportFailureKeepsNoBody", false, 16, Failed("Connection refused", "seb"),
                   false, 0, "", "", "Connection refused"},
        SettleCase{"TransportFailureWithoutWords", false, 16, Failed(""), false, 0, "", "",
                   "the request failed"}),
    [](const testing::TestParamInfo<SettleCase>& info) { return info.param.label; });

// Checks the rule itself and then that Send reports exactly the same text. The scheme is compared
// without regard to case, and a colon in a header name is refused because it would end the name
// early.
TEST(HttpClient, RefusalsAreTheSameForEveryTransport) {
  struct Case {
    const char* label;
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    const char* refusal;  // exact text; "" = may be sent
  };
  const Case cases[] = {
      {"Get", "GET", "http://127.0.0.1/", {}, ""},
      {"PostUpperCaseScheme",
       "POST",
       "HTTPS://example.invalid/",
       {{"Content-Type", "text/plain"}},
       ""},
      {"Delete", "DELETE", "http://127.0.0.1/", {}, "unsupported method \"DELETE\""},
      {"FileScheme",
       "GET",
       "file:///etc/passwd",
       {},
       "only http:// and https:// addresses are fetched"},
      {"NoAddress", "GET", "", {}, "only http:// and https:// addresses are fetched"},
      {"HeaderInjection",
       "GET",
       "http://127.0.0.1/",
       {{"X-Name", "a\r\nHost: elsewhere"}},
       "invalid header \"X-Name\""},
      {"ColonInName", "GET", "http://127.0.0.1/", {{"X:Y", "1"}}, "invalid header \"X:Y\""},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    Request request = Get(testCase.url);
    request.method = testCase.method;
    request.headers = testCase.headers;
    EXPECT_EQ(detail::Refusal(request), testCase.refusal);
    // Requests that may be sent stop at the Refusal check; sending them would make the test depend
    // on whatever answers at those addresses.
    if (*testCase.refusal != '\0') {
      std::shared_ptr<PendingRequest> pending = Client::Instance().Send(request);
      ASSERT_TRUE(pending->IsDone());
      EXPECT_EQ(pending->Result().error, testCase.refusal);
    }
  }
}

// A value and its expected encoding. An empty encoding beside a non-empty value means that the
// exact text is not compared, only the allowed characters and the round trip.
struct FormCase {
  const char* label;
  std::string value;
  std::string encoded;
};

const FormCase kFormCases[] = {
    {"Blanks", "dua  kata ", "dua++kata+"},
    {"Ampersand", "kopi & teh", "kopi+%26+teh"},
    {"Equals", "a=b", "a%3Db"},
    {"LineBreaks", "baris satu\nbaris dua\r\n", "baris+satu%0Abaris+dua%0D%0A"},
    {"NonAscii", "Kenapa ayam menyeberang? Karena — café 日本", ""},
    {"PlusAndPercent", "1+1=2 100%", "1%2B1%3D2+100%25"},
    {"Unreserved", "AZaz09-._~", "AZaz09-._~"},
    {"Empty", "", ""},
    {"OnlyBlanks", "   ", "+++"},
};

// Takes each value through the encoder and back by two routes, decoding the component alone and
// parsing the whole body.
TEST(FormEncoding, ValuesRoundTripAndUseTheStandardEncoding) {
  for (const FormCase& testCase : kFormCases) {
    SCOPED_TRACE(testCase.label);
    const std::string body = FormUrlEncode({{"entry.1", testCase.value}});
    ASSERT_TRUE(body.starts_with("entry.1="));
    // Cuts off the 8 characters of "entry.1=", whose presence was asserted just above.
    const std::string component = body.substr(8);
    if (!testCase.encoded.empty() || testCase.value.empty()) {
      EXPECT_EQ(component, testCase.encoded);
    }
    // Checks the alphabet of the output: anything outside the unreserved characters has to appear
    // as + or as a percent escape, so non-ASCII bytes may not pass through raw.
    EXPECT_EQ(component.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~+%"),
              std::string::npos);
    EXPECT_EQ(UrlDecodeForm(component), testCase.value);
    const auto fields = ParseForm(body);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].second, testCase.value);
  }
  // Escapes work on UTF-8 bytes, not characters: this one letter is the two bytes C3 A9 and so
  // gives two escapes.
  EXPECT_EQ(FormUrlEncode({{"entry.1", "é"}}), "entry.1=%C3%A9");
}

// Reads the encoder's output with the HTTP library's own form parser, so an error shared by this
// project's encoder and decoder would still show.
TEST(FormEncoding, ServerFormParserReadsBackEveryValue) {
  LoopbackServer loopback;
  httplib::Params received;
  loopback.server.Post("/formResponse", [&](const httplib::Request& request, httplib::Response&) {
    // Copied because the request object belongs to the server and does not outlive the handler.
    received = request.params;
  });
  loopback.Start();

  std::vector<std::pair<std::string, std::string>> fields;
  for (std::size_t index = 0; index < std::size(kFormCases); ++index) {
    // The index makes the field names distinct, so each value can be looked up again after the
    // parser has stored them in its own order.
    fields.emplace_back("entry." + std::to_string(index), kFormCases[index].value);
  }
  Response response = Fetch(PostForm(loopback.Url("/formResponse"), FormUrlEncode(fields)));
  ASSERT_EQ(response.error, "");
  for (const auto& [name, value] : fields) {
    SCOPED_TRACE(name);
    ASSERT_EQ(received.count(name), 1u);
    EXPECT_EQ(received.find(name)->second, value);
  }
}

// Decoding never fails: a percent sign without two hex digits after it stays as it is. In
// "%41%4a%4A" both letter cases are accepted, giving A, J and J.
TEST(FormEncoding, MalformedEscapesDecodeAsWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"100%", "100%"}, {"%4", "%4"}, {"%zz", "%zz"}, {"%41%4a%4A", "AJJ"}, {"a+b%20c", "a b c"}};
  for (const auto& [encoded, decoded] : cases) {
    EXPECT_EQ(UrlDecodeForm(encoded), decoded) << encoded;
  }
  // A part without an equals sign becomes a name with an empty value, and a part that starts with
  // one keeps its empty name. Splitting comes before decoding, so the %3D in the last field ends
  // up in its value as "x=y" and does not split it.
  const auto fields = ParseForm("a=1&flag&=kosong&b=x%3Dy");
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"flag", ""}));
  EXPECT_EQ(fields[2], (std::pair<std::string, std::string>{"", "kosong"}));
  EXPECT_EQ(fields[3], (std::pair<std::string, std::string>{"b", "x=y"}));
}

// Unlike FormUrlEncode, which writes a blank as +, this form also suits places where + is a
// literal plus. UrlDecodeForm reads both.
TEST(FormEncoding, UrlEscapeWritesBlanksAsPercentTwenty) {
  EXPECT_EQ(UrlEscape("Saran untuk Dorimba & tim"), "Saran%20untuk%20Dorimba%20%26%20tim");
  EXPECT_EQ(UrlDecodeForm(UrlEscape("baris\nbaru é")), "baris\nbaru é");
}

// The override outlasts the call, so it is taken back at the end. EXPECT is used because it
// carries on after a failure; an ASSERT would return early and leave later tests offline.
TEST(Network, ForcedOfflineReportsNoConnection) {
  ForceOffline(true);
  EXPECT_FALSE(HasNetworkConnection());
  ForceOffline(false);
}

}  // namespace
}  // namespace platform::http
