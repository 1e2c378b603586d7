// A name lookup that does not come back: the game's requests are given up at their budget and
// the game goes on, and quits, without waiting for the lookup. The lookup is stalled for real
// in the game's process (a getaddrinfo preloaded by the test), against a server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "ChildGame.h"
#include "FaultServer.h"
#include "TempFolder.h"

namespace hardening {
namespace {

using namespace std::chrono_literals;

constexpr int kStallSeconds = 30;

// The environment of the child games started while it lives.
class StalledLookupEnvironment {
 public:
  StalledLookupEnvironment() {
    ::setenv("LD_PRELOAD", DORIMBA_SLOW_LOOKUP, 1);
    ::setenv("DORIMBA_STALLED_HOST", "stalled.example", 1);
    ::setenv("DORIMBA_STALL_SECONDS", std::to_string(kStallSeconds).c_str(), 1);
    // A sanitized game wants its runtime first among the libraries; the preloaded one is harmless.
    const char* asan = std::getenv("ASAN_OPTIONS");
    _asan = asan != nullptr ? asan : "";
    ::setenv("ASAN_OPTIONS",
             (_asan + (_asan.empty() ? "" : ":") + "verify_asan_link_order=0").c_str(), 1);
  }
  ~StalledLookupEnvironment() {
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("DORIMBA_STALLED_HOST");
    ::unsetenv("DORIMBA_STALL_SECONDS");
    if (_asan.empty()) {
      ::unsetenv("ASAN_OPTIONS");
    } else {
      ::setenv("ASAN_OPTIONS", _asan.c_str(), 1);
    }
  }

 private:
  std::string _asan;
};

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// With the lookup stalled 20 s, the loader gave up at 4.85 s but no frame came until the
// lookup returned (first riddle at 20.15 s), and a SIGTERM took 19 s to end the game: taking
// the transfer out of libcurl waited for its resolver thread on the main thread.
TEST(AStalledNameLookup, NeitherHoldsTheFirstRiddleNorTheQuit) {
  FaultServer server(Misbehaviour::kNone, "ManifestFileVersion: 0\nCRC: 470011\n");
  ASSERT_GT(server.Port(), 0);
  TempFolder folder("stalled");
  const std::string base = "http://stalled.example:" + std::to_string(server.Port());
  const auto config =
      folder.WriteFile("stalled.json", "{\"content.android.manifestUrl\": \"" + base +
                                           "/version.txt\", \"content.android.assetUrl\": \"" +
                                           base + "/quiz.zip\"}");
  StalledLookupEnvironment environment;

  {
    ChildGame game(
        {folder.Path() / "save", 1, {"--config", config.string()}, folder.Path() / "first.log"});
    ASSERT_TRUE(game.Started());
    const auto start = Clock::now();
    // Game time runs as fast as frames are made: the version request's 5 s budget ends at once
    // in wall time, and only the lookup's wait could hold the frames.
    const auto waited = game.Ask({{"cmd", "wait"}, {"seconds", 8}}, start + 20s);
    ASSERT_TRUE(waited) << "no answer within 20 s: a frame waited for the lookup";
    const auto state = game.Ask({{"cmd", "state"}}, Clock::now() + 10s);
    ASSERT_TRUE(state);
    const double seconds = SecondsSince(start);
    std::cout << "stalled lookup: game scene after " << seconds << " s of wall time\n";
    EXPECT_EQ((*state)["scene"], "Game");
    EXPECT_LT(seconds, kStallSeconds / 2.0);
    game.Send(nlohmann::json{{"cmd", "quit"}}.dump());
    EXPECT_EQ(game.Finish(10s), 0);
  }

  {
    // A lookup still running when the game is told to end.
    ChildGame game(
        {folder.Path() / "save", 1, {"--config", config.string()}, folder.Path() / "second.log"});
    ASSERT_TRUE(game.Started());
    const auto sent = game.Ask({{"cmd", "frames"}, {"n", 60}}, Clock::now() + 20s);
    ASSERT_TRUE(sent && (*sent)["ok"] == true);
    ASSERT_TRUE(game.Send(nlohmann::json{{"cmd", "frames"}, {"n", 216000}}.dump()));
    std::this_thread::sleep_for(200ms);
    const auto signalled = Clock::now();
    game.Signal(SIGTERM);
    const int status = game.Finish(std::chrono::seconds(kStallSeconds * 2));
    const double seconds = SecondsSince(signalled);
    std::cout << "stalled lookup: ended " << seconds * 1000.0 << " ms after SIGTERM\n";
    EXPECT_EQ(status, 0);
    EXPECT_LT(seconds, kStallSeconds / 4.0);
  }
}

}  // namespace
}  // namespace hardening
