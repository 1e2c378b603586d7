/*
 * Checks the links that lead players out of the game: feedback mail, store page and riddle form.
 * The first tests call the escaping and the mail assembly directly as pure functions. The others
 * build a small scene whose link service only records, so a test can read which address would have
 * been opened. Addresses come from the shared config, and the current screen and its change event
 * are also static, which is why the fixture resets them around each test. Options for the scene
 * must be set before Start, because that is when it is built.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "community/CommunityScene.h"
#include "community/SupportManager.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "platform/Config.h"
#include "platform/DeviceInfo.h"
#include "platform/Engine.h"
#include "platform/LinkOpener.h"
#include "platform/Widgets.h"

namespace {

struct EscapeCase {
  const char* name;
  // A std::string with its own length rather than a C string, since some cases hold control bytes
  // and a NUL in the middle.
  std::string text;
  std::string escaped;
  friend void PrintTo(const EscapeCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, EscapesByteForByte) {
  EXPECT_EQ(SupportManager::MyEscapeURL(GetParam().text), GetParam().escaped);
}

// Unlike form encoding, a blank becomes %20 and hex digits are lower case, so "a+b c" gives
// a%2bb%20c. Bytes are escaped one at a time: Ñ is C3 91 in UTF-8 and gives %c3%91.
INSTANTIATE_TEST_SUITE_P(
    Texts, EscapeTest,
    ::testing::Values(
        EscapeCase{"Empty", "", ""},
        EscapeCase{"Subject", "TTS DORIMBA Kritik dan Saran",
                   "TTS%20DORIMBA%20Kritik%20dan%20Saran"},
        EscapeCase{"ModelWithBlankSlashAndNonAscii", "Pixel 7/Pro Ñ", "Pixel%207%2fPro%20%c3%91"},
        EscapeCase{"PlusIsNotABlank", "a+b c", "a%2bb%20c"},
        EscapeCase{"TheTwentyFiveCharacters", "!\"#$%&'+,/:;<=>?@[\\]^`{|}",
                   "%21%22%23%24%25%26%27%2b%2c%2f%3a%3b%3c%3d%3e%3f%40%5b%5c%5d%5e%60%7b%7c%7d"},
        EscapeCase{"KeptAsTheyAre", "Az09-._~*()", "Az09-._~*()"},
        EscapeCase{"ControlBytesAndDelete", std::string("\t\n\r\x01\x7f", 5), "%09%0a%0d%01%7f"},
        EscapeCase{"NulByte", std::string("a\0b", 3), "a%00b"},
        EscapeCase{"FourByteLetter", "🐔", "%f0%9f%90%94"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

// Runs through all 256 byte values, so a character left out of the named cases cannot slip by.
TEST(EscapeAllBytes, OnlyLettersDigitsAndTheUnreservedMarksStay) {
  // Every printable character that is not escaped, written out independently of the code.
  const std::string kept = "()*-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~";
  constexpr char kHex[] = "0123456789abcdef";
  for (int byte = 0; byte < 256; ++byte) {
    // May be negative from 128 upward; the hex digits below are therefore taken from the int.
    const char character = static_cast<char>(byte);
    std::string expected;
    if (byte == ' ') {
      expected = "%20";
    } else if (kept.find(character) != std::string::npos) {
      expected = std::string(1, character);
    } else {
      // High half first: for '+', 0x2b, the indexes are 2 and 11, which gives %2b.
      expected = {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
    EXPECT_EQ(SupportManager::MyEscapeURL(std::string(1, character)), expected) << "byte " << byte;
  }
}

// Fixed details with a blank, a slash, a plus and brackets, so that the expected links can be
// written out in full on any machine.
const platform::DeviceDetails kDevice{"Pixel 7/Pro+", "Android 14 (API 34)", "HP Budi",
                                      platform::DeviceType::Handheld,
                                      "0123456789abcdef0123456789abcdef"};

TEST(FeedbackMail, TheWorkedExampleOfTheSubjectAndTheBodyStart) {
  const std::string link = SupportManager::FeedbackMailLink("halo@dorimba.id", kDevice);
  EXPECT_EQ(SupportManager::MyEscapeURL(SupportManager::kFeedbackSubject),
            "TTS%20DORIMBA%20Kritik%20dan%20Saran");
  const std::string bodyStart =
      "&body=Ketik%20kritik%20dan%20saranmu%20di%20sini%0a%0a%0a%0a________________%0a%20Model%3a%"
      "20"
      "Pixel%207%2fPro%2b";
  EXPECT_NE(link.find(bodyStart), std::string::npos) << link;
}

// The address keeps its + and @ as they are, while subject and body are escaped. The comparison is
// exact, so the order of the device lines and the blank after the build number count too.
TEST(FeedbackMail, TheLinkIsAssembledInOrderWithOnlySubjectAndBodyEscaped) {
  EXPECT_EQ(SupportManager::FeedbackMailLink("halo+tim@dorimba.id", kDevice),
            "mailto:halo+tim@dorimba.id"
            "?subject=TTS%20DORIMBA%20Kritik%20dan%20Saran"
            "&body=Ketik%20kritik%20dan%20saranmu%20di%20sini%0a%0a%0a%0a________________%0a"
            "%20Model%3a%20Pixel%207%2fPro%2b"
            "%0a%20OS%3a%20Android%2014%20(API%2034)"
            "%0a%20Name%3a%20HP%20Budi"
            "%0a%20Type%3a%20Handheld"
            "%0a%20UID%3a%200123456789abcdef0123456789abcdef"
            "%0a%20Game%20Version%3a%201.0%0a%20Build%20ID%3a%201%20");
}

constexpr const char* kStore = "https://toko.contoh/app?id=dorimba";
// Contains ? and &, which would come out changed if an address were escaped before being opened.
constexpr const char* kForm = "https://formulir.contoh/viewform?c=0&w=1";
constexpr const char* kMail = "halo@contoh.id";

// A small game scene: the game controller and the support links, with the three addresses
// configured and the link service recording instead of opening.
class SupportManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameController::ResetStaticState();
    EventManager::ClearAllForTesting();
    platform::Config::Clear();
    platform::Config::Set("support.storeUrl", std::string("\"") + kStore + "\"");
    platform::Config::Set("support.riddleFormUrl", std::string("\"") + kForm + "\"");
    platform::Config::Set("support.email", std::string("\"") + kMail + "\"");
    // In this mode an opened link is only remembered, and no browser or mail program starts during
    // the tests.
    platform::LinkOpener::SetMode(platform::LinkOpener::Mode::Record);
    platform::LinkOpener::ClearLastOpenedLink();
    engine = std::make_unique<platform::Engine>();
    // Registers the builder without running it. It reads the two flags when the scene loads, so a
    // test can still set them after SetUp.
    engine->RegisterScene("Game", [this](platform::Engine& built) {
      built.CreateObject("GameController")->AddComponent<GameController>();
      canvas = built.CreateObject("Canvas");
      GameSceneHandles handles;
      handles.canvas = canvas;
      // Must come before BuildCommunity, which receives the row and the rate buttons through the
      // handles.
      if (withScreens) BuildOtherScreensPlaces(built, handles);
      BuildCommunity(built, handles);
      // The games service puts its own button into the same row after the support links.
      if (withGamesButton) {
        auto* games = built.CreateObject("title/links/Button_GPG", built.FindById("title/links"));
        games->width = 100.0f;
        games->height = 100.0f;
        games->AddComponent<platform::Button>();
      }
    });
  }
  void TearDown() override {
    // The engine goes first, while the static events its components may use are still in place.
    engine.reset();
    EventManager::ClearAllForTesting();
    platform::Config::Clear();
    platform::LinkOpener::ClearLastOpenedLink();
  }

  // What the title and puzzle screens leave for the support buttons.
  // The places the title screen and the puzzle screen hand on.
  void BuildOtherScreensPlaces(platform::Engine& built, GameSceneHandles& handles) {
    auto* links = built.CreateObject("title/links", canvas);
    links->width = 660.0f;
    links->height = 110.0f;
    handles.titleLinks = links;
    auto* rateUs = built.CreateObject("_goRateUs", canvas);
    auto* rate = built.CreateObject("rate/OnRateUs", rateUs)->AddComponent<platform::Button>();
    // Only names the action. The button is passed on in the handles so that BuildCommunity can
    // connect it to the store link.
    rate->action = "OnRateUs";
    auto* review = built.CreateObject("_ShowReview", canvas);
    auto* reviewRate =
        built.CreateObject("review/OnRateUs", review)->AddComponent<platform::Button>();
    reviewRate->action = "OnRateUs";
    handles.storeLinkAnswers = {rate, reviewRate};
  }

  // Loads the scene and runs one frame before looking up the component. The recorder subscribes
  // last, so screen changes made while the scene starts are not in the list.
  void Start() {
    engine->LoadSceneImmediately(0);
    engine->Step(1.0f / 60.0f);
    support = engine->FindById("SupportManager")->GetComponent<SupportManager>();
    ASSERT_NE(support, nullptr);
    EventManager::onChangeGameSceneEvent.Subscribe(
        ChangeGameScene::Bind<&SupportManagerTest::OnScreenChange>(this));
  }

  // Records, at the moment of each screen change, which link had been opened by then.
  void OnScreenChange(GAME_SCENE scene) {
    screenChanges.push_back(scene);
    linkAtScreenChange.push_back(platform::LinkOpener::LastOpenedLink());
  }

  // Gives null both for an unknown id and for an object without a button.
  platform::Button* ButtonById(const char* id) const {
    auto* object = engine->FindById(id);
    return object != nullptr ? object->GetComponent<platform::Button>() : nullptr;
  }

  bool withScreens{false};
  bool withGamesButton{false};
  std::unique_ptr<platform::Engine> engine;
  platform::GameObject* canvas{nullptr};
  SupportManager* support{nullptr};
  std::vector<GAME_SCENE> screenChanges;
  // Runs parallel to screenChanges: the entry at an index is the link known at that change, empty
  // if none had been opened yet.
  std::vector<std::string> linkAtScreenChange;
};

struct OperationCase {
  const char* name;
  void (*operation)(SupportManager&);
  // A function rather than a ready string, so the device details are read when the test runs and
  // not while the case table is being built.
  std::function<std::string()> expectedLink;  // empty text: nothing is opened
  bool changesScreen;
  // Only looked at when the operation changes the screen.
  bool opensBeforeTheScreenChange;
  friend void PrintTo(const OperationCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class SupportOperationTest : public SupportManagerTest,
                             public ::testing::WithParamInterface<OperationCase> {};

// Runs one operation and compares the link, the screen and the order of the two. The order is
// visible because the recorder notes the last link at the moment the screen changes.
TEST_P(SupportOperationTest, OpensItsLinkAndChangesTheScreenInItsOrder) {
  Start();
  // Starts from a screen other than the expected one, so that a change to the game and no change
  // at all can be told apart.
  GameController::_curScene = GAME_SCENE::SCENE_RATE_US;
  const OperationCase& testCase = GetParam();

  testCase.operation(*support);

  const std::string expected = testCase.expectedLink();
  EXPECT_EQ(platform::LinkOpener::LastOpenedLink(), expected);
  if (!testCase.changesScreen) {
    EXPECT_TRUE(screenChanges.empty());
    EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_RATE_US);
    return;
  }
  ASSERT_EQ(screenChanges, std::vector<GAME_SCENE>{GAME_SCENE::SCENE_INGAME});
  EXPECT_EQ(GameController::_curScene, GAME_SCENE::SCENE_INGAME);
  // An operation that changes the screen first leaves an empty text here, since SetUp cleared the
  // last link.
  EXPECT_EQ(linkAtScreenChange.front(), testCase.opensBeforeTheScreenChange ? expected : "");
}

// The mail and form operations open their link and then return to the game; OnRateUs does it the
// other way round. LinkToRatePage opens the store but stays on the screen, and OnMoreGames does
// neither.
INSTANTIATE_TEST_SUITE_P(
    Operations, SupportOperationTest,
    ::testing::Values(
        OperationCase{
            "KirimEmail", [](SupportManager& support) { support.KirimEmail(); },
            [] { return SupportManager::FeedbackMailLink(kMail, platform::DeviceInfo::Current()); },
            true, true},
        OperationCase{"SendEmail", [](SupportManager& support) { support.SendEmail(); },
                      [] { return std::string(kForm); }, true, true},
        OperationCase{"OnSendEmail", [](SupportManager& support) { support.OnSendEmail(); },
                      [] { return std::string(kForm); }, true, true},
        OperationCase{"LinkToKirimTebakan",
                      [](SupportManager& support) { support.LinkToKirimTebakan(); },
                      [] { return std::string(kForm); }, true, true},
        OperationCase{"OnRateUs", [](SupportManager& support) { support.OnRateUs(); },
                      [] { return std::string(kStore); }, true, false},
        OperationCase{"LinkToRatePage", [](SupportManager& support) { support.LinkToRatePage(); },
                      [] { return std::string(kStore); }, false, false},
        OperationCase{"OnMoreGames", [](SupportManager& support) { support.OnMoreGames(); },
                      [] { return std::string(); }, false, false}),
    [](const ::testing::TestParamInfo<OperationCase>& info) {
      return std::string(info.param.name);
    });

TEST_F(SupportManagerTest, TheFeedbackMailCarriesThisDevicesDetails) {
  Start();
  support->KirimEmail();
  const std::string link = platform::LinkOpener::LastOpenedLink();
  const platform::DeviceDetails device = platform::DeviceInfo::Current();
  EXPECT_TRUE(link.starts_with("mailto:halo@contoh.id?subject=")) << link;
  EXPECT_NE(link.find("%0a%20Type%3a%20Desktop%0a"), std::string::npos) << link;
  // The identifier is compared unescaped, which holds as long as it consists of characters that
  // the escaping keeps.
  EXPECT_NE(link.find("%20UID%3a%20" + device.uniqueIdentifier + "%0a"), std::string::npos);
  EXPECT_NE(link.find("Model%3a%20" + SupportManager::MyEscapeURL(device.model) + "%0a"),
            std::string::npos);
}

TEST_F(SupportManagerTest, AnUnconfiguredAddressOpensNothingButTheScreenStillChanges) {
  // Takes away the addresses that SetUp stored, before the scene is built.
  platform::Config::Clear();
  Start();
  support->KirimEmail();
  support->LinkToKirimTebakan();
  support->OnRateUs();
  EXPECT_EQ(platform::LinkOpener::LastOpenedLink(), "");
  // One change for each of the three calls, although no link was opened: a missing address must
  // not leave the player stuck on the screen.
  EXPECT_EQ(screenChanges.size(), 3u);
}

TEST_F(SupportManagerTest, TheTitleButtonsAndTheRateAnswersCallTheirOperations) {
  // Without this the title row and the rate buttons would not exist, and the lookups below would
  // find nothing.
  withScreens = true;
  Start();
  struct Press {
    const char* id;
    const char* action;
    const char* text;
    std::string link;
    GAME_SCENE after;
  };
  // Regression: the title's links threw the player back into the last riddle; they keep the
  // title. The rate answers on the puzzle screen lead back to the game as before.
  const std::vector<Press> presses{
      {"title/links/KritikSaran", "OpenFeedbackMail", "Kritik & Saran",
       SupportManager::FeedbackMailLink(kMail, platform::DeviceInfo::Current()),
       GAME_SCENE::SCENE_TITLE},
      {"title/links/BeriNilai", "LinkToRatePage", "Beri Nilai", kStore, GAME_SCENE::SCENE_TITLE},
      {"title/links/KirimTebakanWeb", "OpenRiddleFormPage", "Kirim Soal", kForm,
       GAME_SCENE::SCENE_TITLE},
      {"rate/OnRateUs", "OnRateUs", nullptr, kStore, GAME_SCENE::SCENE_INGAME},
      {"review/OnRateUs", "OnRateUs", nullptr, kStore, GAME_SCENE::SCENE_INGAME},
  };
  for (const Press& press : presses) {
    SCOPED_TRACE(press.id);
    // Both the link and the screen are set back for each button, so a press that does nothing
    // cannot pass on what the one before it left.
    platform::LinkOpener::ClearLastOpenedLink();
    GameController::_curScene = GAME_SCENE::SCENE_TITLE;
    auto* button = ButtonById(press.id);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->action, press.action);
    // The rate answers are built here without a caption, so there is no text to compare.
    if (press.text != nullptr) {
      auto* label = button->gameObject()->GetComponentInChildren<platform::Label>();
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->Text(), press.text);
    }
    // Goes through the button itself and thus also proves that the action name was connected to an
    // operation.
    ASSERT_TRUE(button->Press());
    EXPECT_EQ(platform::LinkOpener::LastOpenedLink(), press.link);
    EXPECT_EQ(GameController::_curScene, press.after);
    EXPECT_EQ(AutomationDriver::DescribeState(*engine)["lastOpenedLink"], press.link);
  }
}

// Walks the row from left to right and checks that the four buttons neither overlap nor leave it,
// although the last one was added after the support links had been laid out.
TEST_F(SupportManagerTest, AButtonAnotherScreenAddsToTheTitleRowGetsRoomOfItsOwn) {
  withScreens = true;
  withGamesButton = true;
  Start();
  auto* row = engine->FindById("title/links");
  ASSERT_NE(row, nullptr);
  // Positions are measured from the centre of the parent, so a row 660 wide starts at -330 and
  // ends at 330.
  float previousRight = -row->width / 2.0f;
  std::vector<std::string> order;
  for (const auto& child : row->Children()) {
    SCOPED_TRACE(child->Id());
    order.push_back(child->Id());
    const float left = child->localPosition.x - child->width / 2.0f;
    const float right = child->localPosition.x + child->width / 2.0f;
    // The children must come in order from left to right, each starting no earlier than the
    // previous one ended.
    EXPECT_GE(left, previousRight);
    // The small allowance absorbs float rounding in a computed width of 100.
    EXPECT_GT(child->width, 100.0f - 0.01f);
    previousRight = right;
    // Caption and icon stay inside their button.
    if (auto* label = child->FindChild(child->Name() + "/label")) {
      EXPECT_LE(label->localPosition.x + label->width / 2.0f, child->width / 2.0f);
      EXPECT_GE(child->FindChild(child->Name() + "/icon")->localPosition.x -
                    child->FindChild(child->Name() + "/icon")->width / 2.0f,
                -child->width / 2.0f);
    }
  }
  EXPECT_LE(previousRight, row->width / 2.0f);
  // Making room moves or narrows the support links; the button from the other service keeps the
  // width it came with.
  EXPECT_EQ(engine->FindById("title/links/Button_GPG")->width, 100.0f);
  EXPECT_EQ(order,
            (std::vector<std::string>{"title/links/KritikSaran", "title/links/BeriNilai",
                                      "title/links/KirimTebakanWeb", "title/links/Button_GPG"}));
}

// Leaves withScreens off, so BuildCommunity gets only a canvas. It must then skip the title
// buttons yet still create the component, whose operations work when called directly.
TEST_F(SupportManagerTest, WithoutTheOtherScreensPlacesTheLinksStillWork) {
  Start();
  EXPECT_EQ(engine->FindById("title/links/KritikSaran"), nullptr);
  EXPECT_EQ(AutomationDriver::DescribeState(*engine)["lastOpenedLink"], "");
  support->OnRateUs();
  EXPECT_EQ(AutomationDriver::DescribeState(*engine)["lastOpenedLink"], kStore);
}

}  // namespace
