#include "platform/render/ImpostorPass.h"

#include <algorithm>
#include <cmath>

#include "platform/render/GlProgram.h"
#include "platform/render/ModelData.h"
#include "platform/render/Renderer.h"

namespace fp {
namespace {

// The texture units the atlas is bound to while the cards draw (beside the shading's and the
// skinned models' joints).
constexpr int kAlbedoUnit = 6;
constexpr int kNormalUnit = 7;

// The frame's GLSL twin of ImpostorFrame.
constexpr const char* kFrameGlsl = R"(
void ImpostorFrame(vec3 toEye, out vec3 across, out vec3 up) {
  vec3 a = cross(vec3(0.0, 1.0, 0.0), toEye);
  across = dot(a, a) > 1e-8 ? normalize(a) : vec3(1.0, 0.0, 0.0);
  up = cross(toEye, across);
}
)";

// The capture: the model in its own space seen along -uToEye, its bounding sphere filling the
// cell; colour and coverage to the first target, the normal and the depth (towards the eye, in
// radii) in the picture's frame to the second.
constexpr const char* kCaptureVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform vec3 uCentre;
uniform float uRadius;
uniform vec3 uAcross;
uniform vec3 uUp;
uniform vec3 uToEye;
uniform vec4 uRect;  // the picture's middle and half size across and up, in radii
out vec3 vNormal;
out vec4 vColor;
out float vDepth;
void main() {
  vec3 p = (aPos - uCentre) / uRadius;
  vec3 c = vec3(dot(p, uAcross), dot(p, uUp), dot(p, uToEye));
  vNormal = vec3(dot(aNormal, uAcross), dot(aNormal, uUp), dot(aNormal, uToEye));
  vColor = aColor;
  vDepth = c.z;
  gl_Position = vec4((c.xy - uRect.xy) / uRect.zw, -c.z, 1.0);
}
)";
constexpr const char* kCaptureFs = R"(
in vec3 vNormal;
in vec4 vColor;
in float vDepth;
layout(location = 0) out vec4 oAlbedo;
layout(location = 1) out vec4 oNormal;
void main() {
  oAlbedo = vec4(vColor.rgb, 1.0);
  oNormal = vec4(normalize(vNormal) * 0.5 + 0.5, clamp(vDepth, -1.0, 1.0) * 0.5 + 0.5);
}
)";

// The cards: a quad square to the eye round what the model covers from the eye's height over
// it (its row of pictures), at the middle of its bounding sphere. The card's own depth is
// written, not the model's: a fragment shader that writes depth would be run for every pixel
// behind what is drawn already, and the grove's cards cover much of the screen.
constexpr const char* kCardVs = R"(
layout(location = 0) in vec2 aCorner;   // -1 .. 1
layout(location = 1) in vec4 iSphere;   // centre, radius
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iParams;   // column, fade, receive shadow, mirror (1 or -1)
uniform mat4 uViewProj;
uniform vec2 uCells;  // columns, rows
uniform vec4 uRects[CELLS];  // each picture's middle and half size (in radii), column by column
out vec2 vUv;
out vec2 vCorner;
flat out vec3 vAcross;
flat out vec3 vUp;
flat out vec3 vToEye;
flat out vec4 vSphere;
flat out vec4 vColor;
flat out vec2 vParams;  // fade, mirror
flat out float vReceive;
void main() {
  vec3 toEye = normalize(uCameraPos - iSphere.xyz);
  vec3 across, up;
  ImpostorFrame(toEye, across, up);
  float elevation = degrees(asin(clamp(toEye.y, -1.0, 1.0)));
  float row = clamp(floor(elevation / ROW_STEP + 0.5), 0.0, ROWS - 1.0);
  vec4 rect = uRects[int(iParams.x) * int(ROWS) + int(row)];
  // A mirrored card shows the picture the other way across: a second look of the same model.
  vec2 corner = (rect.xy + aCorner * rect.zw) * vec2(iParams.w, 1.0);
  vUv = (vec2(iParams.x, row) + aCorner * 0.5 + 0.5) / uCells;
  vCorner = corner;
  vAcross = across;
  vUp = up;
  vToEye = toEye;
  vSphere = iSphere;
  vColor = iColor;
  vParams = iParams.yw;
  vReceive = iParams.z;
  gl_Position = uViewProj * vec4(iSphere.xyz + (across * corner.x + up * corner.y) * iSphere.w,
                                 1.0);
}
)";
constexpr const char* kCardFs = R"(
uniform sampler2D uAlbedo;
uniform sampler2D uNormal;
in vec2 vUv;
in vec2 vCorner;
flat in vec3 vAcross;
flat in vec3 vUp;
flat in vec3 vToEye;
flat in vec4 vSphere;
flat in vec4 vColor;
flat in vec2 vParams;  // fade, mirror
flat in float vReceive;
out vec4 oColor;
void main() {
  vec4 albedo = texture(uAlbedo, vUv);
  if (albedo.a < 0.5 || Dithered(1.0 - vParams.x)) discard;
  vec4 nd = texture(uNormal, vUv) * 2.0 - 1.0;
  vec3 n = normalize(nd.x * vParams.y * vAcross + nd.y * vUp + nd.z * vToEye);
  vec3 world = vSphere.xyz + (vAcross * vCorner.x + vUp * vCorner.y + vToEye * nd.w) * vSphere.w;
  // The picture is the model at another turn than the one that casts its shadow: looked up a
  // tenth of its radius off its surface, the model's own shadow does not fall on it in patches.
  vec3 lifted = world + n * (0.1 * vSphere.w);
  float facing = dot(n, uToLight);
  float sun = max(facing, 0.0) *
              (facing > 0.0 && vReceive > 0.5 ? SunVisibleAt(ShadowCoord(lifted, n)) : 1.0);
  vec3 lit = albedo.rgb * vColor.rgb * (Ambient(n) * Contact(n, world.y) + uLightColor * sun);
  oColor = vec4(Fog(lit, world), 1.0);
}
)";

GLuint Texture(int w, int h) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Nearest: a linear read across a picture's edge would mix its normal and depth with the
  // empty texels round it. A card is about as many pixels across as its cell has texels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

}  // namespace

namespace {
// The picture's frame for an eye in direction `toEye` (unit) from the model: across (the
// horizontal perpendicular), up (the rest) and `toEye` itself. The card shader works it out the
// same way (kFrameGlsl), so a card puts every texel back where the model's surface was.
void ImpostorFrame(Vec3 toEye, Vec3& across, Vec3& up) {
  const Vec3 a = Cross({0, 1, 0}, toEye);
  across = Dot(a, a) > 1e-8f ? a.Normalized() : Vec3{1, 0, 0};
  up = Cross(toEye, across);
}

// Row `row`'s eye, in the model's own space: from its front (+z), that high over the horizon.
void RowFrame(int row, Vec3& toEye, Vec3& across, Vec3& up) {
  const float e = static_cast<float>(row) * kImpostorRowStep * kDeg2Rad;
  toEye = {0, std::sin(e), std::cos(e)};
  ImpostorFrame(toEye, across, up);
}
}  // namespace

ImpostorPass::~ImpostorPass() {
  for (GLuint p : {capture_, card_})
    if (p) glDeleteProgram(p);
  GLuint t[] = {albedo_, normal_};
  glDeleteTextures(2, t);
  GLuint b[] = {cornerVbo_, cardVbo_};
  glDeleteBuffers(2, b);
  if (cardVao_) glDeleteVertexArrays(1, &cardVao_);
}

bool ImpostorPass::Init(std::string& error) {
  const std::string head = "#version 330 core\n";
  capture_ = LinkProgram((head + kCaptureVs).c_str(), (head + kCaptureFs).c_str(), error);
  if (!capture_) {
    error = "impostor capture: " + error;
    return false;
  }
  const std::string rows = "#define ROWS " + std::to_string(kImpostorRows) +
                           ".0\n#define ROW_STEP " + std::to_string(kImpostorRowStep) +
                           "\n#define CELLS " + std::to_string(kMaxColumns * kImpostorRows) +
                           "\nuniform vec3 uCameraPos;\n";
  card_ = LinkProgram((head + rows + kFrameGlsl + kCardVs).c_str(),
                      (head + kShadingGlsl + kCardFs).c_str(), error);
  if (!card_) {
    error = "impostor cards: " + error;
    return false;
  }
  captureCentre_ = glGetUniformLocation(capture_, "uCentre");
  captureRadius_ = glGetUniformLocation(capture_, "uRadius");
  captureAcross_ = glGetUniformLocation(capture_, "uAcross");
  captureUp_ = glGetUniformLocation(capture_, "uUp");
  captureToEye_ = glGetUniformLocation(capture_, "uToEye");
  captureRect_ = glGetUniformLocation(capture_, "uRect");
  cardRects_ = glGetUniformLocation(card_, "uRects");
  cardViewProj_ = glGetUniformLocation(card_, "uViewProj");
  cardCells_ = glGetUniformLocation(card_, "uCells");
  glUseProgram(card_);
  glUniform1i(glGetUniformLocation(card_, "uAlbedo"), kAlbedoUnit);
  glUniform1i(glGetUniformLocation(card_, "uNormal"), kNormalUnit);
  glUseProgram(0);

  glGenVertexArrays(1, &cardVao_);
  glGenBuffers(1, &cornerVbo_);
  glGenBuffers(1, &cardVbo_);
  glBindVertexArray(cardVao_);
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};  // a strip
  glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, cardVbo_);
  for (GLuint a = 0; a < 3; ++a) {
    glEnableVertexAttribArray(1 + a);
    glVertexAttribPointer(1 + a, 4, GL_FLOAT, GL_FALSE, kCardFloats * sizeof(float),
                          reinterpret_cast<const void*>(a * 4 * sizeof(float)));
    glVertexAttribDivisor(1 + a, 1);
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  cards_.reserve(256 * kCardFloats);
  return true;
}

int ImpostorPass::ColumnOf(const ModelData& m, GLuint vao, GLsizei indices) {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].model == m.id) return static_cast<int>(i);
  if (columns_.size() == kMaxColumns) return -1;
  Column c{m.id, vao, indices, (m.boundsMin + m.boundsMax) * 0.5f,
           std::max((m.boundsMax - m.boundsMin).Length() * 0.5f, 1e-3f)};
  // Each picture fits what the model covers from its row's height, with a texel to spare.
  for (int row = 0; row < kImpostorRows; ++row) {
    Vec3 toEye, across, up;
    RowFrame(row, toEye, across, up);
    float lo[2] = {1, 1}, hi[2] = {-1, -1};
    for (const ModelVertex& v : m.vertices) {
      const Vec3 p = (Vec3{v.position[0], v.position[1], v.position[2]} - c.centre) / c.radius;
      const float q[2] = {Dot(p, across), Dot(p, up)};
      for (int k = 0; k < 2; ++k) {
        lo[k] = std::min(lo[k], q[k]);
        hi[k] = std::max(hi[k], q[k]);
      }
    }
    float* r = &rects_[(columns_.size() * kImpostorRows + static_cast<std::size_t>(row)) * 4];
    for (int k = 0; k < 2; ++k) {
      const float half = std::max((hi[k] - lo[k]) * 0.5f, 1e-3f) * (1.0f + 2.0f / kCell);
      r[k] = (lo[k] + hi[k]) * 0.5f;
      r[2 + k] = half;
    }
  }
  columns_.push_back(c);
  Picture();
  return static_cast<int>(columns_.size() - 1);
}

void ImpostorPass::Picture() {
  GLint fboWas = 0, viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fboWas);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const int w = kCell * static_cast<int>(columns_.size()), h = kCell * kImpostorRows;
  GLuint old[] = {albedo_, normal_};
  glDeleteTextures(2, old);
  albedo_ = Texture(w, h);
  normal_ = Texture(w, h);
  GLuint fbo = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, albedo_, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, normal_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  const GLenum targets[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  glDrawBuffers(2, targets);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(capture_);
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    const Column& col = columns_[c];
    glUniform3f(captureCentre_, col.centre.x, col.centre.y, col.centre.z);
    glUniform1f(captureRadius_, col.radius);
    glBindVertexArray(col.vao);
    // The model pass's per-instance arrays stay on the model's vertex array between its draws:
    // off while the capture draws the model once, then as they were.
    GLint instanced[7] = {};
    for (GLuint a = 5; a < 12; ++a) {
      glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &instanced[a - 5]);
      glDisableVertexAttribArray(a);
    }
    for (int row = 0; row < kImpostorRows; ++row) {
      Vec3 toEye, across, up;
      RowFrame(row, toEye, across, up);
      glUniform4fv(captureRect_, 1,
                   &rects_[(c * kImpostorRows + static_cast<std::size_t>(row)) * 4]);
      glUniform3f(captureAcross_, across.x, across.y, across.z);
      glUniform3f(captureUp_, up.x, up.y, up.z);
      glUniform3f(captureToEye_, toEye.x, toEye.y, toEye.z);
      glViewport(static_cast<GLint>(c) * kCell, row * kCell, kCell, kCell);
      glDrawElements(GL_TRIANGLES, col.indices, GL_UNSIGNED_INT, nullptr);
    }
    for (GLuint a = 5; a < 12; ++a)
      if (instanced[a - 5]) glEnableVertexAttribArray(a);
  }
  glBindVertexArray(0);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fboWas));
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &depth);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

bool ImpostorPass::Add(const ModelDraw& d, const ModelData& m, GLuint vao, GLsizei indices) {
  const int column = ColumnOf(m, vao, indices);
  if (column < 0) return false;
  const Column& c = columns_[static_cast<std::size_t>(column)];
  const float scale = std::max(
      {d.matrix.Column(0).Length(), d.matrix.Column(1).Length(), d.matrix.Column(2).Length()});
  const Vec3 centre = d.matrix.TransformPoint(c.centre);
  // The picture ignores the draw's turn about the vertical; a draw turned nearer a quarter turn
  // than none or a half shows it mirrored, so that a grove of one model is not all alike.
  const Vec3 forward = d.matrix.Column(2);
  const float mirror = std::abs(forward.x) > std::abs(forward.z) ? -1.0f : 1.0f;
  cards_.insert(cards_.end(), {centre.x, centre.y, centre.z, c.radius * scale, d.color.r, d.color.g,
                               d.color.b, d.color.a, static_cast<float>(column), d.fade,
                               d.receiveShadow ? 1.0f : 0.0f, mirror});
  return true;
}

void ImpostorPass::Upload() {
  if (cards_.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, cardVbo_);
  const auto bytes = static_cast<GLsizeiptr>(cards_.size() * sizeof(float));
  glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, cards_.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ImpostorPass::Draw(const Mat4& viewProj, const ShadingState& shading) {
  if (cards_.empty()) return;
  glUseProgram(card_);
  glUniformMatrix4fv(cardViewProj_, 1, GL_FALSE, viewProj.m);
  glUniform2f(cardCells_, static_cast<float>(columns_.size()), static_cast<float>(kImpostorRows));
  glUniform4fv(cardRects_, static_cast<GLsizei>(columns_.size()) * kImpostorRows, rects_.data());
  SetShading(card_, shading);
  glActiveTexture(GL_TEXTURE0 + kAlbedoUnit);
  glBindTexture(GL_TEXTURE_2D, albedo_);
  glActiveTexture(GL_TEXTURE0 + kNormalUnit);
  glBindTexture(GL_TEXTURE_2D, normal_);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_CULL_FACE);  // a card is seen from its one side anyway
  glBindVertexArray(cardVao_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, cards());
  glBindVertexArray(0);
}

}  // namespace fp
