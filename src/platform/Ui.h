// The game's user interface: text labels, fill images, buttons, on a screen overlay or on
// world-space canvases. Plain data in headless runs; the window runner draws and presses them.
#pragma once

#include <string>

#include "platform/Behaviour.h"
#include "platform/Color.h"
#include "platform/Graphics.h"

namespace fp {

// Where a UI element sits. On the overlay (`worldSpace` false) it is at `anchor` (a fraction of
// the screen, 0,0 top-left) plus its transform's position in pixels (y down) plus `offset`; in
// world space it floats over its object's position, moved by `offset` pixels.
//
// The overlay is authored in the pixels of a 1280 x 720 window and drawn at the screen's
// UiLayoutScale: positions from the anchor, offsets, sizes and font sizes are all multiplied by
// it. An element never reaches past the screen's edges (it narrows to fit), and one with
// `clearLeft` keeps that many authored pixels free at the screen's left (where the balance and
// the snow bar stand), moving right or narrowing as it must. A line of text wider than its
// element wraps onto two lines (the element grows downwards to hold them), and shrinks when even
// two lines are too wide.
//
// The element's parts are the first UiImage, UiButton and UiText on the canvas's object; the
// canvas finds them when it or they are attached (components are never removed from an object),
// so drawing it looks nothing up.
// The overlay's scale on a screen of w by h pixels: its short side over 720 (the authored
// window's), and at least 0.6 per unit of pixel density, so that text stays readable in a small
// window on a high-DPI screen.
float UiLayoutScale(int w, int h, float density = 1);

class UiImage;
class UiButton;
class UiText;
class Canvas : public RenderComponent {
 public:
  Canvas() : RenderComponent(RenderKind::Canvas) {}
  Canvas(const Canvas& o)
      : RenderComponent(o),
        worldSpace(o.worldSpace),
        anchor(o.anchor),
        offset(o.offset),
        size(o.size),
        clearLeft(o.clearLeft) {}

  bool worldSpace = false;
  Vec3 anchor{0.5f, 0.5f, 0};
  Vec3 offset{};
  Vec3 size{100, 40, 0};  // pixels
  float clearLeft = 0;    // overlay only: authored pixels kept free at the screen's left

  UiImage* image() const { return image_; }
  UiButton* button() const { return button_; }
  UiText* text() const { return text_; }
  // Finds the parts again; the part components call it on every canvas of their object.
  void FindParts();

 protected:
  void OnAttach() override;

 private:
  UiImage* image_ = nullptr;
  UiButton* button_ = nullptr;
  UiText* text_ = nullptr;
};

// A part of the canvas on its object: tells that object's canvases when it joins.
class CanvasPart : public Component {
 protected:
  CanvasPart() = default;
  CanvasPart(const CanvasPart& o) = default;
  void OnAttach() override;
};

class UiText : public CanvasPart {
 public:
  std::string text;
  float fontSize = 24;
  Color color{1, 1, 1, 1};
};

enum class FillMethod { Horizontal = 0, Radial = 1 };

class UiImage : public CanvasPart {
 public:
  Color color{1, 1, 1, 1};
  int fillMethod = static_cast<int>(FillMethod::Horizontal);
  // The share shown, always within 0..1.
  float fillAmount() const { return fill_; }
  void SetFillAmount(float v);

 private:
  float fill_ = 1.0f;
};

// A press calls `op` (an operation name) on the first behaviour of `target` that has it.
class UiButton : public CanvasPart {
 public:
  bool interactable = true;
  Ref<GameObject> target;
  std::string op;
  // Calls the bound operation; false (and nothing happens) when not interactable or unbound.
  bool Press();
};

}  // namespace fp
