#pragma once

#include <string>
#include <utility>

#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"

// Small helpers the scene builders share to lay out objects on the canvas.
namespace platform::kit {

// The dark brown every screen writes its text in.
inline constexpr Color kInk{0.16f, 0.13f, 0.11f, 1.0f};

// The canvas as the layouts are built for it (9 : 16); the anchors of platform/Canvas.h move
// and stretch what they hold when the screen is taller.
inline constexpr float kCanvasWidth = canvas::kWidth;
inline constexpr float kCanvasHeight = canvas::kBaseHeight;

// A new object under `parent` at (x, y) with the given size, in canvas units.
inline GameObject* MakeObject(Engine& engine, std::string name, GameObject* parent, float x,
                              float y, float width = 0.0f, float height = 0.0f) {
  auto* object = engine.CreateObject(std::move(name), parent);
  object->localPosition = {x, y, 0.0f};
  object->width = width;
  object->height = height;
  return object;
}

// Puts a picture (or, with an empty name, a plain tinted rectangle) on `object`.
inline Image* AddImage(GameObject* object, std::string picture,
                       Color color = {1.0f, 1.0f, 1.0f, 1.0f}, float cornerRadius = 0.0f) {
  auto* image = object->AddComponent<Image>();
  image->picture = std::move(picture);
  image->color = color;
  image->cornerRadius = cornerRadius;
  return image;
}

// How a label's text is set.
struct TextStyle {
  float fontSize{30.0f};
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  bool bold{false};
  TextAlign align{TextAlign::Center};
};

// A new object under `parent` that shows `text` in its box.
inline Label* MakeLabel(Engine& engine, std::string name, GameObject* parent, std::string text,
                        float x, float y, float width, float height, const TextStyle& style) {
  auto* label =
      MakeObject(engine, std::move(name), parent, x, y, width, height)->AddComponent<Label>();
  label->SetText(std::move(text));
  label->fontSize = style.fontSize;
  label->color = style.color;
  label->bold = style.bold;
  label->align = style.align;
  return label;
}

// A new object that shows a picture.
inline Image* MakeImage(Engine& engine, std::string name, GameObject* parent, std::string picture,
                        float x, float y, float width, float height,
                        Color color = {1.0f, 1.0f, 1.0f, 1.0f}, float cornerRadius = 0.0f) {
  return AddImage(MakeObject(engine, std::move(name), parent, x, y, width, height),
                  std::move(picture), color, cornerRadius);
}

}  // namespace platform::kit
