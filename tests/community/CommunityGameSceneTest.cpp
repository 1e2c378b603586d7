/*
 * Plays the community features through the full game scene: sending a riddle to a form, and
 * opening the support links. The fixture fills the configuration with test addresses and makes the
 * link service record instead of open, then undoes its configuration after each test. The riddle
 * test sends JSON commands to the automation driver and runs frames until the request ends, while
 * a loopback server captures what was posted. The link test invokes button listeners directly and
 * compares the recorded link and the resulting scene. Configuration, link service and HTTP client
 * are shared by the whole process, so each test must start and end with them cleared.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "CommunityTestSupport.h"
#include "app/Automation.h"
#include "community/SupportManager.h"
#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/LinkOpener.h"
#include "platform/Widgets.h"
#include "support/GameSceneFixture.h"

namespace {

using community_test::LoopbackServer;
using community_test::RunFramesUntil;

// The whole game scene, with the riddle form on a loopback server and the link service
// recording links, driven the way the automation driver drives it.
class CommunityGameSceneTest : public GameSceneFixture {
 protected:
  void SetUp() override {
    GameSceneFixture::SetUp();
    platform::Config::Clear();
    // Values are given as JSON text, which is why the strings carry their own inner quotes.
    platform::Config::Set("support.storeUrl", "\"https://toko.contoh/dorimba\"");
    platform::Config::Set("support.riddleFormUrl", "\"https://formulir.contoh/viewform?c=0&w=1\"");
    platform::Config::Set("support.email", "\"halo@contoh.id\"");
    platform::LinkOpener::SetMode(platform::LinkOpener::Mode::Record);
    platform::LinkOpener::ClearLastOpenedLink();
  }
  void TearDown() override {
    // Requests are cancelled and the client polled while the scene still exists, before the base
    // class tears it down, so that a late reply does not reach a destroyed scene or the next test.
    platform::http::Client::Instance().CancelAll();
    platform::http::Client::Instance().Poll();
    GameSceneFixture::TearDown();
    platform::Config::Clear();
    platform::LinkOpener::ClearLastOpenedLink();
  }

  // Goes through text both ways, as a command from outside would, so the driver's parsing and
  // printing are exercised too.
  nlohmann::json Command(AutomationDriver& driver, const nlohmann::json& command) {
    return nlohmann::json::parse(driver.Handle(command.dump()));
  }
  // The first object with this id decides. An id absent from the tree counts as not visible, so a
  // false result does not tell hidden from missing.
  static bool Visible(const nlohmann::json& tree, const std::string& id) {
    for (const auto& object : tree["objects"]) {
      if (object["id"] == id) return object["visible"].get<bool>();
    }
    return false;
  }
};

struct FormReplyCase {
  const char* name;
  std::size_t replyBytes;  // the page the form answers with, status 200
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const FormReplyCase& c, std::ostream* out) { *out << c.name; }
};

class FormReplyTest : public CommunityGameSceneTest,
                      public ::testing::WithParamInterface<FormReplyCase> {};

// Regression (the long reply): the HTTP client's 16 MiB cap on reply bodies turned a form that
// accepted the riddle with a large reply page into a failed send; the reply is never read.
TEST_P(FormReplyTest, APlayerTypesARiddleSendsItAndIsThanked) {
  LoopbackServer form;
  std::string body;
  const std::string reply(GetParam().replyBytes, 'r');
  form.server.Post("/formResponse",
                   [&](const httplib::Request& request, httplib::Response& response) {
                     // The handler runs on the server's side while the test runs frames; the test
                     // reads hits and body only after the send has ended.
                     ++form.hits;
                     body = request.body;
                     if (!reply.empty()) response.set_content(reply, "text/html");
                   });
  form.Start();
  platform::Config::Set("community.formUri", "\"" + form.Url("/formResponse") + "\"");
  StartGameScene();
  AutomationDriver driver(*engine, *runner);

  auto* popup = engine->FindById("_ShowKirimTebakan");
  ASSERT_NE(popup, nullptr);
  popup->SetActive(true);
  RunFrames(1);
  // With the fields still empty the button must be disabled, and a tap on it must be refused
  // rather than quietly accepted.
  EXPECT_EQ(Command(driver, {{"cmd", "state"}})["kirimTebakan"]["buttonInteractable"], false);
  EXPECT_FALSE(Command(driver, {{"cmd", "tap"}, {"id", "Button_KirimTebakan"}})["ok"]);

  // The texts include a question mark, spaces, a hyphen and a line break, so that the posted body
  // below shows how each is encoded.
  for (const auto& [id, text] :
       {std::pair{"kirim/Nama", "Budi"}, std::pair{"kirim/Soal", "Hewan apa yang paling kuat?"},
        std::pair{"kirim/Jawaban", "Kuda-kudaan"},
        std::pair{"kirim/Alasan", "Karena\nbisa diangkat anak kecil"}}) {
    ASSERT_EQ(Command(driver, {{"cmd", "text"}, {"id", id}, {"text", text}})["ok"], true) << id;
  }
  EXPECT_EQ(Command(driver, {{"cmd", "state"}})["kirimTebakan"]["buttonInteractable"], true);
  ASSERT_EQ(Command(driver, {{"cmd", "tap"}, {"action", "OnButtonKirimClicked"}})["ok"], true);
  // No frame has run since the tap, and replies are picked up by polling once per frame, so the
  // send must still be under way here.
  EXPECT_EQ(Command(driver, {{"cmd", "state"}})["kirimTebakan"]["sending"], true);

  ASSERT_TRUE(RunFramesUntil(*runner, [&] {
    return Command(driver, {{"cmd", "state"}})["kirimTebakan"]["sending"] == false;
  }));
  // Exactly one request: a reply taken for a failure must not lead to a second post.
  EXPECT_EQ(form.hits, 1);
  // Form encoding turns a space into +, the question mark into %3F and the line break into %0A,
  // while the hyphen stays as it is.
  EXPECT_EQ(body,
            "entry.2005620554=Budi&entry.1045781291=Hewan+apa+yang+paling+kuat%3F"
            "&entry.1065046570=Kuda-kudaan&entry.1166974658=Karena%0Abisa+diangkat+anak+kecil");
  EXPECT_TRUE(Visible(Command(driver, {{"cmd", "tree"}}), "TerimaKasih/label"));
}

// 17 shifted left by 20 is 17,825,792 bytes, just over the 16 MiB cap of 16,777,216. The last
// argument makes the case name the suffix of the test name, so names must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Replies, FormReplyTest,
                         ::testing::Values(FormReplyCase{"Empty", 0},
                                           FormReplyCase{"SeventeenMebibytes",
                                                         std::size_t{17} << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommunityGameSceneTest, TheSupportButtonsOfTheTitleAndTheRateAnswersOpenTheirLinks) {
  StartGameScene();
  const std::string mail =
      SupportManager::FeedbackMailLink("halo@contoh.id", platform::DeviceInfo::Current());
  struct Link {
    const char* id;
    std::string link;
    bool toTheGame;  // the title's links keep the title
  };
  const Link buttons[] = {
      {"title/links/KritikSaran", mail, false},
      {"title/links/BeriNilai", "https://toko.contoh/dorimba", false},
      {"title/links/KirimTebakanWeb", "https://formulir.contoh/viewform?c=0&w=1", false},
      {"rate/OnRateUs", "https://toko.contoh/dorimba", true},
      {"review/OnRateUs", "https://toko.contoh/dorimba", true},
  };
  for (const auto& [id, link, toTheGame] : buttons) {
    SCOPED_TRACE(id);
    // Several buttons share the store link, so without clearing, a button that opened nothing
    // could pass on the link of the one before.
    platform::LinkOpener::ClearLastOpenedLink();
    auto* object = engine->FindById(id);
    ASSERT_NE(object, nullptr);
    // Pressed through its listeners: the panels it stands on open only on their screens.
    GameController::Instance->UpdateScene(GAME_SCENE::SCENE_TITLE);
    object->GetComponent<platform::Button>()->InvokeListeners();
    EXPECT_EQ(platform::LinkOpener::LastOpenedLink(), link);
    // The scene was set back to the title just before the press, so a change to the game can only
    // come from this button.
    EXPECT_EQ(GameController::_curScene,
              toTheGame ? GAME_SCENE::SCENE_INGAME : GAME_SCENE::SCENE_TITLE);
    EXPECT_EQ(AutomationDriver::DescribeState(*engine)["lastOpenedLink"], link);
  }
}

}  // namespace
