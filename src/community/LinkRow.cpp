/*
 * Shares a row's width among its active buttons and centres them as a group. Arrange first
 * measures the buttons, then gives the flexible ones a common width, and only then places them,
 * since the positions depend on the sum of the final widths. LayOutTextButton refits icon and
 * caption to a button's new width.
 */
#include "community/LinkRow.h"

#include <algorithm>

#include "platform/Widgets.h"

void LayOutTextButton(platform::GameObject& button) {
  const float iconSize = std::min(44.0f, button.height * 0.5f);
  // A narrow button gives its whole width to the caption: beside an icon it would be too
  // small to read.
  const bool withIcon = button.width >= kNarrowestWithIcon;
  // A button 240 wide and 80 high gets an icon of 40, which takes 52 with its gap; the caption is
  // then 176 wide and centred 26 right of the middle.
  const float iconSpace = withIcon ? iconSize + 12.0f : 0.0f;
  if (auto* icon = button.FindChild(button.Name() + "/icon")) {
    icon->SetActive(withIcon);
    icon->localPosition = {-button.width / 2.0f + 12.0f + iconSize / 2.0f, 0.0f, 0.0f};
    icon->width = iconSize;
    icon->height = iconSize;
  }
  if (auto* label = button.FindChild(button.Name() + "/label")) {
    label->localPosition = {iconSpace / 2.0f, 0.0f, 0.0f};
    label->width = std::max(0.0f, button.width - iconSpace - 12.0f);
    label->height = button.height;
  }
}

void LinkRow::Arrange() {
  platform::GameObject* row = gameObject();
  std::vector<platform::GameObject*> buttons;
  float fixedWidth = 0.0f;
  std::size_t flexibleCount = 0;
  for (const auto& child : row->Children()) {
    if (!child->ActiveSelf() || child->GetComponent<platform::Button>() == nullptr) continue;
    buttons.push_back(child.get());
    if (std::find(_flexible.begin(), _flexible.end(), child.get()) != _flexible.end()) {
      ++flexibleCount;
    } else {
      fixedWidth += child->width;
    }
  }
  if (buttons.empty()) return;

  const float gaps = kGap * static_cast<float>(buttons.size() - 1);
  // A row without a width of its own gets the title panel's usual one.
  const float width = row->width > 0.0f ? row->width : 660.0f;
  const float room = width - gaps - fixedWidth;
  // With one fixed button of 200 and two flexible ones in a row of 660, the gaps take 24 and each
  // flexible one gets 218. The lower bound stops a negative width when the fixed buttons already
  // overfill the row.
  const float flexibleWidth =
      flexibleCount == 0
          ? 0.0f
          : std::clamp(room / static_cast<float>(flexibleCount), 0.0f, kMaxFlexibleWidth);
  float total = gaps;
  for (auto* button : buttons) {
    const bool flexible = std::find(_flexible.begin(), _flexible.end(), button) != _flexible.end();
    if (flexible) {
      button->width = flexibleWidth;
      LayOutTextButton(*button);
    }
    total += button->width;
  }
  float left = -total / 2.0f;
  for (auto* button : buttons) {
    button->localPosition.x = left + button->width / 2.0f;
    button->localPosition.y = 0.0f;
    left += button->width + kGap;
  }
}
