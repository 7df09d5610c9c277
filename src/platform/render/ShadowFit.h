// Where the sun's shadow map lies, worked out without GL so tests can check it headless.
//
// The map covers a sphere round the part of the camera's view nearer than `distance`. The
// sphere's size depends only on the field of view, the aspect and the distance, never on where
// the camera looks, and its centre is snapped to whole texels of the map in the light's own
// axes: as the camera follows the player, shadow edges keep still instead of crawling.
#pragma once

#include "platform/Math.h"
#include "platform/render/Camera.h"

namespace fp {

// Texels along each edge of the shadow map.
constexpr int kShadowMapSize = 1024;

struct ShadowFit {
  Mat4 viewProj;     // world to the map's clip space (x, y, depth in -1..1)
  Vec3 centre;       // of the covered sphere, in the world
  float radius = 0;  // of the covered sphere
  float texel = 0;   // world size of one texel
};

// `toward`: the way the sunlight travels. Casters up to `behind` world units beyond the sphere
// towards the sun still cast into it.
ShadowFit FitShadow(const CameraDesc& cam, float aspect, Vec3 toward, float distance, int size,
                    float behind = 120.0f);

}  // namespace fp
