// How the world is lit, as one chunk of GLSL that every lit shader splices in after its #version
// line, and the one C++ function that feeds its uniforms. The sun (with its shadow map), the
// hemisphere ambient (the sky's colour above, the snow's below), contact darkening near the
// ground and the distance fog all live here, so that every lit surface (primitives, painted
// faces, models) shades alike.
//
// The chunk gives a shader:
//   vec3  Shade(vec3 albedo, vec3 normal, vec3 worldPos)  lit and fogged colour
//   vec3  Light(vec3 albedo, vec3 normal, vec3 worldPos)  lit colour, no fog
//   float SunVisible(vec3 worldPos, vec3 normal)          0 in shadow .. 1 in full sun
//   vec3  Fog(vec3 color, vec3 worldPos)                  fades towards the fog colour
//   float SnowVariation(vec2 groundXZ)                    the snow's soft brightness drift
//   bool  Dithered(float fade)                            true where a faded draw leaves a hole
// (render/ only: it includes GL.)
#pragma once

#include <epoxy/gl.h>

#include "platform/Math.h"
#include "platform/render/Color.h"

namespace fp {

// The texture unit the shadow map is bound to while lit passes draw.
constexpr int kShadowTextureUnit = 3;

constexpr const char* kShadingGlsl = R"(
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;     // ambient from above
uniform vec3 uGroundAmbient;  // ambient from below (light off the snow)
uniform float uContact;       // how much faces darken where they meet the ground
uniform float uGroundY;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;       // start, end (end <= start: no fog)
uniform float uFogMax;
uniform sampler2DShadow uShadowMap;
uniform mat4 uLightViewProj;
uniform float uShadowOn;
uniform float uShadowTexel;   // one texel of the map in its own uv units
uniform float uShadowBias;    // world units along the normal

float SunVisible(vec3 worldPos, vec3 normal) {
  if (uShadowOn < 0.5) return 1.0;
  float facing = dot(normal, uToLight);
  if (facing <= 0.0) return 0.0;
  // Pushed off the surface along its normal, more where the light grazes it: no acne on the
  // ground, and little enough that shadows still meet the feet that cast them.
  vec3 p = worldPos + normal * uShadowBias * (1.0 + 2.0 * (1.0 - facing));
  vec4 l = uLightViewProj * vec4(p, 1.0);
  vec3 c = l.xyz * 0.5 + 0.5;
  if (c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  // Four filtered compares half a texel apart: a 3 x 3 tent round the point.
  float t = uShadowTexel * 0.5;
  float s = texture(uShadowMap, vec3(c.xy + vec2(-t, -t), c.z)) +
            texture(uShadowMap, vec3(c.xy + vec2(t, -t), c.z)) +
            texture(uShadowMap, vec3(c.xy + vec2(-t, t), c.z)) +
            texture(uShadowMap, vec3(c.xy + vec2(t, t), c.z));
  s *= 0.25;
  // Near the map's edge the shadow gives way to sun, so its end is never a line.
  vec2 e = min(c.xy, 1.0 - c.xy);
  return mix(1.0, s, clamp(min(e.x, e.y) * 12.0, 0.0, 1.0));
}

vec3 Light(vec3 albedo, vec3 normal, vec3 worldPos) {
  vec3 n = normalize(normal);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  // Walls and trunks darken a little where they stand in the snow.
  float h = worldPos.y - uGroundY;
  float contact = 1.0 - uContact * (1.0 - smoothstep(0.0, 0.9, h)) * (1.0 - abs(n.y));
  float sun = max(dot(n, uToLight), 0.0) * SunVisible(worldPos, n);
  return albedo * (ambient * contact + uLightColor * sun);
}

vec3 Fog(vec3 color, vec3 worldPos) {
  if (uFogRange.y <= uFogRange.x) return color;
  float d = distance(worldPos, uCameraPos);
  float f = smoothstep(uFogRange.x, uFogRange.y, d) * uFogMax;
  return mix(color, uFogColor, f);
}

vec3 Shade(vec3 albedo, vec3 normal, vec3 worldPos) {
  return Fog(Light(albedo, normal, worldPos), worldPos);
}

float ShadingHash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float ShadingNoise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(ShadingHash(i), ShadingHash(i + vec2(1, 0)), u.x),
             mix(ShadingHash(i + vec2(0, 1)), ShadingHash(i + vec2(1, 1)), u.x), u.y);
}
// Drifts of slightly bluer, darker snow some metres across.
float SnowVariation(vec2 xz) {
  float n = ShadingNoise(xz * 0.09) * 0.65 + ShadingNoise(xz * 0.31 + 7.0) * 0.35;
  return 0.93 + 0.09 * n;
}

// Ordered 4 x 4 dither: a draw faded by `fade` (0 whole .. 1 gone) loses that share of its pixels
// in a fine even pattern, so what stands behind it shows through.
bool Dithered(float fade) {
  if (fade <= 0.0) return false;
  ivec2 p = ivec2(gl_FragCoord.xy) & 3;
  int i = p.x + p.y * 4;
  const float kBayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0,
                                     9.0, 15.0, 7.0, 13.0, 5.0);
  return (kBayer[i] + 0.5) / 16.0 < fade;
}
)";

// The frame's light as the chunk's uniforms take it.
struct ShadingState {
  Vec3 toLight{0, 1, 0};
  Color lightColor{1, 1, 1, 1};
  Color skyAmbient{0.45f, 0.5f, 0.6f, 1};
  Color groundAmbient{0.45f, 0.5f, 0.6f, 1};
  float contact = 0;
  float groundY = 0;
  Vec3 cameraPos;
  Color fogColor{1, 1, 1, 1};
  float fogStart = 0, fogEnd = 0, fogMax = 0;
  // The shadow map (0: none) and the matrix that takes world points into it.
  GLuint shadowTexture = 0;
  Mat4 lightViewProj;
  int shadowSize = 1;
  float shadowBias = 0.05f;
};

// Sets the chunk's uniforms on `program` (which must be in use) and binds the shadow map to
// kShadowTextureUnit.
void SetShading(GLuint program, const ShadingState& s);

}  // namespace fp
