#include "play/PuzzleGuide.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Economy.h"
#include "core/StringManager.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Inspector.h"
#include "platform/Presentation.h"
#include "platform/SceneKit.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/Widgets.h"
#include "play/UI_GAME.h"

namespace {
// Gap between the ring and what it points at, how far it breathes, and its thickness.
constexpr float kRingMargin = 9.0f;
constexpr float kRingBreath = 3.0f;
constexpr float kRingThickness = 6.0f;

struct Spot {
  float x{0.0f};
  float y{0.0f};
  float width{0.0f};
  float height{0.0f};
};

// Where `object` stands relative to `root` (an ancestor), through the positions and scales
// between them.
Spot SpotIn(const platform::GameObject& object, const platform::GameObject* root) {
  std::vector<const platform::GameObject*> chain;
  for (const platform::GameObject* node = &object; node != nullptr && node != root;
       node = node->Parent()) {
    chain.push_back(node);
  }
  Spot spot;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    spot.x += (*it)->localPosition.x * scaleX;
    spot.y += (*it)->localPosition.y * scaleY;
    scaleX *= (*it)->localScale.x;
    scaleY *= (*it)->localScale.y;
  }
  spot.width = std::abs(object.width * scaleX);
  spot.height = std::abs(object.height * scaleY);
  return spot;
}
// The rectangle of `object`, relative to `root`, grown up and down to hold what is drawn under
// it (a tool button's caption hangs below the button); not sideways, where a wide caption
// would reach over the next button.
Spot BoundsIn(const platform::GameObject& object, const platform::GameObject* root) {
  const Spot own = SpotIn(object, root);
  float left = own.x - own.width / 2.0f;
  float right = own.x + own.width / 2.0f;
  float bottom = own.y - own.height / 2.0f;
  float top = own.y + own.height / 2.0f;
  for (const auto& child : object.Children()) {
    if (!child->ActiveSelf() || child->width <= 0.0f || child->height <= 0.0f) continue;
    const Spot inner = BoundsIn(*child, root);
    bottom = std::min(bottom, inner.y - inner.height / 2.0f);
    top = std::max(top, inner.y + inner.height / 2.0f);
  }
  return {(left + right) / 2.0f, (bottom + top) / 2.0f, right - left, top - bottom};
}
}  // namespace

PuzzleGuide::StepText PuzzleGuide::TextOf(int32_t step) {
  switch (step) {
    case 0:
      return {"Ketik jawabannya",
              "Tekan huruf di papan ketik untuk mengisi kotak. Huruf emas sudah diberikan."};
    case 1:
      return {"Butuh bantuan?", "\"Beli huruf\" membuka satu huruf seharga " +
                                    std::to_string(kEconomy.letterCostHints) +
                                    " bantuan. Jawaban benar menambah " +
                                    std::to_string(kEconomy.correctAnswerHints) + " bantuan."};
    default:
      return {"Kumpulkan koin",
              "Jawaban benar memberi koin untuk membuka LEVEL baru. Tekan \"LEVEL\" di kiri atas."};
  }
}

bool PuzzleGuide::IsDue() {
  const auto& store = platform::Settings();
  return store.GetInt(UI_GAME::kPuzzleTutorialPlayedKey, 0) == 0 &&
         !store.HasKey(UI_GAME::kPuzzleFinishedKey) && !store.HasKey(UI_GAME::kPuzzlePlayedKey);
}

void PuzzleGuide::Awake() {
  gameObject()->SetActive(false);
  platform::Inspector::Register(this, [this](nlohmann::json& state) { Describe(state); });
}

void PuzzleGuide::OnDestroy() { platform::Inspector::Unregister(this); }

void PuzzleGuide::Begin() { ShowStep(0); }

void PuzzleGuide::Next() {
  if (!Showing()) return;
  platform::Audio::Play("sfxConfirm");
  if (_step + 1 >= kSteps) {
    Finish();
  } else {
    ShowStep(_step + 1);
  }
}

void PuzzleGuide::Skip() {
  if (!Showing()) return;
  platform::Audio::Play("sfxCancel");
  Finish();
}

void PuzzleGuide::OnSolved() {
  if (Showing() && _step < kSteps - 1) ShowStep(kSteps - 1);
}

void PuzzleGuide::ShowStep(int32_t step) {
  _step = step;
  _time = 0.0f;
  const StepText text = TextOf(step);
  if (_title != nullptr) _title->SetText(text.title);
  if (_text != nullptr) _text->SetText(text.text);
  if (_count != nullptr) _count->SetText(std::to_string(step + 1) + "/" + std::to_string(kSteps));
  if (_nextCaption != nullptr) _nextCaption->SetText(step + 1 >= kSteps ? "Ayo main!" : "Lanjut");
  if (_card != nullptr) _card->localPosition.y = _cardY[static_cast<std::size_t>(step)];
  gameObject()->SetActive(true);
  PlaceRing();
}

void PuzzleGuide::Finish() {
  _step = -1;
  gameObject()->SetActive(false);
  // Stored at once: a guide that was seen to its end or skipped never comes back.
  auto& store = platform::Settings();
  store.SetInt(UI_GAME::kPuzzleTutorialPlayedKey, 1);
  store.Flush();
}

void PuzzleGuide::PlaceRing() {
  if (!Showing()) return;
  const platform::GameObject* target = _targets[static_cast<std::size_t>(_step)];
  // What the step speaks of may not be on screen (the keyboard of a solved riddle): no ring.
  const bool shown = target != nullptr && target->ActiveInHierarchy();
  for (auto* bar : _ringBars) {
    if (bar != nullptr) bar->SetActive(shown);
  }
  if (!shown || _ringBars[0] == nullptr) return;
  const Spot spot = BoundsIn(*target, gameObject()->Parent());
  // The ring breathes to draw the eye; with less motion it stands still.
  const float margin =
      kRingMargin + (platform::Motion::Reduced() ? 0.0f : kRingBreath * std::sin(_time * 4.0f));
  // Kept on the canvas: a target as wide as the screen (the keyboard) is ringed just inside it.
  const float halfWidth = platform::kit::kCanvasWidth / 2.0f - kRingThickness / 2.0f;
  const float halfHeight = platform::canvas::Height() / 2.0f - kRingThickness / 2.0f;
  const float left = std::max(spot.x - spot.width / 2.0f - margin, -halfWidth);
  const float right = std::min(spot.x + spot.width / 2.0f + margin, halfWidth);
  const float bottom = std::max(spot.y - spot.height / 2.0f - margin, -halfHeight);
  const float top = std::min(spot.y + spot.height / 2.0f + margin, halfHeight);
  const float originX = gameObject()->localPosition.x;
  const float originY = gameObject()->localPosition.y;
  const auto place = [&](platform::GameObject* bar, float x, float y, float width, float height) {
    bar->localPosition = {x - originX, y - originY, 0.0f};
    bar->width = width;
    bar->height = height;
  };
  const float width = right - left + kRingThickness;
  const float height = top - bottom + kRingThickness;
  place(_ringBars[0], (left + right) / 2.0f, top, width, kRingThickness);
  place(_ringBars[1], (left + right) / 2.0f, bottom, width, kRingThickness);
  place(_ringBars[2], left, (top + bottom) / 2.0f, kRingThickness, height);
  place(_ringBars[3], right, (top + bottom) / 2.0f, kRingThickness, height);
}

void PuzzleGuide::Update() {
  if (!Showing()) return;
  _time += platform::Time::deltaTime();
  PlaceRing();
}

void PuzzleGuide::Describe(nlohmann::json& state) const {
  nlohmann::json guide;
  guide["showing"] = Showing();
  // Counted from 1 as the card counts them; 0 while none shows.
  guide["step"] = Showing() ? _step + 1 : 0;
  guide["title"] = Showing() && _title != nullptr ? _title->Text() : "";
  state["guide"] = std::move(guide);
}
