#include "platform/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace platform {
namespace {
// An object's centre and size on the canvas, y down.
struct Spot {
  float x{0.0f};
  float y{0.0f};
  float width{0.0f};
  float height{0.0f};
};

Spot SpotOf(const GameObject& object) {
  const Rect box = CanvasRect(object);
  return {box.x + box.width * 0.5f, box.y + box.height * 0.5f, box.width, box.height};
}

// Reading order: rows from the top, left to right in a row. Two buttons share a row when
// their centres are closer in height than half the smaller one.
bool ReadsBefore(const Spot& a, const Spot& b) {
  const float rowTolerance = std::min(a.height, b.height) * 0.5f;
  if (std::abs(a.y - b.y) > rowTolerance) return a.y < b.y;
  return a.x < b.x;
}
}  // namespace

bool FocusNavigator::CanFocus(const GameObject* object) const {
  if (object == nullptr || !object->ActiveInHierarchy() || object->IsMarkedForDestroy())
    return false;
  if (object->width <= 0.0f || object->height <= 0.0f) return false;
  const auto* button = object->GetComponent<Button>();
  const auto* field = object->GetComponent<InputField>();
  const bool usable =
      (button != nullptr && button->Enabled() && button->interactable && button->focusable) ||
      (field != nullptr && field->Enabled() && field->interactable);
  return usable && _engine.CoveringBlocker(*object) == nullptr;
}

std::vector<GameObject*> FocusNavigator::Focusable() const {
  std::vector<std::pair<Spot, GameObject*>> found;
  _engine.ForEachObject([&](GameObject& object) {
    if (CanFocus(&object)) found.emplace_back(SpotOf(object), &object);
  });
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return ReadsBefore(a.first, b.first); });
  std::vector<GameObject*> objects;
  objects.reserve(found.size());
  for (const auto& entry : found) objects.push_back(entry.second);
  return objects;
}

GameObject* FocusNavigator::Focused() const {
  GameObject* object = _focus.Get();
  return CanFocus(object) ? object : nullptr;
}

void FocusNavigator::Focus(const GameObject* object) {
  _focus = CanFocus(object) ? ObjectRef(object) : ObjectRef{};
}

void FocusNavigator::FocusOver(const GameObject* object) {
  if (!CanFocus(object)) return;
  const ObjectRef previous = _focus;
  if (!previous.Empty() && previous != ObjectRef(object) && previous.Get() != nullptr) {
    _returns.push_back(previous);
  }
  _focus = ObjectRef(object);
}

GameObject* FocusNavigator::FirstChoice() const {
  const auto buttons = Focusable();
  for (GameObject* object : buttons) {
    const auto* button = object->GetComponent<Button>();
    if (button != nullptr && button->safeChoice) return object;
  }
  return buttons.empty() ? nullptr : buttons.front();
}

void FocusNavigator::Clear() {
  _focus = {};
  _returns.clear();
}

void FocusNavigator::Refresh() {
  GameObject* current = _focus.Get();
  if (current == nullptr && _focus.Empty() && _returns.empty()) return;
  if (CanFocus(current)) return;
  // A popup over the focus closed again: the button focused before it takes the focus back.
  while (!_returns.empty()) {
    GameObject* back = _returns.back().Get();
    if (back == nullptr) {
      _returns.pop_back();  // gone with its screen
      continue;
    }
    if (!CanFocus(back)) break;
    _returns.pop_back();
    _focus = ObjectRef(back);
    return;
  }
  if (current != nullptr && current->ActiveInHierarchy() &&
      _engine.CoveringBlocker(*current) != nullptr) {
    // A popup opened over the focus: its safe choice takes it (else its first button).
    _returns.push_back(_focus);
    _focus = ObjectRef(FirstChoice());
    return;
  }
  if (current != nullptr && current->ActiveInHierarchy()) {
    // Greyed out where it stands: the next button of the same screen takes the focus.
    const auto buttons = Focusable();
    _focus = buttons.empty() ? ObjectRef{} : ObjectRef(buttons.front());
    return;
  }
  // The focused button went away with its screen: nothing is focused until the player
  // navigates again, so Return keeps its other use there (the visible continue button).
  _focus = {};
  _returns.clear();
}

void FocusNavigator::Step(int direction) {
  const auto buttons = Focusable();
  if (buttons.empty()) {
    _focus = {};
    return;
  }
  const GameObject* current = Focused();
  auto at = std::find(buttons.begin(), buttons.end(), current);
  std::size_t next = 0;
  if (at == buttons.end()) {
    next = direction > 0 ? 0 : buttons.size() - 1;
  } else {
    const auto index = static_cast<std::size_t>(at - buttons.begin());
    next = direction > 0 ? (index + 1) % buttons.size()
                         : (index + buttons.size() - 1) % buttons.size();
  }
  _focus = ObjectRef(buttons[next]);
}

void FocusNavigator::Move(Key arrow) {
  const GameObject* current = Focused();
  if (current == nullptr) {
    Step(+1);
    return;
  }
  const Spot from = SpotOf(*current);
  const float directionX = arrow == Key::Left ? -1.0f : arrow == Key::Right ? 1.0f : 0.0f;
  const float directionY = arrow == Key::Up ? -1.0f : arrow == Key::Down ? 1.0f : 0.0f;
  const GameObject* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (GameObject* candidate : Focusable()) {
    if (candidate == current) continue;
    const Spot to = SpotOf(*candidate);
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float along = dx * directionX + dy * directionY;
    const float across = std::abs(directionX != 0.0f ? dy : dx);
    // Only buttons that lie that way, and more that way than sideways of it.
    if (along <= 1.0f || across > along * 2.0f) continue;
    const float score = along + across * 2.0f;
    if (score < bestScore) {
      bestScore = score;
      best = candidate;
    }
  }
  if (best != nullptr) _focus = ObjectRef(best);
}

bool FocusNavigator::HandleKey(Key key) {
  Refresh();
  switch (key) {
    case Key::Tab:
      Step(+1);
      return true;
    case Key::ShiftTab:
      Step(-1);
      return true;
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
      Move(key);
      return true;
    case Key::Return:
    case Key::Space: {
      GameObject* focused = Focused();
      if (focused == nullptr) return false;
      if (auto* field = focused->GetComponent<InputField>()) {
        if (!_editor) return false;
        _editor(*field);
        return true;
      }
      focused->GetComponent<Button>()->Press();
      Refresh();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace platform
