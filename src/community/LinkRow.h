#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"

// The title screen's row of link buttons, shared with other screens' buttons (the games
// service adds its own after the support links are built). At Start it sets every active
// button child side by side, centred, in child order: the other screens' buttons keep their
// widths, the support buttons share what is left and lay out their icon and caption again.
class LinkRow : public platform::Component {
 public:
  static constexpr float kGap = 12.0f;
  static constexpr float kMaxFlexibleWidth = 240.0f;

  // The support buttons, which may narrow; each has an "<name>/icon" and "<name>/label" child.
  std::vector<platform::GameObject*> _flexible;

  void Arrange();

 protected:
  void Start() override { Arrange(); }
};

// Places the icon at the left of a text button and the caption in the rest of its width; a
// button narrower than this shows its caption alone.
inline constexpr float kNarrowestWithIcon = 150.0f;
void LayOutTextButton(platform::GameObject& button);
