/*
 * Checks that player reports are kept in the settings store until an inbox takes them. Enqueue
 * writes a report without needing an engine; a controller component, once started, sends the
 * waiting ones while the engine is stepped. The store therefore links the parts: tests swap or
 * reopen it and start new engines to imitate a restart. The inbox's status decides whether a
 * report leaves the queue or stays for another attempt.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "CommunityTestSupport.h"
#include "community/LaporanController.h"
#include "platform/Config.h"
#include "platform/SettingsStore.h"

namespace {

using community_test::LogCapture;
using community_test::LoopbackServer;
using community_test::PollingEngine;
using community_test::RunFramesUntil;
using community_test::TemporaryFolder;

// An inbox stand-in that records the report bodies and answers with a chosen status.
struct ReportInbox {
  // The route is registered before the server starts, and it captures this, so the object must
  // stay where it was built.
  explicit ReportInbox(int status = 201) : status(status) {
    loopback.server.Post("/lapor",
                         [this](const httplib::Request& request, httplib::Response& response) {
                           // The server handles requests away from the test's own thread, so the
                           // lists are guarded here and in Bodies.
                           std::lock_guard lock(mutex);
                           bodies.push_back(request.body);
                           types.push_back(request.get_header_value("Content-Type"));
                           response.status = this->status;
                         });
    loopback.Start();
  }
  // Returns a copy made under the lock, which the caller can examine while more reports arrive.
  std::vector<std::string> Bodies() {
    std::lock_guard lock(mutex);
    return bodies;
  }
  LoopbackServer loopback;
  std::mutex mutex;
  std::vector<std::string> bodies;
  std::vector<std::string> types;
  int status;
};

class LaporanControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Config::Clear();
    // The queue lives in the installed settings, so a new in-memory store starts each test with no
    // reports.
    platform::InstallSettings(platform::SettingsStore::InMemory());
  }
  void TearDown() override {
    platform::Config::Clear();
    platform::InstallSettings(nullptr);
  }
  static void UseReportUri(const std::string& url) {
    platform::Config::Set("community.reportUri", "\"" + url + "\"");
  }
  LaporanController* StartController(PollingEngine& game) {
    auto* controller =
        game.engine->CreateObject("LaporanController")->AddComponent<LaporanController>();
    game.runner->RunFrames(1);
    return controller;
  }
  LogCapture log;
};

TEST_F(LaporanControllerTest, ReportsMadeOfflineWaitAndGoOutInOrderOnceTheInboxAnswers) {
  UseReportUri("http://127.0.0.1:" + std::to_string(community_test::ClosedPort()) + "/lapor");
  ASSERT_TRUE(LaporanController::Enqueue(0, 7, 123456, 0));
  ASSERT_TRUE(LaporanController::Enqueue(3, 12, 123456, 3));
  {
    // The inner scope ends this engine and its controller. Whatever the second engine sends can
    // only come from the settings store.
    PollingEngine game;
    LaporanController* controller = StartController(game);
    ASSERT_TRUE(RunFramesUntil(*game.runner, [&] { return !controller->IsSending(); }));
    EXPECT_EQ(LaporanController::PendingCount(), 2)
        << "a report that did not reach the inbox was dropped";
  }

  ReportInbox inbox;
  UseReportUri(inbox.loopback.Url("/lapor"));
  PollingEngine game;
  LaporanController* controller = StartController(game);
  ASSERT_TRUE(RunFramesUntil(*game.runner, [&] { return LaporanController::PendingCount() == 0; }));
  EXPECT_FALSE(controller->IsSending());
  // Oldest first, with the reason number turned into a word: 0 is sent as jawaban-lain and 3 as
  // kurang-pantas.
  EXPECT_EQ(inbox.Bodies(),
            (std::vector<std::string>{"chapter=0&stage=7&version=123456&reason=jawaban-lain",
                                      "chapter=3&stage=12&version=123456&reason=kurang-pantas"}));
  EXPECT_EQ(inbox.types[0], "application/x-www-form-urlencoded");
}

TEST_F(LaporanControllerTest, TheQueueIsBoundedAndHoldsEachReportOnce) {
  // The reports differ only in their stage, which is enough to make them separate entries and fill
  // the queue exactly.
  for (int32_t stage = 1; stage <= LaporanController::kMaxPending; ++stage) {
    ASSERT_TRUE(LaporanController::Enqueue(1, stage, 5, 1)) << stage;
  }
  // The same report again is already kept; a new one finds no room.
  EXPECT_TRUE(LaporanController::Enqueue(1, 4, 5, 1));
  // Being full refuses only new reports. Repeating a stored one succeeds without taking another
  // place.
  EXPECT_FALSE(LaporanController::Enqueue(1, 99, 5, 1));
  EXPECT_FALSE(LaporanController::Enqueue(1, 3, 5, kLaporanReasonCount));
  EXPECT_EQ(LaporanController::PendingCount(), LaporanController::kMaxPending);
}

TEST_F(LaporanControllerTest, AWaitingReportSurvivesARestartOfTheGame) {
  TemporaryFolder folder("laporan");
  const auto file = folder.Path() / "settings.db";
  platform::InstallSettings(platform::SettingsStore::Open(file));
  ASSERT_TRUE(LaporanController::Enqueue(2, 9, 77, 1));
  // Opens the same file a second time, so the report counted next was read back from disk.
  platform::InstallSettings(platform::SettingsStore::Open(file));
  EXPECT_EQ(LaporanController::PendingCount(), 1);

  ReportInbox inbox;
  UseReportUri(inbox.loopback.Url("/lapor"));
  PollingEngine game;
  StartController(game);
  ASSERT_TRUE(RunFramesUntil(*game.runner, [&] { return LaporanController::PendingCount() == 0; }));
  EXPECT_EQ(inbox.Bodies(),
            std::vector<std::string>{"chapter=2&stage=9&version=77&reason=salah-ketik"});
}

// 400 and 409 are final, so the report is dropped just as after a 200. 429 and 503 are passing
// conditions and leave it waiting.
TEST_F(LaporanControllerTest, ARefusalForGoodIsNotRetriedButABusyInboxIs) {
  struct Case {
    int status;
    int32_t pendingAfter;
  };
  for (const Case& testCase :
       {Case{409, 0}, Case{400, 0}, Case{429, 1}, Case{503, 1}, Case{200, 0}}) {
    // A new store for each status keeps a report left by the 429 case out of the next count.
    platform::InstallSettings(platform::SettingsStore::InMemory());
    ReportInbox inbox(testCase.status);
    UseReportUri(inbox.loopback.Url("/lapor"));
    ASSERT_TRUE(LaporanController::Enqueue(0, 1, 1, 2));
    PollingEngine game;
    LaporanController* controller = StartController(game);
    // Not sending is also true before the first attempt, so the wait needs a received body as
    // well.
    ASSERT_TRUE(RunFramesUntil(
        *game.runner, [&] { return !inbox.Bodies().empty() && !controller->IsSending(); }));
    EXPECT_EQ(LaporanController::PendingCount(), testCase.pendingAfter)
        << "status " << testCase.status;
  }
}

}  // namespace
