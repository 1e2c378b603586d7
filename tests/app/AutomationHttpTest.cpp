// The driver's HTTP commands against servers on 127.0.0.1: the same fault cases the page's
// browser check runs (tools/web/http_checks.py), so both transports answer them alike.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "hardening/FaultServer.h"
#include "support/GameSceneFixture.h"
#include "support/LoopbackServer.h"

using nlohmann::json;

namespace {

// 17 MiB is 17,825,792 bytes, far above the 1000-byte cap of the case that uses it, so that case
// passes only if the body is not held against the cap.
constexpr std::size_t kHugeBytes{17u * 1024 * 1024};

class AutomationHttpTest : public GameSceneFixture {
 protected:
  // The base class goes first because the driver is built from the engine and runner it provides.
  void SetUp() override {
    GameSceneFixture::SetUp();
    driver = std::make_unique<AutomationDriver>(*engine, *runner);
  }
  // An answer that is not valid JSON throws here and fails the test, so the callers need to check
  // only its fields.
  json Ask(const json& command) { return json::parse(driver->Handle(command.dump())); }
  // Sends and runs frames until the result comes (bounded).
  json Outcome(json send) {
    // The send is answered at once with an id, and the transfer's result is asked for by that id,
    // with one frame run between two questions.
    send["cmd"] = "httpSend";
    const json started = Ask(send);
    EXPECT_EQ(started["ok"], true) << started;
    // 60 * 30 is 1800 frames, or 30 seconds of game time at sixty frames a second.
    for (int frame = 0; frame < 60 * 30; ++frame) {
      const json result = Ask({{"cmd", "httpResult"}, {"id", started["id"]}});
      // A refused question also ends the wait, so the caller sees the driver's error and not a
      // timeout.
      if (result["ok"] != true || result["done"] == true) return result;
      Ask({{"cmd", "frames"}, {"n", 1}});
    }
    // There is no "done" field here, so the caller's check of it falls back to false and prints
    // this object.
    return {{"timedOut", true}};
  }
  std::unique_ptr<AutomationDriver> driver;
};

// Finds a port that refuses connections: the socket is bound but never listens. It stays open in
// `holder` so that no other program can be given the port meanwhile, and the caller closes it.
int RefusedPort(int& holder) {
  holder = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // The address was bound with port 0, which lets the system pick a free one; only getsockname
  // tells which it was.
  socklen_t length = sizeof address;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

TEST_F(AutomationHttpTest, TheFaultCasesEndAsTheSharedContractSays) {
  test_support::LoopbackServer loopback;
  // Filled by the server's handler and compared after all the cases, to show that the post arrived
  // whole although its reply was thrown away.
  std::string posted;
  loopback.server.Post("/accepted",
                       [&](const httplib::Request& request, httplib::Response& response) {
                         posted = request.body;
                         response.set_content(std::string(kHugeBytes, 'h'), "text/html");
                       });
  loopback.server.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("tidak ada", "text/plain");
  });
  loopback.server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string(200000, 'b'), "application/zip");
  });
  loopback.Start();
  int holder = -1;
  const int refused = RefusedPort(holder);
  hardening::FaultServer resets(hardening::Misbehaviour::kResetMidBody);
  hardening::FaultServer silent(hardening::Misbehaviour::kSilent);

  // `transportOk` tells whether a reply was received and accepted, not whether its status was
  // good: the 404 case has it true and still carries an error text. Where it is false, status and
  // body size are both 0.
  struct Case {
    const char* label;
    json send;
    bool transportOk;
    long status;
    std::size_t bodyBytes;
    const char* error;  // exact; nullptr = some transport message
  };
  // The 9 bytes of the second case are the length of "tidak ada". In the third, 200,000 bytes meet
  // a cap of 1000 and the whole reply is refused, not cut to fit.
  const Case cases[] = {
      {"a huge reply to an accepted post is thrown away unread",
       {{"method", "POST"},
        {"url", loopback.Url("/accepted")},
        {"body", "entry.1=Rina"},
        {"contentType", "application/x-www-form-urlencoded"},
        {"maxBodyBytes", 1000},
        {"discardBody", true}},
       true,
       200,
       0,
       ""},
      {"an error status keeps its body",
       {{"url", loopback.Url("/missing")}},
       true,
       404,
       9,
       "404 Not Found"},
      {"a body over the cap is refused",
       {{"url", loopback.Url("/big")}, {"maxBodyBytes", 1000}},
       false,
       0,
       0,
       "reply body exceeds the limit of 1000 bytes"},
      {"a refused connection fails",
       {{"url", "http://127.0.0.1:" + std::to_string(refused) + "/"}},
       false,
       0,
       0,
       nullptr},
      {"a reset in the middle of the body fails", {{"url", resets.Url("/")}}, false, 0, 0, nullptr},
      {"a server that never answers fails at the time limit",
       {{"url", silent.Url("/")}, {"timeoutMs", 1500}},
       false,
       0,
       0,
       nullptr},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.label);
    const json result = Outcome(testCase.send);
    // A send that was refused or ran out of frames stops here, before its absent fields are read.
    ASSERT_EQ(result.value("done", false), true) << result;
    EXPECT_EQ(result["transportOk"], testCase.transportOk);
    EXPECT_EQ(result["status"], testCase.status);
    EXPECT_EQ(result["bodyBytes"], testCase.bodyBytes);
    if (testCase.error != nullptr) {
      EXPECT_EQ(result["error"], testCase.error);
    } else {
      EXPECT_NE(result["error"], "");
    }
  }
  ::close(holder);
  EXPECT_EQ(posted, "entry.1=Rina");
}

TEST_F(AutomationHttpTest, BadCommandsAreAnsweredWithAnError) {
  // In order: no address, an address that is not text, a negative cap, a negative time limit, no
  // id, and an id that was not handed out.
  const json bad[] = {{{"cmd", "httpSend"}},
                      {{"cmd", "httpSend"}, {"url", 3}},
                      {{"cmd", "httpSend"}, {"url", "http://127.0.0.1:1/"}, {"maxBodyBytes", -1}},
                      {{"cmd", "httpSend"}, {"url", "http://127.0.0.1:1/"}, {"timeoutMs", -5}},
                      {{"cmd", "httpResult"}},
                      {{"cmd", "httpResult"}, {"id", 999999}}};
  for (const json& command : bad) {
    const json answer = Ask(command);
    EXPECT_EQ(answer["ok"], false) << command;
    EXPECT_TRUE(answer["error"].is_string()) << command;
  }
  // A result is answered once; the id is then forgotten.
  const json refusedAtOnce = Ask({{"cmd", "httpSend"}, {"url", "ftp://127.0.0.1/"}});
  // An address of the wrong kind is still a well-formed command, so the send is accepted and the
  // refusal comes as the transfer's result.
  ASSERT_EQ(refusedAtOnce["ok"], true);
  const json first = Ask({{"cmd", "httpResult"}, {"id", refusedAtOnce["id"]}});
  EXPECT_EQ(first["done"], true);
  EXPECT_EQ(first["error"], "only http:// and https:// addresses are fetched");
  EXPECT_EQ(Ask({{"cmd", "httpResult"}, {"id", refusedAtOnce["id"]}})["ok"], false);
}

}  // namespace
