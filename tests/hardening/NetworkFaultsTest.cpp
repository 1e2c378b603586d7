// A bad network never stops the game: against servers on 127.0.0.1 that never answer, reset
// the connection mid-body, trickle a byte a second or send more than the game accepts, and
// against a refused port, the loading screen reaches the game scene within one request's time
// budget with a table that plays (the downloaded one when only the version failed with an
// error, else the built-in one), and the riddle post reports false.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <vector>

#include "FaultServer.h"
#include "community/KirimTebakanController.h"
#include "content/LoadingHarness.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/FrameServices.h"
#include "platform/Http.h"
#include "platform/headless/HeadlessRunner.h"

namespace hardening {
namespace {

using Clock = std::chrono::steady_clock;

enum class Fault { kSilent, kResetMidBody, kTrickle, kHugeBody, kHugeUnannounced, kRefused };

const char* NameOf(Fault fault) {
  switch (fault) {
    case Fault::kSilent:
      return "NeverAnswers";
    case Fault::kResetMidBody:
      return "ResetsMidBody";
    case Fault::kTrickle:
      return "TricklesAByteASecond";
    case Fault::kHugeBody:
      return "SendsAHugeBody";
    case Fault::kHugeUnannounced:
      return "SendsAHugeBodyWithoutLength";
    case Fault::kRefused:
      return "RefusesTheConnection";
  }
  return "?";
}

// Only the two slow faults make a request run out of its budget; the others end it at once.
bool RunsOutOfTime(Fault fault) { return fault == Fault::kSilent || fault == Fault::kTrickle; }

constexpr Fault kFaults[] = {Fault::kSilent,   Fault::kResetMidBody,    Fault::kTrickle,
                             Fault::kHugeBody, Fault::kHugeUnannounced, Fault::kRefused};

// The address of a faulty endpoint: a misbehaving server, or a port nobody listens on.
class FaultyEndpoint {
 public:
  explicit FaultyEndpoint(Fault fault) {
    switch (fault) {
      case Fault::kSilent:
        _server.emplace(Misbehaviour::kSilent);
        break;
      case Fault::kResetMidBody:
        _server.emplace(Misbehaviour::kResetMidBody);
        break;
      case Fault::kTrickle:
        _server.emplace(Misbehaviour::kTrickle);
        break;
      case Fault::kHugeBody:
        _server.emplace(Misbehaviour::kHugeBody);
        break;
      case Fault::kHugeUnannounced:
        _server.emplace(Misbehaviour::kHugeUnannounced);
        break;
      case Fault::kRefused:
        _refusedPort = RefusedPort();
        break;
    }
  }
  std::string Url(const std::string& path) const {
    return _server ? _server->Url(path) : "http://127.0.0.1:" + std::to_string(_refusedPort) + path;
  }
  bool Ready() const { return _server ? _server->Port() > 0 : _refusedPort > 0; }

 private:
  std::optional<FaultServer> _server;
  int _refusedPort{0};
};

enum class Endpoint { kVersion, kBundle };

struct LoadingFault {
  Endpoint endpoint;
  Fault fault;
  friend void PrintTo(const LoadingFault& value, std::ostream* out) {
    *out << (value.endpoint == Endpoint::kVersion ? "version " : "bundle ") << NameOf(value.fault);
  }
};

std::vector<LoadingFault> AllLoadingFaults() {
  std::vector<LoadingFault> cases;
  for (const Endpoint endpoint : {Endpoint::kVersion, Endpoint::kBundle}) {
    for (const Fault fault : kFaults) cases.push_back({endpoint, fault});
  }
  return cases;
}

constexpr int kDownloadedRiddles{12};
constexpr double kRequestBudgetSeconds{5.0};
constexpr int kFramesPerSecond{60};

class TheLoadingScreenFacingAFaulty : public loading_test::LoadingScreenHarness,
                                      public testing::WithParamInterface<LoadingFault> {};

TEST_P(TheLoadingScreenFacingAFaulty, EndpointReachesAPlayableGameWithinOneRequestsBudget) {
  const LoadingFault& testCase = GetParam();
  // The real cap, which the huge bodies cross.
  SetSetting("content.maxBytes", "16777216");
  FaultServer goodVersion(Misbehaviour::kNone, "ManifestFileVersion: 0\nCRC: 470011\nHashes:\n");
  FaultServer goodBundle(Misbehaviour::kNone,
                         loading_test::ZipOf(loading_test::DownloadedQuiz(kDownloadedRiddles)));
  FaultyEndpoint faulty(testCase.fault);
  ASSERT_TRUE(goodVersion.Port() > 0 && goodBundle.Port() > 0 && faulty.Ready());
  const bool versionFaulty = testCase.endpoint == Endpoint::kVersion;
  SetSetting(
      "content.android.manifestUrl",
      "\"" + (versionFaulty ? faulty.Url("/version.txt") : goodVersion.Url("/version.txt")) + "\"");
  SetSetting("content.android.assetUrl",
             "\"" + (versionFaulty ? goodBundle.Url("/quiz.zip") : faulty.Url("/quiz.zip")) + "\"");

  const auto started = Clock::now();
  const loading_test::LoadingRun run = RunLoadingScreen();
  const double wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::cout << "loading with a faulty " << (versionFaulty ? "version endpoint" : "bundle")
            << " that " << NameOf(testCase.fault) << ": game scene after " << run.framesToGame
            << " frames, " << wallSeconds << " s\n";

  ASSERT_TRUE(run.reachedGame);
  // Only the faulty request may wait, and no longer than its budget (plus a second of frames).
  EXPECT_LE(run.framesToGame,
            static_cast<uint64_t>((kRequestBudgetSeconds + 1.0) * kFramesPerSecond));
  const auto& table = PlayableTable();
  // A version request that fails with an error still lets the bundle be asked for; one that
  // runs out of time skips it, and a failed bundle leaves the built-in table.
  const bool downloaded = versionFaulty && !RunsOutOfTime(testCase.fault);
  if (downloaded) {
    EXPECT_EQ(table.size(), static_cast<std::size_t>(kDownloadedRiddles));
  } else {
    EXPECT_EQ(table.size(), BuiltInRiddleCount());
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, TheLoadingScreenFacingAFaulty,
                         testing::ValuesIn(AllLoadingFaults()),
                         [](const testing::TestParamInfo<LoadingFault>& info) {
                           return std::string(info.param.endpoint == Endpoint::kVersion
                                                  ? "Version"
                                                  : "Bundle") +
                                  NameOf(info.param.fault);
                         });

// What one subscription to a riddle post delivered.
struct PostOutcome {
  std::vector<bool> values;
  int completions{0};
};

class ARiddlePostToAServerThat : public testing::TestWithParam<Fault> {
 protected:
  void SetUp() override {
    platform::Config::Clear();
    std::string error;
    ASSERT_TRUE(platform::Config::LoadFile(DORIMBA_SOURCE_DIR "/data/config.json", &error))
        << error;
    platform::InstallFrameServices(engine);
  }
  void TearDown() override {
    platform::http::Client::Instance().CancelAll();
    platform::http::Client::Instance().Poll();
    platform::Config::Clear();
  }

  platform::Engine engine;
  platform::HeadlessRunner runner{engine};
};

// Frames the post may take at most before the test calls it stuck (paced to real time while
// the request is in flight, so this is also a bound in seconds).
constexpr int kMaxPostFrames{60 * kFramesPerSecond};

// A post is judged by its status alone: a server that answers 200 and then sends a huge page
// has accepted the riddle (the page is thrown away unread); every other fault is a failure.
bool PostAccepted(Fault fault) {
  return fault == Fault::kHugeBody || fault == Fault::kHugeUnannounced;
}

TEST_P(ARiddlePostToAServerThat, EndsWithTheOutcomeItsStatusTells) {
  FaultyEndpoint faulty(GetParam());
  ASSERT_TRUE(faulty.Ready());
  platform::Config::Set("community.formUri", "\"" + faulty.Url("/formResponse") + "\"");
  // A short limit keeps the slow cases quick; the configured one is longer.
  platform::Config::Set("community.sendTimeout", "3.0");

  PostOutcome outcome;
  const auto started = Clock::now();
  platform::Subscription subscription =
      KirimTebakanController::TrySendTebakan(
          {"Rina", "Apa yang naik tapi tak pernah turun?", "UMUR", "Karena umur"})
          .Subscribe([&outcome](const bool& sent) { outcome.values.push_back(sent); },
                     [&outcome] { ++outcome.completions; });
  int frames = 0;
  for (; frames < kMaxPostFrames && outcome.completions == 0; ++frames) runner.RunFrames(1);
  std::cout << "riddle post to a server that " << NameOf(GetParam()) << ": outcome after " << frames
            << " frames, " << std::chrono::duration<double>(Clock::now() - started).count()
            << " s\n";

  ASSERT_EQ(outcome.completions, 1) << "the post never ended";
  EXPECT_EQ(outcome.values, std::vector<bool>{PostAccepted(GetParam())});
}

INSTANTIATE_TEST_SUITE_P(Faults, ARiddlePostToAServerThat, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) {
                           return std::string(NameOf(info.param));
                         });

}  // namespace
}  // namespace hardening
