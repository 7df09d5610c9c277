#include "platform/render/Renderer.h"

#include "platform/render/DrawList.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/GlProgram.h"
#include "platform/render/ModelPass.h"
#include "platform/render/PaintLayer.h"
#include "platform/render/Shading.h"
#include "platform/render/ShadowMap.h"

#include <epoxy/gl.h>

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <utility>

namespace fp {
namespace {

// ---- shaders -----------------------------------------------------------------------------------

constexpr const char* kMeshVsHead = R"(#version 330 core
)";
constexpr const char* kMeshVsBody = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
layout(location = 8) in vec4 iLook;  // pattern, fade
uniform mat4 uViewProj;
flat out vec3 vNormal;
flat out vec4 vColor;
flat out vec3 vEmission;
flat out vec4 vLook;  // pattern, fade, the box's size along x and z
// What of the light is the same over a flat face, worked out once a face instead of once a
// pixel: its ambient, how square it faces the sun, and how much it darkens where it meets the
// ground (the shading chunk's Ambient and ContactWeight).
flat out vec4 vFaceLight;  // ambient, facing
flat out float vFaceContact;
out vec3 vWorld;
out vec2 vBox;  // metres from the box's centre along its own x and z
out vec3 vShadow;  // the point in the sun's shadow map
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec3 c0 = m[0].xyz, c1 = m[1].xyz, c2 = m[2].xyz;
  // The cofactor matrix is the inverse transpose up to scale, so non-uniform scale keeps normals
  // right without inverting a matrix per vertex.
  mat3 cof = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
  float det = dot(c0, cross(c1, c2));
  vNormal = normalize(cof * aNormal * (det < 0.0 ? -1.0 : 1.0));
  vColor = iColor;
  vEmission = iEmission.rgb * iEmission.a;
  vLook = vec4(iLook.xy, length(c0), length(c2));
  vBox = aPos.xz * vLook.zw;
  vec4 w = m * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vShadow = ShadowCoord(w.xyz, vNormal);
  vFaceLight = vec4(Ambient(vNormal), max(dot(vNormal, uToLight), 0.0));
  vFaceContact = ContactWeight(vNormal);
  gl_Position = uViewProj * w;
}
)";

// The mesh shader's own part: the ground patterns, then the shared lighting. Compiled once per
// look (DrawBatch::look), with LOOK defined after the version line.
constexpr const char* kMeshFsHead = R"(#version 330 core
#define LOOK )";
constexpr const char* kMeshFsBody = R"(
flat in vec3 vNormal;
flat in vec4 vColor;
flat in vec3 vEmission;
flat in vec4 vLook;
flat in vec4 vFaceLight;
flat in float vFaceContact;
in vec3 vWorld;
in vec2 vBox;
in vec3 vShadow;
out vec4 oColor;

// Darkens towards 0 within `w` of a joint line at every `period` along x (0 on a joint).
float Joint(float x, float period, float w) {
  float d = abs(fract(x / period + 0.5) - 0.5) * period;
  return smoothstep(0.0, w, d);
}

// The look of a pattern on a face looking up: albedo changed in place, the glint returned.
float Pattern(int kind, inout vec3 albedo) {
  vec2 p = vWorld.xz;
  if (kind == 1)  // snow: its drift is laid over the lit colour (as on painted faces)
    return step(0.9965, ShadingHash(floor(p * 7.0)));
  if (kind == 2) {  // paving: 1.2 m stones, every other row shifted by half
    float row = floor(p.y / 1.2);
    vec2 q = vec2(p.x + 0.6 * mod(row, 2.0), p.y);
    vec2 cell = floor(q / 1.2);
    float joint = Joint(q.x, 1.2, 0.06) * Joint(q.y, 1.2, 0.06);
    float tint = 0.93 + 0.1 * ShadingHash(cell);
    albedo *= tint * mix(0.72, 1.0, joint);
    // A dusting of snow blown into the joints and corners.
    float dust = smoothstep(0.62, 0.8, ShadingNoise(p * 0.7)) * 0.35;
    albedo = mix(albedo, vec3(0.93, 0.95, 0.99), dust * (1.0 - joint * 0.6));
    return 0.0;
  }
  if (kind == 3) {  // boards: 0.3 m planks along x, their ends staggered
    float board = floor(p.y / 0.3);
    float shift = ShadingHash(vec2(board, 3.0)) * 2.4;
    float end = Joint(p.x + shift, 2.4, 0.03);
    float side = Joint(p.y, 0.3, 0.025);
    float grain = 0.95 + 0.05 * ShadingNoise(vec2(p.x * 1.5, p.y * 18.0));
    float tint = 0.9 + 0.14 * ShadingHash(vec2(board, floor((p.x + shift) / 2.4)));
    albedo *= tint * grain * mix(0.6, 1.0, side * end);
    return 0.0;
  }
  if (kind == 4 || kind == 5) {  // packed snow: ruts along the long side, banked edges
    bool alongX = vLook.z > vLook.w;
    float across = alongX ? vBox.y : vBox.x;
    float halfWidth = 0.5 * (alongX ? vLook.w : vLook.z);
    float toEdge = halfWidth - abs(across);
    float rut = 1.0 - 0.07 * (1.0 - smoothstep(0.15, 0.45, abs(abs(across) - 1.0)));
    if (kind == 5) rut = 1.0;
    albedo *= rut * (0.95 + 0.06 * ShadingNoise(p * 0.8));
    // Snow heaped along the edges, and a darker line where the bank meets the road.
    float bank = 1.0 - smoothstep(0.25, 0.6, toEdge);
    float line = 1.0 - 0.12 * (1.0 - smoothstep(0.0, 0.12, abs(toEdge - 0.68)));
    albedo = mix(albedo * line, vec3(0.93, 0.95, 0.99) * SnowVariation(p), bank);
    if (kind == 5) {  // bays: white lines every 4 m across the +z half, and one along it
      float inBays = step(0.0, vBox.y) * step(vBox.y, 0.5 * vLook.w - 0.5);
      float lines = 1.0 - Joint(vBox.x + 2.0, 4.0, 0.08);
      float front = 1.0 - smoothstep(0.0, 0.08, abs(vBox.y));
      float paint = max(lines * inBays, front * step(abs(vBox.x), 0.5 * vLook.z - 0.8));
      albedo = mix(albedo, vec3(0.95, 0.95, 0.9), paint * 0.85);
    }
    return 0.0;
  }
  return 0.0;
}

void main() {
#if LOOK == 6
  if (Dithered(vLook.y)) discard;
#endif
  vec3 n = vNormal;  // flat: one per face, unit length already
  vec3 albedo = vColor.rgb;
  float glint = 0.0;
  const int kind = LOOK;  // the compiler keeps only this look's pattern
#if LOOK >= 1 && LOOK <= 5
  if (n.y > 0.7) glint = Pattern(kind, albedo);
#endif
  // Light(albedo, n, vWorld), with the shadow map's point and the face's own terms from the
  // vertices. (Fewer values worked out per pixel: llvmpipe shades the ground, most of the
  // screen, markedly faster so.)
  float facing = vFaceLight.a;
  float sun = facing > 0.0 ? facing * SunVisibleAt(vShadow) : 0.0;
  float contact = 1.0 - vFaceContact * (1.0 - smoothstep(0.0, 0.9, vWorld.y - uGroundY));
  vec3 lit = albedo * (vFaceLight.rgb * contact + uLightColor * sun);
  // Snow drifts over the lit colour, as the paint layer lays them over its baked snow, so the
  // two meet without a seam.
  if (kind == 1 && n.y > 0.7) lit = min(lit, vec3(1.0)) * SnowVariation(vWorld.xz);
  // The sparkle only where the sun reaches.
  lit += vec3(0.35) * glint * sun;
  oColor = vec4(Fog(lit + vEmission, vWorld), vColor.a);
}
)";

// The sky: a gradient from the horizon up, a glow round the sun, and below the horizon the
// fog's colour, so the far world melts into it. One triangle over the screen at the far plane.
constexpr const char* kSkyVs = R"(#version 330 core
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vRay;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  // The far plane's point, still homogeneous: linear across the screen, so the ray to it can be
  // interpolated and normalised per pixel.
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vRay = far.xyz - uCameraPos * far.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFs = R"(#version 330 core
in vec3 vRay;
uniform vec3 uToLight;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGlow;
out vec4 oColor;
void main() {
  vec3 dir = normalize(vRay);
  vec3 c = mix(uHorizon, uZenith, sqrt(clamp(dir.y, 0.0, 1.0)));
  float s = max(dot(dir, uToLight), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s64 = s8 * s8;
  s64 *= s64;
  c += uGlow * (0.35 * s8 + 0.6 * s64 * s64 * s64);
  oColor = vec4(c, 1.0);
}
)";

// Blob shadows: a soft dark disc lying on the ground.
constexpr const char* kShadowVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iBlob;  // x, z, radius, strength
uniform mat4 uViewProj;
uniform float uGroundY;
out vec2 vLocal;
flat out float vStrength;
void main() {
  vLocal = aCorner;
  vStrength = iBlob.w;
  vec3 p = vec3(iBlob.x + aCorner.x * iBlob.z, uGroundY, iBlob.y + aCorner.y * iBlob.z);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

constexpr const char* kShadowFs = R"(#version 330 core
in vec2 vLocal;
flat in float vStrength;
out vec4 oColor;
void main() {
  float a = vStrength * (1.0 - smoothstep(0.55, 1.0, length(vLocal)));
  if (a <= 0.0) discard;
  oColor = vec4(0.05, 0.07, 0.12, a);
}
)";

// Spreads the quad along the camera's own right and up axes so that it faces the viewer. Corners
// run from -1 to 1, hence the factor 0.5: a size of 0.1 reaches 0.05 to either side of the centre.
constexpr const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vLocal;
flat out vec4 vColor;
void main() {
  vLocal = aCorner;
  vColor = iColor;
  vec3 p = iPosSize.xyz + (uCamRight * aCorner.x + uCamUp * aCorner.y) * (0.5 * iPosSize.w);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// A round dot cut out of the quad, solid to 0.6 of its radius and then fading, with half the alpha
// left at 0.8.
constexpr const char* kParticleFs = R"(#version 330 core
in vec2 vLocal;
flat in vec4 vColor;
out vec4 oColor;
void main() {
  float a = vColor.a * (1.0 - smoothstep(0.6, 1.0, length(vLocal)));
  if (a <= 0.0) discard;
  oColor = vec4(vColor.rgb, a);
}
)";

// UI shapes are signed-distance fields over their rectangle, antialiased over one pixel.
constexpr const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iRect;    // x, y, w, h in pixels
layout(location = 2) in vec4 iParams;  // kind, radius, thickness, fill
layout(location = 3) in vec4 iColor;
layout(location = 4) in float iMode;
uniform vec2 uScreen;
out vec2 vLocal;  // pixels from the rectangle's centre, y down
flat out vec4 vRect;
flat out vec4 vParams;
flat out vec4 vColor;
flat out float vMode;
void main() {
  vec2 t = aCorner * 0.5 + 0.5;
  vec2 halfSize = iRect.zw * 0.5;
  // One pixel of margin so the antialiased edge is not clipped.
  vLocal = (t * 2.0 - 1.0) * (halfSize + 1.0);
  vec2 px = iRect.xy + halfSize + vLocal;
  vRect = iRect;
  vParams = iParams;
  vColor = iColor;
  vMode = iMode;
  gl_Position = vec4(px.x / uScreen.x * 2.0 - 1.0, 1.0 - px.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Here d is the distance in pixels to the shape's edge, negative inside, and 0.5 - d turns it into
// coverage, so the edge itself gets 0.5. A ring with R = 20 and thickness 4 covers lengths 16 to
// 20: at 18 d is -2, at both rims it is 0. A horizontal fill of 0.5 on a shape 100 wide ends
// softly at pixel 50, while a radial fill of 0.25 stops with a hard cut a quarter turn clockwise
// from the top.
constexpr const char* kUiFs = R"(#version 330 core
in vec2 vLocal;
flat in vec4 vRect;
flat in vec4 vParams;
flat in vec4 vColor;
flat in float vMode;
out vec4 oColor;
const float kTau = 6.28318530718;
void main() {
  vec2 halfSize = vRect.zw * 0.5;
  float kind = vParams.x;
  float d;
  if (kind < 0.5) {  // rounded rectangle
    float r = min(vParams.y, min(halfSize.x, halfSize.y));
    vec2 q = abs(vLocal) - halfSize + r;
    d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  } else {
    float R = min(halfSize.x, halfSize.y);
    d = length(vLocal) - R;
    if (kind > 1.5) {  // ring
      float t = min(vParams.z, R);
      d = abs(d + t * 0.5) - t * 0.5;
    }
  }
  float a = clamp(0.5 - d, 0.0, 1.0);
  float fill = vParams.w;
  if (vMode < 0.5) {
    a *= clamp(fill * vRect.z - (vLocal.x + halfSize.x) + 0.5, 0.0, 1.0);
  } else if (fill < 1.0) {
    float ang = atan(vLocal.x, -vLocal.y);  // 0 at the top, growing clockwise on screen
    if (ang < 0.0) ang += kTau;
    if (ang > fill * kTau) a = 0.0;
  }
  a *= vColor.a;
  if (a <= 0.0) discard;
  oColor = vec4(vColor.rgb, a);
}
)";

// Text vertices arrive already laid out in pixels with y down. On a screen 800 wide, x = 400
// becomes clip 0, and y = 0 becomes +1, the top edge.
constexpr const char* kTextVs = R"(#version 330 core
layout(location = 0) in vec4 aPosUv;
layout(location = 1) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aPosUv.zw;
  vColor = aColor;
  gl_Position = vec4(aPosUv.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosUv.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The atlas has one channel, so red is the glyph's coverage and the colour comes from the vertex
// alone.
constexpr const char* kTextFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 oColor;
void main() {
  float a = texture(uAtlas, vUv).r * vColor.a;
  if (a <= 0.0) discard;
  oColor = vec4(vColor.rgb, a);
}
)";

// ---- GL helpers --------------------------------------------------------------------------------

const void* Offset(size_t bytes) {
  // With a buffer bound, GL reads the pointer argument of its attribute and draw calls as a byte
  // offset into that buffer.
  return reinterpret_cast<const void*>(bytes);
}

// Float attribute `loc` taking `n` floats at float offset `at` of a `stride`-float record.
void FloatAttrib(GLuint loc, int n, int stride, int at, bool perInstance, size_t baseBytes = 0) {
  glEnableVertexAttribArray(loc);
  // GL records the buffer bound to GL_ARRAY_BUFFER at this moment in the bound vertex array, so
  // callers must bind both first. Stride and offset are given in floats: a stride of 8 with at = 4
  // means records of 32 bytes read from byte 16.
  glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride * static_cast<int>(sizeof(float)),
                        Offset(baseBytes + static_cast<size_t>(at) * sizeof(float)));
  // A divisor of 1 advances the attribute once per instance, 0 once per vertex.
  glVertexAttribDivisor(loc, perInstance ? 1 : 0);
}

// Replaces the whole contents of the buffer and leaves it bound to GL_ARRAY_BUFFER.
void Upload(GLuint vbo, const std::vector<float>& data) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  // Orphan the old storage so the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), nullptr,
               GL_STREAM_DRAW);
  if (!data.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(float)),
                    data.data());
}

}  // namespace

// ---- renderer ----------------------------------------------------------------------------------

struct Renderer::Impl {
  std::array<GLuint, kMeshLooks> meshProgs{};
  std::array<GLint, kMeshLooks> meshViewProj{};
  int meshLook = -1;  // the look whose program is in use in a mesh pass, -1 none
  GLuint shadowProg = 0, particleProg = 0, uiProg = 0, textProg = 0, skyProg = 0;
  GLint skyInvViewProj = -1, skyCamera = -1, skyToLight = -1, skyZenith = -1, skyHorizon = -1,
        skyGlow = -1;
  GLint shadowViewProj = -1, shadowGround = -1;
  GLint particleViewProj = -1, particleRight = -1, particleUp = -1;
  GLint uiScreen = -1, textScreen = -1, textAtlas = -1;

  std::array<GLuint, kPrimitiveCount> meshVao{}, meshVbo{}, meshIbo{};
  // Each primitive's vertices again for the shadow casters' instances (with base instances,
  // each kind of instance keeps its attributes on a vertex array of its own).
  std::array<GLuint, kPrimitiveCount> casterVao{};
  bool baseInstance = false;  // HasBaseInstance()
  std::array<GLsizei, kPrimitiveCount> meshIndices{};
  GLuint instanceVbo = 0;
  GLuint cornerVbo = 0;
  GLuint shadowVao = 0, shadowVbo = 0;
  GLuint particleVao = 0, particleVbo = 0;
  GLuint uiVao = 0, uiVbo = 0;
  GLuint textVao = 0, textVbo = 0, atlasTex = 0;
  GLuint skyVao = 0, casterVbo = 0, noiseTex = 0;

  FontAtlas font;
  PaintLayer paint;
  ModelPass models;
  ShadowMap shadowMap;
  bool shadowDrawn = false;  // the map has been drawn once
  // DrawShadowsAhead drew the map since the last Render; its passes, counted with the frame
  // they serve.
  bool drawnAhead = false;
  bool drewFrame = false;  // the last Render drew (its drawable was not empty)
  int aheadPasses = 0, aheadStillPasses = 0;
  // What the shadow map's layers were last drawn with: the primitive casters' instances and the
  // models' signatures, still and moving.
  std::vector<float> drawnCasters, drawnMovingCasters, drawnStill, drawnMoving;
  // The front still layer's place; the one the back layer is being drawn for, how many of its
  // kStillParts are drawn, and how often it was started over.
  // (How far short of the view the front layer may fall meanwhile: 5 % of its half-width, at
  // the edge of the shadow distance, where the map already fades its shadows out. Sixteen
  // parts: a forest's still casters add half a millisecond or so to each of sixteen frames, a
  // quarter of a second, rather than two to each of four.)
  static constexpr int kStillParts = 16;
  static constexpr float kStillSlack = 0.05f;
  Mat4 stillViewProj, buildViewProj;
  int stillPart = 0, stillRestarts = 0;
  // The map's texels the moving casters could write when it was last drawn.
  TexelRect movingTexels;
  ShadingState shading;  // this frame's light, for every lit pass
  RenderStats stats;
  // The frame's plan and its planner, kept between frames so steady play allocates nothing.
  FramePlanner planner;
  DrawList plan;
  int width = 0, height = 0;

  ~Impl() {
    for (GLuint p : meshProgs)
      if (p) glDeleteProgram(p);
    for (GLuint p : {shadowProg, particleProg, uiProg, textProg, skyProg})
      if (p) glDeleteProgram(p);
    glDeleteVertexArrays(kPrimitiveCount, meshVao.data());
    glDeleteVertexArrays(kPrimitiveCount, casterVao.data());
    glDeleteBuffers(kPrimitiveCount, meshVbo.data());
    glDeleteBuffers(kPrimitiveCount, meshIbo.data());
    GLuint vaos[] = {shadowVao, particleVao, uiVao, textVao, skyVao};
    glDeleteVertexArrays(5, vaos);
    GLuint bufs[] = {instanceVbo, cornerVbo, shadowVbo, particleVbo, uiVbo, textVbo, casterVbo};
    glDeleteBuffers(7, bufs);
    if (atlasTex) glDeleteTextures(1, &atlasTex);
    if (noiseTex) glDeleteTextures(1, &noiseTex);
  }

  bool Init(std::string& error, FontAtlas baked);
  // The steps of a frame.
  void BeginFrame(const FrameDesc& frame);
  void UploadPlan();
  void UpdateShading(const FrameDesc& frame);
  void DrawShadowMap();
  bool StillCastersChanged() const;
  void DrawCasters(const struct DrawBatch& b, int part = 0, int parts = 1);
  // The bound vertex array's instance attributes from instance `first` of instanceVbo (a mesh
  // batch's: model, colour, emission, look) or of casterVbo (a caster's model).
  void MeshInstanceAttribs(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const size_t base = first * kMeshInstanceFloats * sizeof(float);
    for (GLuint a = 0; a < 7; ++a)
      FloatAttrib(2 + a, 4, kMeshInstanceFloats, static_cast<int>(a * 4), true, base);
  }
  void CasterInstanceAttribs(size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, casterVbo);
    const size_t base = first * kCasterFloats * sizeof(float);
    for (GLuint a = 0; a < 4; ++a)
      FloatAttrib(2 + a, 4, kCasterFloats, static_cast<int>(a * 4), true, base);
  }
  void DrawStill(const Mat4& viewProj, int part, int parts);
  void DrawSky(const FrameDesc& frame);
  void EnterPass(const FrameDesc& frame, DrawPass pass);
  void UseMeshPass(const FrameDesc& frame, DrawPass pass);
  void UseMeshLook(int look);
  void UseBlending();
  void UseShadowPass(const FrameDesc& frame);
  void UseParticlePass(const FrameDesc& frame);
  void UseScreenPass(DrawPass pass);
  void DrawBatch(const FrameDesc& frame, const struct DrawBatch& b);
  void EndFrame();
};

bool Renderer::Impl::Init(std::string& error, FontAtlas baked) {
  const std::string meshVs = std::string(kMeshVsHead) + kShadingVertexGlsl + kMeshVsBody;
  for (int look = 0; look < kMeshLooks; ++look) {
    const std::string meshFs =
        std::string(kMeshFsHead) + std::to_string(look) + "\n" + kShadingGlsl + kMeshFsBody;
    auto i = static_cast<size_t>(look);
    if (!(meshProgs[i] = LinkProgram(meshVs.c_str(), meshFs.c_str(), error))) return false;
    meshViewProj[i] = glGetUniformLocation(meshProgs[i], "uViewProj");
  }
  if (!(skyProg = LinkProgram(kSkyVs, kSkyFs, error))) return false;
  if (!shadowMap.Init(kShadowMapSize, error)) return false;
  if (!(shadowProg = LinkProgram(kShadowVs, kShadowFs, error))) return false;
  if (!(particleProg = LinkProgram(kParticleVs, kParticleFs, error))) return false;
  if (!(uiProg = LinkProgram(kUiVs, kUiFs, error))) return false;
  if (!(textProg = LinkProgram(kTextVs, kTextFs, error))) return false;
  if (!paint.Init(error)) return false;
  if (!models.Init(error)) return false;
  skyInvViewProj = glGetUniformLocation(skyProg, "uInvViewProj");
  skyCamera = glGetUniformLocation(skyProg, "uCameraPos");
  skyToLight = glGetUniformLocation(skyProg, "uToLight");
  skyZenith = glGetUniformLocation(skyProg, "uZenith");
  skyHorizon = glGetUniformLocation(skyProg, "uHorizon");
  skyGlow = glGetUniformLocation(skyProg, "uGlow");
  glGenVertexArrays(1, &skyVao);
  glGenBuffers(1, &casterVbo);
  noiseTex = CreateNoiseTexture();
  shadowViewProj = glGetUniformLocation(shadowProg, "uViewProj");
  shadowGround = glGetUniformLocation(shadowProg, "uGroundY");
  particleViewProj = glGetUniformLocation(particleProg, "uViewProj");
  particleRight = glGetUniformLocation(particleProg, "uCamRight");
  particleUp = glGetUniformLocation(particleProg, "uCamUp");
  uiScreen = glGetUniformLocation(uiProg, "uScreen");
  textScreen = glGetUniformLocation(textProg, "uScreen");
  textAtlas = glGetUniformLocation(textProg, "uAtlas");

  baseInstance = HasBaseInstance();
  glGenBuffers(1, &instanceVbo);
  glGenVertexArrays(kPrimitiveCount, meshVao.data());
  glGenVertexArrays(kPrimitiveCount, casterVao.data());
  glGenBuffers(kPrimitiveCount, meshVbo.data());
  glGenBuffers(kPrimitiveCount, meshIbo.data());
  for (int k = 0; k < kPrimitiveCount; ++k) {
    MeshData mesh = BuildMesh(static_cast<Primitive>(k));
    meshIndices[static_cast<size_t>(k)] = static_cast<GLsizei>(mesh.indices.size());
    glBindVertexArray(meshVao[static_cast<size_t>(k)]);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo[static_cast<size_t>(k)]);
    static_assert(sizeof(MeshVertex) == 6 * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    FloatAttrib(0, 3, 6, 0, false);
    FloatAttrib(1, 3, 6, 3, false);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo[static_cast<size_t>(k)]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint16_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // The instance attributes: from instanceVbo's start, or pointed at a batch's slice before
    // it draws.
    if (baseInstance) MeshInstanceAttribs(0);
    glBindVertexArray(casterVao[static_cast<size_t>(k)]);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo[static_cast<size_t>(k)]);
    FloatAttrib(0, 3, 6, 0, false);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo[static_cast<size_t>(k)]);
    if (baseInstance) CasterInstanceAttribs(0);
  }

  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenBuffers(1, &cornerVbo);
  glBindBuffer(GL_ARRAY_BUFFER, cornerVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);

  auto cornerVao = [&](GLuint& vao, GLuint& vbo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, cornerVbo);
    FloatAttrib(0, 2, 2, 0, false);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
  };
  cornerVao(shadowVao, shadowVbo);
  FloatAttrib(1, 4, 4, 0, true);
  cornerVao(particleVao, particleVbo);
  FloatAttrib(1, 4, 8, 0, true);
  FloatAttrib(2, 4, 8, 4, true);
  cornerVao(uiVao, uiVbo);
  FloatAttrib(1, 4, kUiFloats, 0, true);
  FloatAttrib(2, 4, kUiFloats, 4, true);
  FloatAttrib(3, 4, kUiFloats, 8, true);
  FloatAttrib(4, 1, kUiFloats, 12, true);

  glGenVertexArrays(1, &textVao);
  glGenBuffers(1, &textVbo);
  glBindVertexArray(textVao);
  glBindBuffer(GL_ARRAY_BUFFER, textVbo);
  FloatAttrib(0, 4, 8, 0, false);
  FloatAttrib(1, 4, 8, 4, false);
  glBindVertexArray(0);

  font = std::move(baked);
  if (font.Loaded()) {
    glGenTextures(1, &atlasTex);
    glBindTexture(GL_TEXTURE_2D, atlasTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Mipmaps keep small labels from shimmering when the 64 px bake is shrunk; made here on
    // the CPU (see FontAtlas::Halve).
    std::vector<uint8_t> level = font.TakePixels(), next;
    int w = font.AtlasWidth(), h = font.AtlasHeight();
    for (int l = 0;; ++l) {
      glTexImage2D(GL_TEXTURE_2D, l, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, level.data());
      if (w == 1 && h == 1) break;
      FontAtlas::Halve(level, w, h, next);
      std::swap(level, next);
      w = (w + 1) / 2;
      h = (h + 1) / 2;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  if (glGetError() != GL_NO_ERROR) {
    error = "GL reported an error while setting up the renderer";
    return false;
  }
  return true;
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(std::string& error, const std::string& fontPath) {
  FontAtlas font;
  font.Load(fontPath);
  return Create(error, std::move(font));
}

std::unique_ptr<Renderer> Renderer::Create(std::string& error, FontAtlas font) {
  if (epoxy_gl_version() < 33) {
    error = "the renderer needs a current OpenGL 3.3 context";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  if (!impl->Init(error, std::move(font))) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

bool Renderer::HasFont() const {
  return impl_->font.Loaded();
}
const RenderStats& Renderer::LastStats() const {
  return impl_->stats;
}

float Renderer::MeasureText(const std::string& text, float size) const {
  return impl_->font.Measure(text, size);
}

void Renderer::Render(const FrameDesc& frame, int width, int height) {
  Impl& s = *impl_;
  s.planner.Plan(frame, width, height, s.atlasTex ? &s.font : nullptr, s.plan);
  s.stats = s.plan.stats;
  s.drewFrame = width > 0 && height > 0;
  if (!s.drewFrame) return;
  s.width = width;
  s.height = height;
  s.UploadPlan();
  s.models.Prepare(frame, s.plan.viewProj, s.plan.shadowed ? &s.plan.shadow.viewProj : nullptr);
  s.UpdateShading(frame);
  if (s.drawnAhead) {
    s.stats.shadowPasses += s.aheadPasses;
    s.stats.stillShadowPasses += s.aheadStillPasses;
  }
  // The map drawn ahead stands for this frame unless the view moved past its place or what
  // stands still changed (a building put up, say): only the moving casters are a frame behind.
  if (s.drawnAhead && !s.StillCastersChanged() &&
      ShadowMapCovers(s.stillViewProj, s.plan.shadow, Impl::kStillSlack))
    s.shading.lightViewProj = s.stillViewProj;
  else
    s.DrawShadowMap();
  s.drawnAhead = false;
  s.BeginFrame(frame);
  s.paint.Sync(frame.paint,
               {(-frame.light.direction).Normalized(), frame.light.color, frame.light.ambient});
  s.stats.paintTexels = s.paint.uploadedTexels();
  bool first = true;
  DrawPass current = DrawPass::OpaqueMeshes;
  for (const DrawBatch& b : s.plan.batches) {
    if (b.pass == DrawPass::ShadowCasters || b.pass == DrawPass::MovingShadowCasters)
      continue;  // drawn into the map already
    // The ground is binned: hand it to the rasteriser's threads now, so that they shade it
    // while this thread sets up the models' triangles (a software rasteriser otherwise starts
    // only when the frame is presented).
    if (!first && b.pass == DrawPass::Models && current != DrawPass::Models) glFlush();
    if (first || b.pass != current) s.EnterPass(frame, b.pass);
    first = false;
    current = b.pass;
    s.DrawBatch(frame, b);
  }
  s.stats.drawCalls += s.models.drawCalls();
  s.stats.models = s.models.instances();
  s.stats.modelTriangles = s.models.triangles();
  s.EndFrame();
}

void Renderer::DrawShadowsAhead() {
  Impl& s = *impl_;
  // Only after a frame drawn: a plan made for no drawable had nothing uploaded for it.
  if (!s.drewFrame || !s.plan.shadowed) return;
  const RenderStats kept = s.stats;
  s.stats.shadowPasses = s.stats.stillShadowPasses = 0;
  s.DrawShadowMap();
  s.aheadPasses = s.stats.shadowPasses;
  s.aheadStillPasses = s.stats.stillShadowPasses;
  s.stats = kept;  // the last frame's figures stay its own
  s.drawnAhead = true;
  glFlush();  // to the rasteriser's threads now
}

const DrawList& Renderer::LastDrawList() const {
  return impl_->plan;
}

void Renderer::Impl::BeginFrame(const FrameDesc& frame) {
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  const Color clear = frame.sky.show ? frame.sky.horizon : frame.clear;
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Every buffer of the plan goes up once; batches then draw slices of them.
void Renderer::Impl::UploadPlan() {
  if (!plan.meshInstances.empty()) Upload(instanceVbo, plan.meshInstances);
  if (!plan.casterInstances.empty()) Upload(casterVbo, plan.casterInstances);
  if (!plan.shadows.empty()) Upload(shadowVbo, plan.shadows);
  if (!plan.particles.empty()) Upload(particleVbo, plan.particles);
  if (!plan.uiShapes.empty()) Upload(uiVbo, plan.uiShapes);
  if (!plan.textVertices.empty()) Upload(textVbo, plan.textVertices);
}

// The frame's light as every lit pass takes it: the sun, the hemisphere ambient, the contact
// darkening, the fog and the shadow map.
void Renderer::Impl::UpdateShading(const FrameDesc& frame) {
  const LightDesc& l = frame.light;
  shading.toLight = (-l.direction).Normalized();
  shading.lightColor = l.color;
  shading.skyAmbient = l.ambient;
  shading.groundAmbient = l.ground.a > 0 ? l.ground : l.ambient;
  shading.contact = l.contact;
  shading.groundY = frame.groundY;
  shading.cameraPos = frame.camera.position;
  shading.fogColor = frame.sky.horizon;
  shading.fogStart = frame.sky.fogStart;
  shading.fogEnd = frame.sky.show ? frame.sky.fogEnd : 0;
  shading.fogMax = frame.sky.fogMax;
  shading.shadowTexture = plan.shadowed ? shadowMap.texture() : 0;
  shading.lightViewProj = plan.shadow.viewProj;
  shading.shadowSize = shadowMap.size();
  shading.noiseTexture = noiseTex;
  // A texel and a half along the normal: enough against acne, small enough that shadows start
  // at the feet.
  shading.shadowBias = plan.shadow.texel * 1.5f;
}

// The sun's depth pass, in two layers. The still layer (the plan's still caster batches and the
// models that stand still, wherever they are) is drawn again only when those casters change, at
// once, or when the map moves on: then over kStillParts frames into the back layer, while the
// front one, with its own place, goes on being used; a move that keeps coming before a layer is
// whole is drawn at once. Each pass starts from the front still layer and adds the moving
// casters. Nothing is drawn while nothing it knows changed.
void Renderer::Impl::DrawShadowMap() {
  if (!plan.shadowed) return;
  const std::vector<float>& still = models.casterSignature(ModelPass::Layer::Still);
  const std::vector<float>& moving = models.casterSignature(ModelPass::Layer::Moving);
  const auto stillEnd =
      plan.casterInstances.begin() + static_cast<std::ptrdiff_t>(plan.stillCasterFloats);
  // The copies grow with what they copy, so that a rare still pass in steady play allocates
  // nothing.
  for (std::vector<float>* v : {&drawnCasters, &drawnMovingCasters})
    if (v->capacity() < plan.casterInstances.capacity())
      v->reserve(plan.casterInstances.capacity());
  const std::size_t signatures = std::max(still.capacity(), moving.capacity());
  for (std::vector<float>* v : {&drawnStill, &drawnMoving})
    if (v->capacity() < signatures) v->reserve(signatures);

  const Mat4& target = plan.shadow.viewProj;
  const bool changed = StillCastersChanged();
  const bool moved = std::memcmp(stillViewProj.m, target.m, sizeof(Mat4::m)) != 0;
  const bool movedAgain =
      stillPart > 0 && std::memcmp(buildViewProj.m, target.m, sizeof(Mat4::m)) != 0;
  // A move is drawn over a few frames only while the front layer still covers the view.
  const bool lag = moved && ShadowMapCovers(stillViewProj, plan.shadow, kStillSlack);
  bool swapped = false, drewStill = false;
  if (changed || (moved && !lag) || (movedAgain && stillRestarts >= 1)) {
    DrawStill(target, 0, 1);
    swapped = drewStill = true;
  } else if (moved) {
    drewStill = true;
    if (movedAgain) {
      ++stillRestarts;  // moved on again before the layer was whole: start it over
      stillPart = 0;
    }
    buildViewProj = target;
    DrawStill(target, stillPart, kStillParts);
    if (++stillPart == kStillParts) swapped = true;
  }
  if (swapped) {
    shadowMap.SwapStill();
    stillViewProj = target;
    stillPart = 0;
    stillRestarts = 0;
    drawnCasters.assign(plan.casterInstances.begin(), stillEnd);
    drawnStill.assign(still.begin(), still.end());
  }
  // The map and every lit pass use the front still layer's place.
  shading.lightViewProj = stillViewProj;
  const bool movingStale = swapped ||
                           !std::equal(drawnMovingCasters.begin(), drawnMovingCasters.end(),
                                       stillEnd, plan.casterInstances.end()) ||
                           drawnMoving != moving;
  if (!movingStale) {
    if (drewStill) shadowMap.End(width, height);
    return;
  }
  shadowDrawn = true;
  ++stats.shadowPasses;
  drawnMovingCasters.assign(stillEnd, plan.casterInstances.end());
  drawnMoving.assign(moving.begin(), moving.end());
  // Only where the moving casters are now or were when the map was last drawn does it differ
  // from the front still layer (all of it, after a swap): the rest is kept, so a walker or the
  // plough costs the texels round it rather than the whole map.
  TexelRect now;
  for (const std::vector<float>* spheres :
       {&std::as_const(plan.movingCasterSpheres), &models.movingCasterSpheres()})
    for (std::size_t i = 0; i + 3 < spheres->size(); i += 4) {
      const float* q = spheres->data() + i;
      now = Union(now, CastTexels(stillViewProj, shadowMap.size(), {q[0], q[1], q[2]}, q[3]));
    }
  const TexelRect redo =
      swapped ? TexelRect{0, 0, shadowMap.size(), shadowMap.size()} : Union(movingTexels, now);
  movingTexels = now;
  shadowMap.BeginMoving(stillViewProj, redo);
  for (const struct DrawBatch& b : plan.batches)
    if (b.pass == DrawPass::MovingShadowCasters) DrawCasters(b);
  models.DrawDepth(stillViewProj, ModelPass::Layer::Moving);
  shadowMap.End(width, height);
}

// Whether the still casters differ from those the still layers were drawn with (or none was).
bool Renderer::Impl::StillCastersChanged() const {
  const auto stillEnd =
      plan.casterInstances.begin() + static_cast<std::ptrdiff_t>(plan.stillCasterFloats);
  return !shadowDrawn ||
         !std::equal(drawnCasters.begin(), drawnCasters.end(), plan.casterInstances.begin(),
                     stillEnd) ||
         drawnStill != models.casterSignature(ModelPass::Layer::Still);
}

// Part `part` of `parts` of the still layer into the back one (cleared by the first part).
void Renderer::Impl::DrawStill(const Mat4& viewProj, int part, int parts) {
  ++stats.stillShadowPasses;
  shadowMap.BeginStill(viewProj, part == 0);
  for (const struct DrawBatch& b : plan.batches)
    if (b.pass == DrawPass::ShadowCasters) DrawCasters(b, part, parts);
  models.DrawDepth(viewProj, ModelPass::Layer::Still, part, parts);
}

void Renderer::Impl::DrawCasters(const struct DrawBatch& b, int part, int parts) {
  const auto [from, count] = ShareOf(b.count, part, parts);
  if (count == 0) return;
  auto k = static_cast<size_t>(b.mesh);
  glBindVertexArray(casterVao[k]);
  const size_t first = b.first + from;
  if (baseInstance)
    glDrawElementsInstancedBaseInstance(GL_TRIANGLES, meshIndices[k], GL_UNSIGNED_SHORT, nullptr,
                                        static_cast<GLsizei>(count), static_cast<GLuint>(first));
  else {
    CasterInstanceAttribs(first);
    glDrawElementsInstanced(GL_TRIANGLES, meshIndices[k], GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(count));
  }
}

// Behind everything opaque: the depth test at the far plane leaves only the uncovered pixels.
void Renderer::Impl::DrawSky(const FrameDesc& frame) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  const Mat4 inv = Inverse(plan.viewProj);
  const SkyDesc& sky = frame.sky;
  glUseProgram(skyProg);
  glUniformMatrix4fv(skyInvViewProj, 1, GL_FALSE, inv.m);
  glUniform3f(skyCamera, frame.camera.position.x, frame.camera.position.y, frame.camera.position.z);
  glUniform3f(skyToLight, shading.toLight.x, shading.toLight.y, shading.toLight.z);
  glUniform3f(skyZenith, sky.zenith.r, sky.zenith.g, sky.zenith.b);
  glUniform3f(skyHorizon, sky.horizon.r, sky.horizon.g, sky.horizon.b);
  glUniform3f(skyGlow, sky.glow.r, sky.glow.g, sky.glow.b);
  glBindVertexArray(skyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

// The GL state and program of a pass.
void Renderer::Impl::EnterPass(const FrameDesc& frame, DrawPass pass) {
  switch (pass) {
    case DrawPass::OpaqueMeshes:
    case DrawPass::MirroredMeshes:
    case DrawPass::BlendedMeshes:
    case DrawPass::BlendedMirroredMeshes:
      UseMeshPass(frame, pass);
      break;
    case DrawPass::PaintMasks:
      paint.Enter(plan.viewProj, shading);
      break;
    case DrawPass::ShadowCasters:
    case DrawPass::MovingShadowCasters:
    case DrawPass::Sky:
      break;
    case DrawPass::Models:  // the model pass sets its own state
      break;
    case DrawPass::Shadows:
      UseShadowPass(frame);
      break;
    case DrawPass::Particles:
      UseParticlePass(frame);
      break;
    case DrawPass::UiShapes:
    case DrawPass::Text:
      UseScreenPass(pass);
      break;
  }
}

void Renderer::Impl::UseMeshPass(const FrameDesc& frame, DrawPass pass) {
  bool blended = pass == DrawPass::BlendedMeshes || pass == DrawPass::BlendedMirroredMeshes;
  bool mirrored = pass == DrawPass::MirroredMeshes || pass == DrawPass::BlendedMirroredMeshes;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // The world is left-handed and the projection flips no axis, so outward faces arrive on
  // screen clockwise (counter-clockwise for mirrored models).
  glFrontFace(mirrored ? GL_CCW : GL_CW);
  if (blended) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }
  (void)frame;
  meshLook = -1;  // each batch picks its look's program
}

void Renderer::Impl::UseMeshLook(int look) {
  if (look == meshLook || look < 0 || look >= kMeshLooks) return;
  meshLook = look;
  auto i = static_cast<size_t>(look);
  glUseProgram(meshProgs[i]);
  glUniformMatrix4fv(meshViewProj[i], 1, GL_FALSE, plan.viewProj.m);
  SetShading(meshProgs[i], shading);
}

// Blended over what is drawn, depth-tested but leaving the depth buffer as it is.
void Renderer::Impl::UseBlending() {
  // Leaves the depth test to the caller, because the screen passes turn it off while shadows and
  // particles need it. Culling is off since these flat quads should show whichever way they wind.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
}

void Renderer::Impl::UseShadowPass(const FrameDesc& frame) {
  // Blob shadows, nudged towards the camera so they win against the ground they lie on.
  glEnable(GL_DEPTH_TEST);
  UseBlending();
  glEnable(GL_POLYGON_OFFSET_FILL);
  // The first factor grows with the surface's slope in depth, the second counts smallest depth
  // steps. Negative values pull the disc closer. The other world and screen passes set up here
  // disable the offset again.
  glPolygonOffset(-1.0f, -4.0f);
  glUseProgram(shadowProg);
  glUniformMatrix4fv(shadowViewProj, 1, GL_FALSE, plan.viewProj.m);
  glUniform1f(shadowGround, frame.groundY);
}

void Renderer::Impl::UseParticlePass(const FrameDesc& frame) {
  glEnable(GL_DEPTH_TEST);
  UseBlending();
  glDisable(GL_POLYGON_OFFSET_FILL);
  // The camera's local x and y axes in world space. Normalizing the rotation keeps them at unit
  // length, so particles keep their stated size.
  Vec3 right = frame.camera.rotation.Normalized().Rotate({1, 0, 0});
  Vec3 up = frame.camera.rotation.Normalized().Rotate({0, 1, 0});
  glUseProgram(particleProg);
  glUniformMatrix4fv(particleViewProj, 1, GL_FALSE, plan.viewProj.m);
  glUniform3f(particleRight, right.x, right.y, right.z);
  glUniform3f(particleUp, up.x, up.y, up.z);
}

// Screen space: no depth test, so nothing in the world cuts a label.
void Renderer::Impl::UseScreenPass(DrawPass pass) {
  glDisable(GL_DEPTH_TEST);
  UseBlending();
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (pass == DrawPass::UiShapes) {
    glUseProgram(uiProg);
    glUniform2f(uiScreen, static_cast<float>(width), static_cast<float>(height));
  } else {
    glUseProgram(textProg);
    glUniform2f(textScreen, static_cast<float>(width), static_cast<float>(height));
    // The sampler holds a texture unit number, not a texture name, so it must agree with the unit
    // activated next.
    glUniform1i(textAtlas, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTex);
  }
}

void Renderer::Impl::DrawBatch(const FrameDesc& frame, const struct DrawBatch& b) {
  auto n = static_cast<GLsizei>(b.count);
  switch (b.pass) {
    case DrawPass::PaintMasks:
      if (b.first < frame.paint.size()) paint.DrawQuad(frame.paint[b.first]);
      break;
    case DrawPass::Models:
      models.Draw(shading);
      break;
    case DrawPass::OpaqueMeshes:
    case DrawPass::MirroredMeshes:
    case DrawPass::BlendedMeshes:
    case DrawPass::BlendedMirroredMeshes: {
      auto k = static_cast<size_t>(b.mesh);
      UseMeshLook(b.look);
      glBindVertexArray(meshVao[k]);
      if (baseInstance) {
        glDrawElementsInstancedBaseInstance(GL_TRIANGLES, meshIndices[k], GL_UNSIGNED_SHORT,
                                            nullptr, n, static_cast<GLuint>(b.first));
        break;
      }
      MeshInstanceAttribs(b.first);
      glDrawElementsInstanced(GL_TRIANGLES, meshIndices[k], GL_UNSIGNED_SHORT, nullptr, n);
      break;
    }
    case DrawPass::ShadowCasters:
    case DrawPass::MovingShadowCasters:
      break;
    case DrawPass::Sky:
      DrawSky(frame);
      break;
    case DrawPass::Shadows:
      glBindVertexArray(shadowVao);
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
      break;
    case DrawPass::Particles:
      glBindVertexArray(particleVao);
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
      break;
    case DrawPass::UiShapes: {
      glBindVertexArray(uiVao);
      if (baseInstance) {
        glDrawArraysInstancedBaseInstance(GL_TRIANGLE_STRIP, 0, 4, n, static_cast<GLuint>(b.first));
        break;
      }
      // Without base instances: point the instance attributes at the layer's slice.
      glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
      size_t base = b.first * kUiFloats * sizeof(float);
      FloatAttrib(1, 4, kUiFloats, 0, true, base);
      FloatAttrib(2, 4, kUiFloats, 4, true, base);
      FloatAttrib(3, 4, kUiFloats, 8, true, base);
      FloatAttrib(4, 1, kUiFloats, 12, true, base);
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
      break;
    }
    case DrawPass::Text:
      glBindVertexArray(textVao);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), n);
      break;
  }
}

// Puts back GL's defaults for the state listed here. The viewport is left alone, and ReadPixels
// takes the image size from it.
void Renderer::Impl::EndFrame() {
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glFrontFace(GL_CCW);
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  GLint vp[4] = {};
  glGetIntegerv(GL_VIEWPORT, vp);
  width = vp[2];
  height = vp[3];
  if (width <= 0 || height <= 0) return false;
  auto row = static_cast<size_t>(width) * 4;
  rgba.resize(row * static_cast<size_t>(height));
  // Rows are packed without padding, which matches the row size used for the flip below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // GL hands rows bottom first; flip so row 0 is the top of the screen.
  std::vector<uint8_t> tmp(row);
  // Swaps rows from the outside in. With height 5, rows 0 and 4 trade places, then 1 and 3, and
  // row 2 stays. The height is at least 1 here, so the subtraction cannot wrap.
  for (size_t top = 0, bottom = static_cast<size_t>(height) - 1; top < bottom; ++top, --bottom) {
    std::memcpy(tmp.data(), &rgba[top * row], row);
    std::memcpy(&rgba[top * row], &rgba[bottom * row], row);
    std::memcpy(&rgba[bottom * row], tmp.data(), row);
  }
  return true;
}

// Returns false for an empty size, a buffer too short for it, or a failed write. Surplus bytes at
// the end of the buffer are ignored.
bool SavePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace fp
