#include <gtest/gtest.h>

#include <array>
#include <string>

#include "CommunityTestSupport.h"
#include "app/Automation.h"
#include "community/CommunityScene.h"
#include "community/View_KirimTebakan.h"
#include "community/View_TerimaKasih.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "platform/Config.h"
#include "platform/LinkOpener.h"

namespace {

using community_test::LogCapture;
using community_test::LoopbackServer;
using community_test::PollingEngine;
using community_test::RunFramesUntil;

// The send-a-riddle popup as the puzzle screen leaves it (a hidden object), with the dialog
// and the community objects built into it, and a form server the test configures.
class KirimTebakanDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameController::ResetStaticState();
    EventManager::ClearAllForTesting();
    platform::Config::Clear();
    game.engine->RegisterScene("Game", [this](platform::Engine& engine) {
      auto* canvas = engine.CreateObject("Canvas");
      popup = engine.CreateObject("_ShowKirimTebakan", canvas);
      popup->SetActive(false);
      BuildKirimTebakanDialog(engine, popup);
      GameSceneHandles handles;
      handles.canvas = canvas;
      BuildCommunity(engine, handles);
    });
    game.engine->LoadSceneImmediately(0);
    game.runner->RunFrames(1);
    view = popup->GetComponent<View_KirimTebakan>();
    ASSERT_NE(view, nullptr);
    fields = {view->Nama, view->Soal, view->Jawaban, view->Alasan};
    view->onTebakanSuksesDikirim.Add(this, [this] { ++successes; });
  }
  void TearDown() override {
    platform::Config::Clear();
    EventManager::ClearAllForTesting();
  }

  // The form answers with `status`, or holds its answer until the gate opens.
  void StartForm(int status, bool gated = false) {
    form.server.Post("/formResponse", [this, status, gated](const httplib::Request& request,
                                                            httplib::Response& response) {
      ++form.hits;
      lastBody = request.body;
      if (gated) form.WaitAtGate();
      response.status = status;
    });
    form.Start();
    platform::Config::Set("community.formUri", "\"" + form.Url("/formResponse") + "\"");
  }

  void Open() {
    popup->SetActive(true);
    game.runner->RunFrames(1);
  }
  void Close() {
    popup->SetActive(false);
    game.runner->RunFrames(1);
  }
  // Typing and then leaving the field, as a player does.
  static void Enter(platform::InputField* field, const std::string& text) {
    field->SetText(text);
    field->EndEdit();
  }
  void FillAll() {
    Enter(view->Nama, "Budi");
    Enter(view->Soal, "Apa yang naik tapi tidak pernah turun?");
    Enter(view->Jawaban, "Umur");
    Enter(view->Alasan, "Karena umur terus bertambah");
  }
  bool Pressable() const { return view->Button_KirimTebakan->interactable; }
  bool WaitForOutcome() {
    return RunFramesUntil(*game.runner, [this] { return !view->isSendingTebakan; });
  }
  nlohmann::json State() const { return AutomationDriver::DescribeState(*game.engine); }

  LogCapture log;
  LoopbackServer form;
  PollingEngine game;
  platform::GameObject* popup{nullptr};
  View_KirimTebakan* view{nullptr};
  std::array<platform::InputField*, 4> fields{};
  int successes{0};
  std::string lastBody;
};

// Regression: the send button stayed grey until the last field was left, so a complete form
// looked unsendable. Typing is enough; emptying a field by typing takes the button away again.
TEST_F(KirimTebakanDialogTest, TypingIntoAllFourFieldsMakesTheButtonPressableWithoutLeavingOne) {
  Open();
  for (std::size_t k = 0; k + 1 < fields.size(); ++k) fields[k]->SetText("isi");
  game.runner->RunFrames(1);
  EXPECT_FALSE(Pressable());
  fields.back()->SetText("isi");
  game.runner->RunFrames(1);
  EXPECT_TRUE(Pressable());
  EXPECT_EQ(State()["kirimTebakan"]["buttonInteractable"], true);
  fields[1]->SetText("");
  game.runner->RunFrames(1);
  EXPECT_FALSE(Pressable());
  EXPECT_FALSE(view->Button_KirimTebakan->Press());
}

constexpr const char* kFieldNames[] = {"Nama", "Soal", "Jawaban", "Alasan"};

class OneEmptyFieldTest : public KirimTebakanDialogTest,
                          public ::testing::WithParamInterface<int> {};

TEST_P(OneEmptyFieldTest,
       ThreeFilledFieldsAndOneEmptyLeaveTheButtonNonPressableUntilTheLastIsFilled) {
  Open();
  const int empty = GetParam();
  for (int index = 0; index < 4; ++index) {
    Enter(fields[index], index == empty ? "" : "terisi");
  }
  EXPECT_FALSE(Pressable());

  Enter(fields[empty], "akhirnya");
  EXPECT_TRUE(Pressable());
  EXPECT_EQ(State()["kirimTebakan"]["buttonInteractable"], true);

  // Emptying any field again takes the button away.
  Enter(fields[(empty + 1) % 4], "");
  EXPECT_FALSE(Pressable());
}

INSTANTIATE_TEST_SUITE_P(EachField, OneEmptyFieldTest, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(kFieldNames[info.param]) + "Empty";
                         });

TEST_F(KirimTebakanDialogTest, FieldsOfOnlyBlanksCountAsFilledAndAreSentUnchanged) {
  StartForm(200);
  Open();
  Enter(view->Nama, " ");
  Enter(view->Soal, "  ");
  Enter(view->Jawaban, "   ");
  Enter(view->Alasan, "\t");
  ASSERT_TRUE(Pressable());

  ASSERT_TRUE(view->Button_KirimTebakan->Press());
  ASSERT_TRUE(WaitForOutcome());
  EXPECT_EQ(lastBody,
            "entry.2005620554=+&entry.1045781291=++&entry.1065046570=+++&entry.1166974658=%09");
  EXPECT_EQ(successes, 1);
}

// Regression: a sent form stayed open and filled, with the thank-you over one of its fields.
TEST_F(KirimTebakanDialogTest, ASentRiddleEmptiesAndClosesTheFormAndThanksThePlayer) {
  StartForm(200);
  Open();
  FillAll();
  ASSERT_TRUE(view->Button_KirimTebakan->Press());
  EXPECT_EQ(
      game.engine->FindById("Button_KirimTebakan/label")->GetComponent<platform::Label>()->Text(),
      View_KirimTebakan::kSendingCaption);
  ASSERT_TRUE(WaitForOutcome());
  EXPECT_FALSE(popup->ActiveSelf());
  for (auto* field : fields) EXPECT_EQ(field->Text(), "");

  EXPECT_EQ(successes, 1);
  EXPECT_NE(log.Text().find("Tebakan Berhasil Dikirim"), std::string::npos);
  ASSERT_NE(View_TerimaKasih::Instance, nullptr);
  EXPECT_TRUE(View_TerimaKasih::Instance->IsShowing());
  auto* thanks = game.engine->FindById("TerimaKasih/label");
  ASSERT_NE(thanks, nullptr);
  EXPECT_TRUE(thanks->ActiveInHierarchy());
  EXPECT_EQ(thanks->GetComponent<platform::Label>()->Text(),
            "Terima kasih! Tebakanmu sudah terkirim.");
  EXPECT_FALSE(Pressable());
  EXPECT_EQ(
      game.engine->FindById("Button_KirimTebakan/label")->GetComponent<platform::Label>()->Text(),
      View_KirimTebakan::kSendCaption);

  // A closed dialog no longer listens to its fields.
  for (auto* field : fields) Enter(field, "diam-diam");
  EXPECT_FALSE(Pressable());
  Open();
  for (auto* field : fields) EXPECT_EQ(field->Text(), "");
  for (auto* field : fields) EXPECT_EQ(field->onEndEdit.Count(), 1u);
  EXPECT_EQ(view->Button_KirimTebakan->onClick.Count(), 1u);
  EXPECT_FALSE(Pressable());
  EXPECT_TRUE(view->isNamaEmpty && view->isSoalEmpty && view->isJawabanEmpty &&
              view->isAlasanEmpty);

  game.runner->RunSeconds(View_TerimaKasih::kShowSeconds + 0.5);
  EXPECT_FALSE(thanks->ActiveInHierarchy());
}

TEST_F(KirimTebakanDialogTest, AFailedSendKeepsTheFieldsAndCanBeSentAgainAtOnce) {
  StartForm(500);
  Open();
  FillAll();
  ASSERT_TRUE(view->Button_KirimTebakan->Press());
  ASSERT_TRUE(WaitForOutcome());

  EXPECT_EQ(successes, 0);
  EXPECT_FALSE(View_TerimaKasih::Instance->IsShowing());
  EXPECT_EQ(view->Nama->Text(), "Budi");
  EXPECT_EQ(view->Alasan->Text(), "Karena umur terus bertambah");
  EXPECT_TRUE(popup->ActiveSelf());
  // The form is still complete: the player may try again without touching a field.
  game.runner->RunFrames(1);
  EXPECT_TRUE(Pressable());
  const std::string text = log.Text();
  const auto error = text.find("500 Internal Server Error");
  const auto failure = text.find("Tebakan Gagal Dikirim");
  ASSERT_NE(error, std::string::npos) << text;
  ASSERT_NE(failure, std::string::npos) << text;
  EXPECT_LT(error, failure);
}

TEST_F(KirimTebakanDialogTest, AnOutcomeThatArrivesAfterTheDialogClosedStillRaisesTheSuccess) {
  StartForm(200, /*gated=*/true);
  Open();
  FillAll();
  ASSERT_TRUE(view->Button_KirimTebakan->Press());
  ASSERT_TRUE(RunFramesUntil(*game.runner, [this] { return form.entered.load(); }));

  Close();
  EXPECT_TRUE(view->isSendingTebakan);
  EXPECT_EQ(State()["kirimTebakan"]["sending"], true);
  form.Release();
  ASSERT_TRUE(WaitForOutcome());

  EXPECT_EQ(successes, 1);
  EXPECT_TRUE(View_TerimaKasih::Instance->IsShowing());
  EXPECT_EQ(State()["kirimTebakan"]["sending"], false);
}

// Regression: a second press while sending did nothing and said nothing.
TEST_F(KirimTebakanDialogTest, APressWhileASendIsUnderWaySaysSoAndSendsNothingMore) {
  StartForm(200, /*gated=*/true);
  Open();
  FillAll();
  ASSERT_TRUE(view->Button_KirimTebakan->Press());
  ASSERT_TRUE(RunFramesUntil(*game.runner, [this] { return form.entered.load(); }));

  auto* line = view->_failureLine;
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->ActiveSelf());
  EXPECT_TRUE(view->Button_KirimTebakan->Press());
  EXPECT_TRUE(line->ActiveSelf());
  EXPECT_EQ(line->GetComponent<platform::Label>()->Text(), View_KirimTebakan::kSendingText);
  Enter(view->Nama, "Budi lagi");
  EXPECT_TRUE(view->Button_KirimTebakan->Press());
  view->SendTebakan();
  form.Release();
  ASSERT_TRUE(WaitForOutcome());
  game.runner->RunFrames(10);

  EXPECT_EQ(form.hits, 1);
  EXPECT_EQ(successes, 1);
}

TEST_F(KirimTebakanDialogTest, ADialogDestroyedDuringASendIgnoresTheLateOutcome) {
  // Regression: the outcome of a send still under way reached a destroyed dialog.
  StartForm(200, /*gated=*/true);
  Open();
  FillAll();
  ASSERT_TRUE(view->Button_KirimTebakan->Press());
  ASSERT_TRUE(RunFramesUntil(*game.runner, [this] { return form.entered.load(); }));

  view->onTebakanSuksesDikirim.Remove(this);
  game.engine->Destroy(popup);
  game.runner->RunFrames(1);
  EXPECT_EQ(game.engine->FindById("_ShowKirimTebakan"), nullptr);
  form.Release();
  game.runner->RunFrames(60);

  EXPECT_FALSE(platform::http::Client::Instance().AnyInFlight());
  EXPECT_EQ(State().count("kirimTebakan"), 0u);
  EXPECT_FALSE(View_TerimaKasih::Instance->IsShowing());
}

}  // namespace

// A failed send left the dialog as it was: the player could not tell that nothing went out.
// Now a line says so (over a refused connection as much as a refused form), the fields stay
// filled, and the line goes when the next send starts.
TEST_F(KirimTebakanDialogTest, AFailedSendSaysSoInTheDialogAndTheFieldsStayFilled) {
  const int port = community_test::ClosedPort();
  ASSERT_GT(port, 0);
  platform::Config::Set("community.formUri",
                        "\"http://127.0.0.1:" + std::to_string(port) + "/formResponse\"");
  Open();
  auto* line = popup->GetComponent<View_KirimTebakan>()->_failureLine;
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->ActiveInHierarchy());
  FillAll();
  ASSERT_TRUE(view->Button_KirimTebakan->Press());
  ASSERT_TRUE(WaitForOutcome());
  EXPECT_TRUE(line->ActiveInHierarchy());
  EXPECT_EQ(line->GetComponent<platform::Label>()->Text(),
            "Tebakan gagal dikirim. Periksa koneksi, lalu coba lagi.");
  EXPECT_EQ(view->Nama->Text(), "Budi");
  EXPECT_EQ(view->Soal->Text(), "Apa yang naik tapi tidak pernah turun?");
  // Trying again takes the line away while the send is under way.
  Enter(view->Jawaban, view->Jawaban->Text());
  ASSERT_TRUE(view->Button_KirimTebakan->Press());
  EXPECT_FALSE(line->ActiveInHierarchy());
  ASSERT_TRUE(WaitForOutcome());
  // Reopening the dialog starts clean.
  Close();
  Open();
  EXPECT_FALSE(line->ActiveInHierarchy());
}

// The send button looked the same whether it could be pressed or not.
TEST_F(KirimTebakanDialogTest, TheSendButtonLooksGreyedWhileItCannotBePressed) {
  Open();
  auto* image = view->Button_KirimTebakan->gameObject()->GetComponent<platform::Image>();
  ASSERT_FALSE(Pressable());
  const platform::Color greyed = image->color;
  EXPECT_LT(greyed.r, 0.9f);
  FillAll();
  game.runner->RunFrames(1);
  ASSERT_TRUE(Pressable());
  EXPECT_EQ(image->color, (platform::Color{1.0f, 1.0f, 1.0f, 1.0f}));
}

struct FieldLimitCase {
  const char* name;
  std::size_t field;  // Nama, Soal, Jawaban, Alasan
  std::size_t limit;
};

// The fields took any length (a megabyte took 22 s to draw). Each stops at its limit, and the
// limit shows beside its caption once it is reached.
TEST_F(KirimTebakanDialogTest, EachFieldStopsAtItsLimitAndShowsItWhenReached) {
  const FieldLimitCase cases[] = {
      {"Nama", 0, 60}, {"Soal", 1, 300}, {"Jawaban", 2, 60}, {"Alasan", 3, 300}};
  Open();
  const std::string megabyte(1024 * 1024, 'x');
  for (const FieldLimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::InputField* field = fields[c.field];
    platform::GameObject* note = view->_limitNotes[c.field];
    ASSERT_NE(note, nullptr);
    field->SetText(std::string(c.limit - 1, 'a'));
    game.runner->RunFrames(1);
    EXPECT_FALSE(note->ActiveInHierarchy());
    // Typing one more character reaches the limit; a pasted megabyte stops there too.
    field->SetText(field->Text() + "b");
    game.runner->RunFrames(1);
    EXPECT_TRUE(note->ActiveInHierarchy());
    EXPECT_EQ(note->GetComponent<platform::Label>()->Text(),
              std::to_string(c.limit) + "/" + std::to_string(c.limit));
    field->SetText(field->Text() + megabyte);
    EXPECT_EQ(field->Text().size(), c.limit);
    EXPECT_EQ(field->Text().back(), 'b');
  }
}
