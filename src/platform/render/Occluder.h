// Keeping the player in sight: which drawn things stand between the camera and the player, and
// how their fade eases in and out. Plain maths, no GL; the scene view applies the fade to its
// items and the renderer dithers them away by it.
#pragma once

#include "platform/Math.h"
#include "platform/render/Mesh.h"

namespace fp {

struct Bounds {
  Vec3 min, max;
};

// The world-space box round a primitive drawn with `model`, or round a box from localMin to
// localMax in the space `model` maps to the world (a model's bounds).
Bounds WorldBounds(Primitive kind, const Mat4& model);
Bounds WorldBounds(Vec3 localMin, Vec3 localMax, const Mat4& model);

// What the camera must keep seeing: the focus point (the top of the player) and a stretch of
// `height` below it, sampled at its top, middle and bottom.
struct FocusView {
  Vec3 eye;
  Vec3 focus;
  float height = 1.8f;
};

// Whether `b` hides the focus: the line from the eye to one of the focus's sample points passes
// through it. A box that holds the eye or a sample point hides nothing (the camera inside a
// trigger-sized volume, the ground the player stands in).
bool HidesFocus(const Bounds& b, const FocusView& view);

// How faded an occluder is drawn at most, and how long it takes to get there or back.
constexpr float kOccluderFade = 0.75f;
constexpr float kOccluderFadeSeconds = 0.25f;

// The fade one frame on: towards kOccluderFade while hiding, towards 0 otherwise.
float StepFade(float fade, bool hiding, float dt);

}  // namespace fp
