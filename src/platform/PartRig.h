#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Animator;

// One drawable part of a rig. A part's picture fills a box of `width` x `height` rig units; the
// part turns about its pivot, given as a fraction of the box from its left (x) and its BOTTOM
// (y).
struct PartBox {
  std::string_view name;
  float width;
  float height;
  float pivotX;
  float pivotY;
  bool perSkin;  // the skin changes it
};

// A part placed in rig space for one frame.
struct PlacedPart {
  std::string_view part;  // a part name of the rig
  float centerX{0.0f};    // centre of the part's box, rig units
  float centerY{0.0f};
  float width{0.0f};  // box size after the part's own squash and stretch
  float height{0.0f};
  float rotation{0.0f};  // degrees, counter-clockwise, about the box centre
  bool mirrored{false};  // drawn flipped left-right
};

// A figure drawn from parts posed anew every frame (a SkeletonAnimation's look). The game
// brings the rig: its parts, skins and poses; the renderer only places the pictures. Rig
// space is a box of Width() x Height() units, origin at its centre, y up, fitted into the
// object's box keeping its proportions.
class PartRig {
 public:
  virtual ~PartRig() = default;
  virtual float Width() const = 0;
  virtual float Height() const = 0;
  // The skin drawn for `skin` (an unknown or empty one falls back to the rig's first).
  virtual std::string ResolveSkin(std::string_view skin) const = 0;
  // The parts in drawing order (back to front) for one frame. `animator` is the nearest one at
  // or above the skeleton's object (null when there is none); `clock` is game time; `still`
  // asks for less motion.
  virtual std::vector<PlacedPart> Place(std::string_view skin, const Animator* animator,
                                        float clock, bool still) const = 0;
  virtual const PartBox* FindPart(std::string_view part) const = 0;
  // The picture names to try for `part` in `skin`, most specific first.
  virtual std::vector<std::string> PictureCandidates(std::string_view skin,
                                                     std::string_view part) const = 0;
  // The built-in look of `part` when no picture exists: an SVG document whose view box is the
  // part's box. Empty for a part the skin does not have.
  virtual std::string FallbackSvg(std::string_view skin, std::string_view part) const = 0;
};

}  // namespace platform
