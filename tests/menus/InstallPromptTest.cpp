#include <memory>
#include <ostream>
#include <string>

#include "menus/InstallPrompt.h"
#include "menus/MenuFixture.h"
#include "platform/InstallOffer.h"

namespace {

using Offer = platform::InstallOffer::State;

// The browser's side as the page would report it, set by each test.
struct FakeBrowser {
  Offer state{Offer::Unavailable};
  int asked{0};
};

class FakeOffer final : public platform::InstallOffer {
 public:
  explicit FakeOffer(std::shared_ptr<FakeBrowser> browser) : _browser(std::move(browser)) {}
  Offer Current() override { return _browser->state; }
  bool Ask() override {
    if (_browser->state != Offer::Available) return false;
    ++_browser->asked;
    _browser->state = Offer::Asking;
    return true;
  }

 private:
  std::shared_ptr<FakeBrowser> _browser;
};

class InstallPromptTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    platform::SetInstallation(std::make_unique<FakeOffer>(browser));
  }
  void TearDown() override {
    platform::SetInstallation(nullptr);
    MenuFixture::TearDown();
  }
  void ShowTitle() {
    StartSmallGame();
    ChangeScreen(GAME_SCENE::SCENE_TITLE);
    ASSERT_TRUE(Visible("title"));
  }
  // The browser changes its mind; the title follows on the next frame.
  void BrowserSays(Offer state) {
    browser->state = state;
    RunFrames(1);
  }
  bool ButtonShown() { return Visible("InstallApp"); }
  bool SubtitleShown() { return Visible("title/subtitle"); }
  int32_t Stored() { return Store().GetInt(InstallPrompt::kDoneKey, 0); }

  std::shared_ptr<FakeBrowser> browser = std::make_shared<FakeBrowser>();
};

TEST_F(InstallPromptTest, TheDesktopStandInNeverOffersAndTheSubtitleStays) {
  platform::SetInstallation(nullptr);
  ShowTitle();
  RunFrames(3);
  EXPECT_FALSE(ButtonShown());
  EXPECT_TRUE(SubtitleShown());
  EXPECT_FALSE(platform::Installation().Ask());
  EXPECT_EQ(State().at("install").at("offer"), "unavailable");
  EXPECT_FALSE(Store().HasKey(InstallPrompt::kDoneKey));
}

struct OfferCase {
  const char* name;
  Offer state;
  bool shown;
  int32_t stored;  // what the title keeps of it
  friend void PrintTo(const OfferCase& c, std::ostream* out) { *out << c.name; }
};

class InstallOfferStateTest : public InstallPromptTest,
                              public ::testing::WithParamInterface<OfferCase> {};

// Only an offer the browser actually makes shows the button; an installed or declined game
// is remembered, running as the installed app is not (the browser knows it is installed).
TEST_P(InstallOfferStateTest, TheButtonShowsOnlyWhileTheBrowserOffers) {
  const OfferCase& c = GetParam();
  ShowTitle();
  BrowserSays(c.state);
  EXPECT_EQ(ButtonShown(), c.shown);
  EXPECT_EQ(SubtitleShown(), !c.shown);
  EXPECT_EQ(Stored(), c.stored);
  EXPECT_EQ(State().at("install").at("shown"), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    States, InstallOfferStateTest,
    ::testing::Values(OfferCase{"Unavailable", Offer::Unavailable, false, 0},
                      OfferCase{"Available", Offer::Available, true, 0},
                      OfferCase{"Asking", Offer::Asking, false, 0},
                      OfferCase{"Accepted", Offer::Accepted, false, InstallPrompt::kInstalled},
                      OfferCase{"Dismissed", Offer::Dismissed, false, InstallPrompt::kDeclined},
                      OfferCase{"Standalone", Offer::Standalone, false, 0}),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

TEST_F(InstallPromptTest, APressAsksTheBrowserOnceAndADeclineIsNeverOfferedAgainEvenAfterARestart) {
  ShowTitle();
  BrowserSays(Offer::Available);
  ASSERT_TRUE(ButtonShown());
  EXPECT_EQ(Text("InstallApp/caption"), "Pasang di layar utama");

  test_support::PlayedSounds().clear();
  ASSERT_TRUE(Press("InstallApp"));
  EXPECT_EQ(browser->asked, 1);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"sfxConfirm"});
  EXPECT_FALSE(ButtonShown()) << "the browser's prompt is up: our button gives way at once";
  EXPECT_TRUE(SubtitleShown());

  BrowserSays(Offer::Dismissed);
  EXPECT_EQ(Stored(), InstallPrompt::kDeclined);
  // Browsers offer again later; the player has answered.
  BrowserSays(Offer::Available);
  EXPECT_FALSE(ButtonShown());

  // A new start of the game with the same saved progress.
  engine->LoadSceneImmediately(0);
  RunFrames(1);
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  RunFrames(2);
  EXPECT_FALSE(ButtonShown());
  EXPECT_TRUE(SubtitleShown());
  EXPECT_EQ(browser->asked, 1);
}

TEST_F(InstallPromptTest, AnInstallFromTheBrowsersMenuIsRememberedWithoutAPress) {
  ShowTitle();
  BrowserSays(Offer::Available);
  ASSERT_TRUE(ButtonShown());
  // The player leaves the title, installs from the browser's menu, and comes back.
  ChangeScreen(GAME_SCENE::SCENE_INGAME);
  browser->state = Offer::Accepted;
  RunFrames(2);
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  EXPECT_EQ(Stored(), InstallPrompt::kInstalled);
  BrowserSays(Offer::Available);
  EXPECT_FALSE(ButtonShown());
  EXPECT_EQ(browser->asked, 0);
}

TEST_F(InstallPromptTest, AnOfferWithdrawnBeforeThePressIsNotAskedAndStoresNothing) {
  ShowTitle();
  BrowserSays(Offer::Available);
  ASSERT_TRUE(ButtonShown());
  // Withdrawn between the last frame and the press (another tab installed it, say).
  browser->state = Offer::Unavailable;
  test_support::PlayedSounds().clear();
  Press("InstallApp");
  EXPECT_EQ(browser->asked, 0);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_FALSE(ButtonShown());
  EXPECT_FALSE(Store().HasKey(InstallPrompt::kDoneKey));
  // A later offer shows again: nothing was answered.
  BrowserSays(Offer::Available);
  EXPECT_TRUE(ButtonShown());
}

// Safari on an iPhone never offers to install, so the title said nothing about the home screen.
// It now tells how once: the hint shows at the first title visit, stays until it is read or the
// title is left, and never comes back, not even after a new start.
TEST_F(InstallPromptTest, ABrowserThatInstallsOnlyFromItsMenuGetsTheHintOnce) {
  ShowTitle();
  BrowserSays(Offer::ManualOnly);
  EXPECT_TRUE(Visible("CloseInstallHint"));
  EXPECT_EQ(Text("CloseInstallHint/caption"), "Tambahkan ke Layar Utama");
  EXPECT_FALSE(ButtonShown()) << "there is no prompt to show";
  EXPECT_FALSE(SubtitleShown()) << "the hint stands in the subtitle's place";
  EXPECT_EQ(State().at("install").at("offer"), "manual");
  EXPECT_EQ(State().at("install").at("hint"), true);
  EXPECT_FALSE(platform::Installation().Ask());

  RunFrames(3);
  EXPECT_TRUE(Visible("CloseInstallHint")) << "it stays while the title shows";
  ASSERT_TRUE(Press("CloseInstallHint"));
  EXPECT_FALSE(Visible("CloseInstallHint"));
  EXPECT_TRUE(SubtitleShown());
  EXPECT_EQ(Store().GetInt(InstallPrompt::kHintShownKey, 0), 1);

  engine->LoadSceneImmediately(0);
  RunFrames(1);
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  RunFrames(2);
  EXPECT_FALSE(Visible("CloseInstallHint"));
  EXPECT_TRUE(SubtitleShown());
}

TEST_F(InstallPromptTest, LeavingTheTitleEndsTheHintsOneShowing) {
  ShowTitle();
  BrowserSays(Offer::ManualOnly);
  ASSERT_TRUE(Visible("CloseInstallHint"));
  ChangeScreen(GAME_SCENE::SCENE_INGAME);
  RunFrames(1);
  ChangeScreen(GAME_SCENE::SCENE_TITLE);
  RunFrames(1);
  EXPECT_FALSE(Visible("CloseInstallHint"));
  EXPECT_TRUE(SubtitleShown());
}

}  // namespace
