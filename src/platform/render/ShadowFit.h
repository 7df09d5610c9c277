// Where the sun's shadow map lies, worked out without GL so tests can check it headless.
//
// The map covers a sphere round the part of the camera's view nearer than `distance`. The
// sphere's size depends only on the field of view, the aspect and the distance, never on where
// the camera looks, and its centre is snapped to whole texels of the map in the light's own
// axes: as the camera follows the player, shadow edges keep still instead of crawling.
//
// With a `step` (a share of the sphere's radius), the map moves only in strides of that length:
// its centre snaps to a grid of them in all three of the light's axes and it reaches a stride
// further on every side, so the sphere stays inside however the camera lies within its cell.
// While the camera moves within one cell the map's matrix stays exactly the same, and what was
// drawn into it for things that do not move can be kept.
#pragma once

#include "platform/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/TexelRect.h"

namespace fp {

// Texels along each edge of the shadow map, and the stride it moves by (a share of the covered
// sphere's radius: half of it, 256 texels; the map reaches 1.5 radii each way).
constexpr int kShadowMapSize = 1536;
constexpr float kShadowStep = 0.5f;

struct ShadowFit {
  Mat4 viewProj;     // world to the map's clip space (x, y, depth in -1..1)
  Vec3 centre;       // of the map, in the world
  Vec3 viewCentre;   // of the sphere round the camera's view
  float radius = 0;  // of that sphere
  float texel = 0;   // world size of one texel
};

// `toward`: the way the sunlight travels. Casters up to `behind` world units beyond the sphere
// towards the sun still cast into it.
ShadowFit FitShadow(const CameraDesc& cam, float aspect, Vec3 toward, float distance, int size,
                    float behind = 120.0f, float step = 0.0f);

// Whether a map drawn with `lightViewProj` can stand in for `fit`'s for a few frames: it looks
// along the same light, and `fit`'s sphere lies inside it but for `slack` (a share of the map's
// half-width) at its edges.
bool ShadowMapCovers(const Mat4& lightViewProj, const ShadowFit& fit, float slack);

// The texels of a size x size map drawn with `lightViewProj` (orthographic) that a caster inside
// the sphere at `centre` with `radius` can write: its outline along the light, a texel more on
// every side, within the map (row 0 at the map's -y edge, as GL counts them).
TexelRect CastTexels(const Mat4& lightViewProj, int size, Vec3 centre, float radius);

}  // namespace fp
