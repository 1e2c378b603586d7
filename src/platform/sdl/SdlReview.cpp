#include "platform/sdl/SdlReview.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Widgets.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/SdlInput.h"

namespace platform::sdl {
namespace {
constexpr float kPanelMinimumWidth = 300.0f;
constexpr float kPanelMinimumHeight = 150.0f;

// An object counts as its own ancestor, because the walk starts at `object` itself.
bool IsAncestorOf(const GameObject* ancestor, const GameObject* object) {
  for (const GameObject* node = object; node != nullptr; node = node->Parent()) {
    if (node == ancestor) return true;
  }
  return false;
}

// Whether `cover` lies over `button` as part of a screen-sized layer (a popup's backdrop, a
// menu over the game): the button is meant to be out of reach then.
bool CoveredByModalLayer(const GameObject& cover, const GameObject& button) {
  for (const GameObject* node = &cover; node != nullptr && !IsAncestorOf(node, &button);
       node = node->Parent()) {
    const Placement placement = PlacementOf(*node);
    if (std::abs(placement.width) >= kCanvasWidth * 0.95f &&
        std::abs(placement.height) >= canvas::Height() * 0.95f) {
      return true;
    }
  }
  return false;
}

bool HoldsContent(const GameObject& object) {
  if (object.GetComponent<Label>() != nullptr || object.GetComponent<Button>() != nullptr)
    return true;
  for (const auto& child : object.Children()) {
    if (HoldsContent(*child)) return true;
  }
  return false;
}
}  // namespace

TextLayout LayoutLabelOnCanvas(FontCache& fonts, const Label& label, float pixelsPerUnit) {
  const GameObject& object = *label.gameObject();
  const Placement placement = PlacementOf(object);
  const float scaleX = QuantiseTextScale(placement.scaleX);
  const float scaleY = QuantiseTextScale(placement.scaleY);
  const float width =
      object.width > 0.0f ? std::floor(object.width * scaleX * pixelsPerUnit) : 0.0f;
  const float height =
      object.height > 0.0f ? std::floor(object.height * scaleY * pixelsPerUnit) : 0.0f;
  return fonts.LayoutLabel(label, width, height, pixelsPerUnit * scaleY);
}

std::vector<CutText> FindCutText(FontCache& fonts, const Engine& engine, bool includeHidden) {
  std::vector<CutText> cut;
  engine.ForEachObject([&](GameObject& object) {
    const auto* label = object.GetComponent<Label>();
    if (label == nullptr || label->Text().empty()) return;
    if (!includeHidden && !object.ActiveInHierarchy()) return;
    if (LayoutLabelOnCanvas(fonts, *label).truncated) cut.push_back({object.Id(), label->Text()});
  });
  return cut;
}

std::vector<CutText> FindSmallText(FontCache& fonts, const Engine& engine, float minimumUnits) {
  std::vector<CutText> small;
  engine.ForEachObject([&](GameObject& object) {
    const auto* label = object.GetComponent<Label>();
    if (label == nullptr || !label->Enabled() || label->Text().empty() ||
        !object.ActiveInHierarchy())
      return;
    const TextLayout layout = LayoutLabelOnCanvas(fonts, *label);
    // The layout works in whole pixels: half a pixel of rounding is allowed.
    if (static_cast<float>(layout.fontPixels) < minimumUnits - 0.5f)
      small.push_back({object.Id(), label->Text()});
  });
  return small;
}

std::vector<CutText> FindTextOffItsCard(FontCache& fonts, const Engine& engine) {
  // Rounding of whole pixels and the glyphs' side bearings.
  constexpr float kTolerance = 1.5f;
  std::vector<CutText> off;
  engine.ForEachObject([&](GameObject& object) {
    const auto* label = object.GetComponent<Label>();
    if (label == nullptr || !label->Enabled() || label->Text().empty() ||
        !object.ActiveInHierarchy())
      return;
    const TextLayout layout = LayoutLabelOnCanvas(fonts, *label);
    const Placement box = PlacementOf(object);
    const float width = static_cast<float>(layout.Width());
    const float height = static_cast<float>(layout.Height());
    float left = box.x - width / 2.0f;
    if (label->align == TextAlign::Left) left = box.x - std::abs(box.width) / 2.0f;
    if (label->align == TextAlign::Right) left = box.x + std::abs(box.width) / 2.0f - width;
    const float right = left + width;
    const float bottom = box.y - height / 2.0f;
    const float top = box.y + height / 2.0f;
    // The card: the nearest drawn parent that the label's box stands on (a caption hung under
    // its button stands on what holds the button), unless it is as large as the screen.
    float cardLeft = -kCanvasWidth / 2.0f, cardRight = kCanvasWidth / 2.0f;
    float cardBottom = -canvas::Height() / 2.0f, cardTop = canvas::Height() / 2.0f;
    for (const GameObject* node = object.Parent(); node != nullptr; node = node->Parent()) {
      const auto* image = node->GetComponent<Image>();
      if (image == nullptr || !image->Enabled() || node->width <= 0.0f || node->height <= 0.0f)
        continue;
      const Placement card = PlacementOf(*node);
      if (std::abs(card.width) >= kCanvasWidth * 0.95f &&
          std::abs(card.height) >= canvas::Height() * 0.95f)
        break;
      if (std::abs(box.x - card.x) > std::abs(card.width) / 2.0f ||
          std::abs(box.y - card.y) > std::abs(card.height) / 2.0f) {
        continue;
      }
      // A rounded card's side is its border: text is off the card once it reaches into it.
      // (Up and down a line's height holds its leading, so the card's own edge is the limit.)
      const float inset = std::min(image->cornerRadius * 0.2f, 6.0f);
      cardLeft = card.x - std::abs(card.width) / 2.0f + inset;
      cardRight = card.x + std::abs(card.width) / 2.0f - inset;
      cardBottom = card.y - std::abs(card.height) / 2.0f;
      cardTop = card.y + std::abs(card.height) / 2.0f;
      break;
    }
    if (left < cardLeft - kTolerance || right > cardRight + kTolerance ||
        bottom < cardBottom - kTolerance || top > cardTop + kTolerance) {
      off.push_back({object.Id(), label->Text()});
    }
  });
  return off;
}

std::vector<std::string> FindCoveredButtons(const Engine& engine) {
  std::vector<std::string> covered;
  engine.ForEachObject([&](GameObject& object) {
    const auto* button = object.GetComponent<Button>();
    if (button == nullptr || !button->Enabled() || !button->interactable ||
        !object.ActiveInHierarchy())
      return;
    if (object.width <= 0.0f || object.height <= 0.0f) return;
    const Placement placement = PlacementOf(object);
    const HitResult hit = HitTest(engine, placement.x, placement.y);
    if (hit.button == button) return;
    // Its own content (a backdrop button under its dialog) or a screen-sized layer over it.
    if (hit.object != nullptr && IsAncestorOf(&object, hit.object)) return;
    if (hit.object != nullptr && CoveredByModalLayer(*hit.object, object)) return;
    covered.push_back(object.Id());
  });
  return covered;
}

std::vector<GameObject*> FindHiddenPanels(const Engine& engine) {
  std::vector<GameObject*> panels;
  engine.ForEachObject([&](GameObject& object) {
    if (object.ActiveSelf() || object.IsMarkedForDestroy()) return;
    if (object.Parent() != nullptr && !object.Parent()->ActiveInHierarchy()) return;
    const Placement placement = PlacementOf(object);
    if (std::abs(placement.width) < kPanelMinimumWidth ||
        std::abs(placement.height) < kPanelMinimumHeight)
      return;
    if (HoldsContent(object)) panels.push_back(&object);
  });
  return panels;
}

}  // namespace platform::sdl
