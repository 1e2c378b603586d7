/*
 * Drives one loading caption through the static progress event, with no scene or frames, and
 * checks the label text. UpdateLoadingText raises the event and the subscribed caption rewrites
 * its label. The event outlives the engine, so the fixture empties it before and after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/LoadingTextAnimation.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace {

class LoadingCaptionTest : public testing::Test {
 protected:
  void SetUp() override {
    // Must precede AddComponent, which subscribes the caption; clearing later would drop that
    // handler.
    LoadingTextAnimation::OnLoadingProgress.Clear();
    engine = std::make_unique<platform::Engine>();
    object = engine->CreateObject("LoadingText");
    label = object->AddComponent<platform::Label>();
    caption = object->AddComponent<LoadingTextAnimation>();
    caption->BaseText = "Sebentar";
    caption->LoadingText = label;
  }
  void TearDown() override {
    engine.reset();
    LoadingTextAnimation::OnLoadingProgress.Clear();
  }

  std::unique_ptr<platform::Engine> engine;
  // The engine owns this object and both components, so these pointers dangle after
  // engine.reset().
  platform::GameObject* object{nullptr};
  platform::Label* label{nullptr};
  LoadingTextAnimation* caption{nullptr};
};

TEST_F(LoadingCaptionTest, EachProgressStepShowsTwoThenThreeThenOneDot) {
  // Step n shows n % 3 + 1 dots: step 1 gives 2, step 3 gives 1.
  const char* expected[] = {"Sebentar..", "Sebentar...", "Sebentar.",
                            "Sebentar..", "Sebentar...", "Sebentar."};
  for (const char* text : expected) {
    LoadingTextAnimation::UpdateLoadingText();
    EXPECT_EQ(label->Text(), text);
  }
}

TEST_F(LoadingCaptionTest, AHiddenCaptionStopsListeningAndResumesWhereItWas) {
  LoadingTextAnimation::UpdateLoadingText();
  object->SetActive(false);
  EXPECT_EQ(LoadingTextAnimation::OnLoadingProgress.Count(), 0u);
  // Raised while hidden, this step must not count; otherwise the next visible one would show one
  // dot.
  LoadingTextAnimation::UpdateLoadingText();
  EXPECT_EQ(label->Text(), "Sebentar..");
  object->SetActive(true);
  LoadingTextAnimation::UpdateLoadingText();
  EXPECT_EQ(label->Text(), "Sebentar...");
  EXPECT_EQ(LoadingTextAnimation::OnLoadingProgress.Count(), 1u);
}

TEST_F(LoadingCaptionTest, ADestroyedCaptionLeavesNoHandlerBehind) {
  // Regression guard: the event is static, so a handler left by a gone caption would call freed memory.
  engine.reset();
  EXPECT_EQ(LoadingTextAnimation::OnLoadingProgress.Count(), 0u);
  LoadingTextAnimation::UpdateLoadingText();
}

}  // namespace
