/*
 * Small value types for positions, colours and rectangles, whose equality compares the floats
 * exactly, with no tolerance.
 */
#pragma once

namespace platform {

struct Vec3 {
  float x{0.0f};
  float y{0.0f};
  float z{0.0f};
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

// Colour channels from 0 to 1.
struct Color {
  // A default colour is opaque white, not transparent black.
  float r{1.0f};
  float g{1.0f};
  float b{1.0f};
  float a{1.0f};
  friend bool operator==(const Color&, const Color&) = default;
};

struct Rect {
  float x{0.0f};
  float y{0.0f};
  float width{0.0f};
  float height{0.0f};
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform
