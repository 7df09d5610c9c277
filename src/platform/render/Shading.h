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
//   vec3  ShadowCoord(vec3 worldPos, vec3 normal), float SunVisibleAt(vec3 coord): the same in
//         two steps, the first of which a vertex shader may take (kShadingVertexGlsl, which
//         also gives it Ambient(vec3 n) and ContactWeight(vec3 n), a flat face's own terms)
//   vec3  Fog(vec3 color, vec3 worldPos)                  fades towards the fog colour
//   float SnowVariation(vec2 groundXZ)                    the snow's soft brightness drift
//   bool  Dithered(float fade)                            true where a faded draw leaves a hole
// (render/ only: it includes GL.)
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "platform/Math.h"
#include "platform/render/Color.h"

namespace fp {

// The texture units the shadow map and the noise tile are bound to while lit passes draw.
constexpr int kShadowTextureUnit = 3;
constexpr int kNoiseTextureUnit = 4;

// What a vertex shader may work out of the light as well as a fragment shader (ShadowCoord,
// Ambient and ContactWeight per vertex): the uniforms and functions both take, with which
// kShadingGlsl begins.
constexpr const char* kShadingVertexGlsl = R"(
uniform vec3 uToLight;
uniform vec3 uSkyAmbient;     // ambient from above
uniform vec3 uGroundAmbient;  // ambient from below (light off the snow)
uniform float uContact;       // how much faces darken where they meet the ground
uniform float uGroundY;
uniform mat4 uLightViewProj;
uniform float uShadowBias;    // world units along the normal

// Where a surface point lies in the shadow map (x, y its uv, z its depth), pushed off the
// surface along its normal, more where the light grazes it: no acne on the ground, and little
// enough that shadows still meet the feet that cast them. The light's projection is
// orthographic, so a vertex shader may work this out per vertex and let it be interpolated.
vec3 ShadowCoord(vec3 worldPos, vec3 normal) {
  float facing = max(dot(normal, uToLight), 0.0);
  vec3 p = worldPos + normal * uShadowBias * (1.0 + 2.0 * (1.0 - facing));
  return (uLightViewProj * vec4(p, 1.0)).xyz * 0.5 + 0.5;
}

// The ambient light a face turned along `n` (unit) gets: the sky's from above, the snow's from
// below.
vec3 Ambient(vec3 n) { return mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5); }
// How much a face turned along `n` darkens where it meets the ground (Contact, less the height).
float ContactWeight(vec3 n) { return uContact * (1.0 - abs(n.y)); }
)";

// The rest of the lit fragment shaders' chunk.
constexpr const char* kShadingFragmentGlsl = R"(
uniform vec3 uLightColor;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;       // start, end (end <= start: no fog)
uniform float uFogMax;
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform float uShadowTexel;   // one texel of the map in its own uv units
uniform sampler2D uNoise;     // a tiling value-noise tile, smooth under linear filtering

// 0 in shadow .. 1 in full sun, at a point of the shadow map.
float SunVisibleAt(vec3 c) {
  if (uShadowOn < 0.5) return 1.0;
  if (c.x <= 0.0 || c.y <= 0.0 || c.x >= 1.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  // Two filtered compares a texel apart across the diagonal: each a 2 x 2 percentage-closer
  // filter, together a soft edge about two texels wide for the price of two reads.
  float t = uShadowTexel * 0.5;
  float s = 0.5 * (texture(uShadowMap, vec3(c.xy + vec2(-t, t), c.z)) +
                   texture(uShadowMap, vec3(c.xy + vec2(t, -t), c.z)));
  // Near the map's edge the shadow gives way to sun, so its end is never a line.
  vec2 e = min(c.xy, 1.0 - c.xy);
  return mix(1.0, s, clamp(min(e.x, e.y) * 12.0, 0.0, 1.0));
}

float SunVisible(vec3 worldPos, vec3 normal) {
  if (uShadowOn < 0.5) return 1.0;
  if (dot(normal, uToLight) <= 0.0) return 0.0;
  return SunVisibleAt(ShadowCoord(worldPos, normal));
}

// Walls and trunks darken a little where they stand in the snow.
float Contact(vec3 n, float worldY) {
  float h = worldY - uGroundY;
  return 1.0 - uContact * (1.0 - smoothstep(0.0, 0.9, h)) * (1.0 - abs(n.y));
}

vec3 Light(vec3 albedo, vec3 normal, vec3 worldPos) {
  vec3 n = normalize(normal);
  float sun = max(dot(n, uToLight), 0.0) * SunVisible(worldPos, n);
  return albedo * (Ambient(n) * Contact(n, worldPos.y) + uLightColor * sun);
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

// Arithmetic only (a software rasteriser pays dearly for sin).
float ShadingHash(vec2 p) {
  vec3 q = fract(vec3(p.xyx) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}
// Smooth noise in 0..1 with features about one unit across; one filtered read.
float ShadingNoise(vec2 p) { return texture(uNoise, p * (1.0 / 64.0)).r; }
// Drifts of slightly bluer, darker snow some metres across.
float SnowVariation(vec2 xz) {
  return 0.93 + 0.09 * ShadingNoise(xz * 0.12);
}

// Ordered 4 x 4 dither: a draw faded by `fade` (0 whole .. 1 gone) loses that share of its pixels
// in a fine even pattern, so what stands behind it shows through.
bool Dithered(float fade) {
  if (fade <= 0.0) return false;
  // The 4 x 4 Bayer matrix from the pixel's bits, without a table.
  ivec2 p = ivec2(gl_FragCoord.xy) & 3;
  int d = p.x ^ p.y;
  int b = ((d & 1) << 3) | ((p.y & 1) << 2) | (d & 2) | ((p.y >> 1) & 1);
  return (float(b) + 0.5) / 16.0 < fade;
}
)";

// The chunk a lit fragment shader splices in: the shared part, then the rest.
inline const std::string kShadingGlsl = std::string(kShadingVertexGlsl) + kShadingFragmentGlsl;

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
  GLuint noiseTexture = 0;  // CreateNoiseTexture's, made once by the renderer
};

// Sets the chunk's uniforms on `program` (which must be in use) and binds the shadow map to
// kShadowTextureUnit and the noise tile to kNoiseTextureUnit.
void SetShading(GLuint program, const ShadingState& s);

// The noise tile's texels: 64 x 64 smooth value noise that wraps at its edges.
void MakeNoiseTile(unsigned char* out64x64);
// The noise tile as a repeating, linearly filtered R8 texture on the current context.
GLuint CreateNoiseTexture();

}  // namespace fp
