#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/Screen.h"

namespace {

struct HeightCase {
  float width;
  float height;
  float canvasHeight;
};

// Each screen's proportions give the canvas's height: 9 : 16 and anything wider keep 1280, a
// taller phone gets its own proportions up to 9 : 21, and nonsense sizes fall back to 1280.
TEST(CanvasTest, TheScreensProportionsGiveTheHeightWithinItsRange) {
  const HeightCase cases[] = {
      {1080.0f, 1920.0f, 1280.0f},  // 9 : 16
      {1080.0f, 2340.0f, 1560.0f},  // 9 : 19.5
      {412.0f, 915.0f, 1599.0f},    // whole units, rounded down
      {1080.0f, 2520.0f, 1680.0f},  // 9 : 21
      {1080.0f, 3000.0f, 1680.0f},  // taller still: bars above and below
      {1536.0f, 2048.0f, 1280.0f},  // 3 : 4
      {1920.0f, 1080.0f, 1280.0f},  // a landscape window
      {0.0f, 1280.0f, 1280.0f},
      {720.0f, -5.0f, 1280.0f},
      {std::numeric_limits<float>::quiet_NaN(), 1280.0f, 1280.0f},
  };
  for (const HeightCase& c : cases) {
    EXPECT_FLOAT_EQ(platform::canvas::HeightFor(c.width, c.height), c.canvasHeight)
        << c.width << " x " << c.height;
  }
}

class CanvasAnchorTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::Screen::SetSafeArea({0.0f, 0.0f, 720.0f, 1280.0f}); }
  platform::Engine engine;
};

// Anchored objects keep their distance from their edge and covers stay as tall as the canvas,
// whichever way the height changes; a relayout runs at once and on every change, not after its
// object is gone.
TEST_F(CanvasAnchorTest, AnchorsFollowEveryChangeOfHeightAndStopWithTheirObject) {
  auto* header = engine.CreateObject("header");
  header->localPosition.y = 590.0f;
  auto* keyboard = engine.CreateObject("keyboard");
  keyboard->localPosition.y = -365.0f;
  auto* cover = engine.CreateObject("cover");
  cover->height = 1280.0f;
  auto* spread = engine.CreateObject("spread");
  spread->localPosition.y = 440.0f;
  platform::AnchorTop(header);
  platform::AnchorBottom(keyboard);
  platform::FillHeight(cover);
  platform::AnchorTop(spread, 0.25f);
  int relayouts = 0;
  float seen = 0.0f;
  auto* follower = engine.CreateObject("follower");
  follower->AddComponent<platform::CanvasRelayout>()->Set([&](float height) {
    ++relayouts;
    seen = height;
  });
  EXPECT_EQ(relayouts, 1);
  EXPECT_FLOAT_EQ(seen, 1280.0f);

  for (const float height : {1680.0f, 1560.0f, 1280.0f}) {
    SCOPED_TRACE(height);
    platform::Screen::SetSafeArea({0.0f, 0.0f, 720.0f, height});
    EXPECT_FLOAT_EQ(platform::canvas::Height(), height);
    EXPECT_FLOAT_EQ(height / 2.0f - header->localPosition.y, 50.0f);
    EXPECT_FLOAT_EQ(keyboard->localPosition.y + height / 2.0f, 275.0f);
    EXPECT_FLOAT_EQ(cover->height, height);
    // A quarter of the extra height goes between the top and this one.
    EXPECT_FLOAT_EQ(height / 2.0f - spread->localPosition.y, 200.0f + 0.25f * (height - 1280.0f));
    EXPECT_FLOAT_EQ(seen, height);
  }
  EXPECT_EQ(relayouts, 4);
  // The same height again lays nothing out again.
  platform::Screen::SetSafeArea({100.0f, 0.0f, 720.0f, 1280.0f});
  EXPECT_EQ(relayouts, 4);

  engine.Destroy(follower);
  engine.Step(0.0f);
  platform::Screen::SetSafeArea({0.0f, 0.0f, 720.0f, 1560.0f});
  EXPECT_EQ(relayouts, 4) << "a destroyed object's relayout ran";
  EXPECT_FLOAT_EQ(cover->height, 1560.0f);
}

}  // namespace
