#include "platform/render/Renderer.h"

#include "platform/render/FontAtlas.h"

#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>

namespace fp {
namespace {

// ---- shaders -----------------------------------------------------------------------------------

constexpr const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iEmission;
uniform mat4 uViewProj;
flat out vec3 vNormal;
flat out vec4 vColor;
flat out vec3 vEmission;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec3 c0 = m[0].xyz, c1 = m[1].xyz, c2 = m[2].xyz;
  // The cofactor matrix is the inverse transpose up to scale, so non-uniform scale keeps normals
  // right without inverting a matrix per vertex.
  mat3 cof = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
  float det = dot(c0, cross(c1, c2));
  vNormal = cof * aNormal * (det < 0.0 ? -1.0 : 1.0);
  vColor = iColor;
  vEmission = iEmission.rgb * iEmission.a;
  gl_Position = uViewProj * (m * vec4(aPos, 1.0));
}
)";

constexpr const char* kMeshFs = R"(#version 330 core
flat in vec3 vNormal;
flat in vec4 vColor;
flat in vec3 vEmission;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 oColor;
void main() {
  vec3 n = normalize(vNormal);
  float d = max(dot(n, uToLight), 0.0);
  oColor = vec4(vColor.rgb * (uAmbient + uLightColor * d) + vEmission, vColor.a);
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

GLuint CompileStage(GLenum stage, const char* src, std::string& error) {
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint LinkProgram(const char* vs, const char* fs, std::string& error) {
  GLuint v = CompileStage(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = CompileStage(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shader link failed: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

const void* Offset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

// Float attribute `loc` taking `n` floats at float offset `at` of a `stride`-float record.
void FloatAttrib(GLuint loc, int n, int stride, int at, bool perInstance, size_t baseBytes = 0) {
  glEnableVertexAttribArray(loc);
  glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride * static_cast<int>(sizeof(float)),
                        Offset(baseBytes + static_cast<size_t>(at) * sizeof(float)));
  glVertexAttribDivisor(loc, perInstance ? 1 : 0);
}

void Upload(GLuint vbo, const std::vector<float>& data) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  // Orphan the old storage so the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), nullptr,
               GL_STREAM_DRAW);
  if (!data.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(float)),
                    data.data());
}

float Clamp01(float v) {
  return v > 0 ? (v < 1 ? v : 1) : 0;
}  // NaN becomes 0

Vec3 Column(const Mat4& m, int c) {
  return {m.at(0, c), m.at(1, c), m.at(2, c)};
}

// Bounding sphere of each primitive in its own space: centre height and radius.
struct Bound {
  float cy, radius;
};
constexpr Bound kBounds[kPrimitiveCount] = {{0, 0.867f},    {0, 0.5f},   {0, 1.119f}, {0, 1.0f},
                                            {0.5f, 0.708f}, {0, 7.072f}, {0, 0.708f}};

// The six planes of the view frustum (a x + b y + c z + d >= 0 inside), from the matrix rows.
struct Frustum {
  float p[6][4];
  explicit Frustum(const Mat4& vp) {
    for (int i = 0; i < 3; ++i)
      for (int sgn = 0; sgn < 2; ++sgn) {
        float* q = p[i * 2 + sgn];
        float len = 0;
        for (int c = 0; c < 4; ++c) q[c] = vp.at(3, c) + (sgn ? -vp.at(i, c) : vp.at(i, c));
        len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        if (len > 0)
          for (float& v : std::span<float, 4>(q, 4)) v /= len;
      }
  }
  bool SphereVisible(Vec3 c, float r) const {
    for (const auto& q : p)
      if (q[0] * c.x + q[1] * c.y + q[2] * c.z + q[3] < -r) return false;
    return true;
  }
};

constexpr int kMeshInstanceFloats = 24;  // model (16), colour (4), emission (4)
constexpr int kUiFloats = 13;            // rect (4), params (4), colour (4), mode (1)

}  // namespace

// ---- renderer ----------------------------------------------------------------------------------

struct Renderer::Impl {
  GLuint meshProg = 0, shadowProg = 0, particleProg = 0, uiProg = 0, textProg = 0;
  GLint meshViewProj = -1, meshToLight = -1, meshLightColor = -1, meshAmbient = -1;
  GLint shadowViewProj = -1, shadowGround = -1;
  GLint particleViewProj = -1, particleRight = -1, particleUp = -1;
  GLint uiScreen = -1, textScreen = -1, textAtlas = -1;

  std::array<GLuint, kPrimitiveCount> meshVao{}, meshVbo{}, meshIbo{};
  std::array<GLsizei, kPrimitiveCount> meshIndices{};
  GLuint instanceVbo = 0;
  GLuint cornerVbo = 0;
  GLuint shadowVao = 0, shadowVbo = 0;
  GLuint particleVao = 0, particleVbo = 0;
  GLuint uiVao = 0, uiVbo = 0;
  GLuint textVao = 0, textVbo = 0, atlasTex = 0;

  FontAtlas font;
  PaintLayer paint;
  RenderStats stats;

  // Per-frame scratch, kept between frames so steady play allocates nothing.
  struct Queued {
    const DrawItem* item;
    float depth;  // along the view direction, for front-to-back order
  };
  // Passes per kind: opaque, opaque mirrored, blended, blended mirrored. Mirrored models
  // (negative determinant) turn their winding inside out, so they are culled the other way.
  static constexpr size_t kPasses = 4;
  std::array<std::array<std::vector<Queued>, kPasses>, kPrimitiveCount> buckets;
  std::vector<float> instanceData, shadowData, particleData, uiData, worldText, screenText;
  std::vector<FontAtlas::GlyphQuad> glyphs;

  ~Impl() {
    for (GLuint p : {meshProg, shadowProg, particleProg, uiProg, textProg})
      if (p) glDeleteProgram(p);
    glDeleteVertexArrays(kPrimitiveCount, meshVao.data());
    glDeleteBuffers(kPrimitiveCount, meshVbo.data());
    glDeleteBuffers(kPrimitiveCount, meshIbo.data());
    GLuint vaos[] = {shadowVao, particleVao, uiVao, textVao};
    glDeleteVertexArrays(4, vaos);
    GLuint bufs[] = {instanceVbo, cornerVbo, shadowVbo, particleVbo, uiVbo, textVbo};
    glDeleteBuffers(6, bufs);
    if (atlasTex) glDeleteTextures(1, &atlasTex);
  }

  bool Init(std::string& error, const std::string& fontPath);
  void AppendText(const TextItem& t, float x, float y, std::vector<float>& out);
  void DrawText(const std::vector<float>& verts, int width, int height);
};

bool Renderer::Impl::Init(std::string& error, const std::string& fontPath) {
  if (!(meshProg = LinkProgram(kMeshVs, kMeshFs, error))) return false;
  if (!(shadowProg = LinkProgram(kShadowVs, kShadowFs, error))) return false;
  if (!(particleProg = LinkProgram(kParticleVs, kParticleFs, error))) return false;
  if (!(uiProg = LinkProgram(kUiVs, kUiFs, error))) return false;
  if (!(textProg = LinkProgram(kTextVs, kTextFs, error))) return false;
  if (!paint.Init(error)) return false;
  meshViewProj = glGetUniformLocation(meshProg, "uViewProj");
  meshToLight = glGetUniformLocation(meshProg, "uToLight");
  meshLightColor = glGetUniformLocation(meshProg, "uLightColor");
  meshAmbient = glGetUniformLocation(meshProg, "uAmbient");
  shadowViewProj = glGetUniformLocation(shadowProg, "uViewProj");
  shadowGround = glGetUniformLocation(shadowProg, "uGroundY");
  particleViewProj = glGetUniformLocation(particleProg, "uViewProj");
  particleRight = glGetUniformLocation(particleProg, "uCamRight");
  particleUp = glGetUniformLocation(particleProg, "uCamUp");
  uiScreen = glGetUniformLocation(uiProg, "uScreen");
  textScreen = glGetUniformLocation(textProg, "uScreen");
  textAtlas = glGetUniformLocation(textProg, "uAtlas");

  glGenBuffers(1, &instanceVbo);
  glGenVertexArrays(kPrimitiveCount, meshVao.data());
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
    // Instance attributes are pointed at this kind's slice of instanceVbo at draw time.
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

  if (font.Load(fontPath)) {
    glGenTextures(1, &atlasTex);
    glBindTexture(GL_TEXTURE_2D, atlasTex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.AtlasWidth(), font.AtlasHeight(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, font.Pixels().data());
    // Mipmaps keep small labels from shimmering when the 64 px bake is shrunk.
    glGenerateMipmap(GL_TEXTURE_2D);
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

void Renderer::Impl::AppendText(const TextItem& t, float x, float y, std::vector<float>& out) {
  glyphs.clear();
  font.Layout(t.text, x, y, t.size, &glyphs);
  for (const FontAtlas::GlyphQuad& g : glyphs) {
    const float quad[6][4] = {{g.x0, g.y0, g.u0, g.v0}, {g.x1, g.y0, g.u1, g.v0},
                              {g.x1, g.y1, g.u1, g.v1}, {g.x0, g.y0, g.u0, g.v0},
                              {g.x1, g.y1, g.u1, g.v1}, {g.x0, g.y1, g.u0, g.v1}};
    for (const auto& v : quad) {
      out.insert(out.end(), {v[0], v[1], v[2], v[3], t.color.r, t.color.g, t.color.b, t.color.a});
    }
  }
  stats.glyphs += static_cast<int>(glyphs.size());
}

void Renderer::Impl::DrawText(const std::vector<float>& verts, int width, int height) {
  if (verts.empty() || !atlasTex) return;
  glUseProgram(textProg);
  glUniform2f(textScreen, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(textAtlas, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTex);
  glBindVertexArray(textVao);
  Upload(textVbo, verts);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size() / 8));
  ++stats.drawCalls;
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(std::string& error, const std::string& fontPath) {
  if (epoxy_gl_version() < 33) {
    error = "the renderer needs a current OpenGL 3.3 context";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  if (!impl->Init(error, fontPath)) return nullptr;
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
  s.stats = {};
  if (width <= 0 || height <= 0) return;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const Mat4 vp = ViewProjection(frame.camera, aspect);

  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(frame.clear.r, frame.clear.g, frame.clear.b, frame.clear.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Sort items into one bucket per mesh kind and pass, then lay the buckets out back to back in
  // one instance buffer.
  for (auto& kind : s.buckets)
    for (auto& pass : kind) pass.clear();
  s.shadowData.clear();
  const Frustum frustum(vp);
  const Vec3 viewDir = frame.camera.rotation.Normalized().Rotate({0, 0, 1});
  for (const DrawItem& it : frame.items) {
    auto k = static_cast<size_t>(it.mesh);
    if (k >= static_cast<size_t>(kPrimitiveCount)) continue;
    Vec3 p = Column(it.model, 3);
    Vec3 c0 = Column(it.model, 0), c1 = Column(it.model, 1), c2 = Column(it.model, 2);
    if (it.shadow) {
      float extent = it.mesh == Primitive::Plane ? 5.0f : 0.5f;
      float r = extent * std::max(c0.Length(), c2.Length()) * 1.15f;
      float h = p.y - frame.groundY;
      if (h >= -0.5f && r > 0) {
        // Shadows fade as things rise, so a jumping player still reads as grounded.
        float strength = 0.45f * std::clamp(1.0f - h / 12.0f, 0.2f, 1.0f);
        s.shadowData.insert(s.shadowData.end(), {p.x, p.z, r, strength});
      }
    }
    // Skip what lies wholly outside the view; llvmpipe pays for every vertex.
    float scale = std::max({c0.Length(), c1.Length(), c2.Length()});
    Vec3 centre = p + c1 * kBounds[k].cy;
    if (!frustum.SphereVisible(centre, kBounds[k].radius * scale)) continue;
    size_t pass = (it.color.a < 1.0f ? 2 : 0) + (Dot(c0, Cross(c1, c2)) < 0 ? 1 : 0);
    s.buckets[k][pass].push_back({&it, Dot(centre - frame.camera.position, viewDir)});
  }
  // Opaque near things first, so the depth test rejects the hidden parts of far ones before
  // shading; blended far things first, so they layer.
  auto nearFirst = [](const Impl::Queued& a, const Impl::Queued& b) { return a.depth < b.depth; };
  auto farFirst = [](const Impl::Queued& a, const Impl::Queued& b) { return a.depth > b.depth; };
  for (auto& kind : s.buckets) {
    for (size_t pass = 0; pass < Impl::kPasses; ++pass) {
      if (pass < 2) {
        std::sort(kind[pass].begin(), kind[pass].end(), nearFirst);
      } else {
        std::sort(kind[pass].begin(), kind[pass].end(), farFirst);
      }
    }
  }
  s.instanceData.clear();
  std::array<std::array<size_t, Impl::kPasses>, kPrimitiveCount> first{};
  for (size_t k = 0; k < s.buckets.size(); ++k)
    for (size_t pass = 0; pass < Impl::kPasses; ++pass) {
      first[k][pass] = s.instanceData.size() / kMeshInstanceFloats;
      for (const Impl::Queued& q : s.buckets[k][pass]) {
        const DrawItem* it = q.item;
        s.instanceData.insert(s.instanceData.end(), it->model.m, it->model.m + 16);
        s.instanceData.insert(s.instanceData.end(),
                              {it->color.r, it->color.g, it->color.b, it->color.a, it->emission.r,
                               it->emission.g, it->emission.b, it->emission.a});
      }
    }
  Upload(s.instanceVbo, s.instanceData);

  Vec3 toLight = (-frame.light.direction).Normalized();
  glUseProgram(s.meshProg);
  glUniformMatrix4fv(s.meshViewProj, 1, GL_FALSE, vp.m);
  glUniform3f(s.meshToLight, toLight.x, toLight.y, toLight.z);
  glUniform3f(s.meshLightColor, frame.light.color.r, frame.light.color.g, frame.light.color.b);
  glUniform3f(s.meshAmbient, frame.light.ambient.r, frame.light.ambient.g, frame.light.ambient.b);

  // The world is left-handed and the projection flips no axis, so outward faces arrive on
  // screen clockwise (counter-clockwise for mirrored models).
  auto drawMeshes = [&](size_t pass) {
    glFrontFace(pass % 2 ? GL_CCW : GL_CW);
    for (size_t k = 0; k < s.buckets.size(); ++k) {
      const auto& bucket = s.buckets[k][pass];
      if (bucket.empty()) continue;
      glBindVertexArray(s.meshVao[k]);
      glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
      size_t base = first[k][pass] * kMeshInstanceFloats * sizeof(float);
      for (GLuint a = 0; a < 6; ++a)
        FloatAttrib(2 + a, 4, kMeshInstanceFloats, static_cast<int>(a * 4), true, base);
      glDrawElementsInstanced(GL_TRIANGLES, s.meshIndices[k], GL_UNSIGNED_SHORT, nullptr,
                              static_cast<GLsizei>(bucket.size()));
      ++s.stats.drawCalls;
      s.stats.instances += static_cast<int>(bucket.size());
    }
  };

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);
  drawMeshes(0);
  drawMeshes(1);
  const int painted =
      s.paint.Draw(frame.paint, vp, {toLight, frame.light.color, frame.light.ambient});
  s.stats.drawCalls += painted;
  s.stats.instances += painted;
  s.stats.paintTexels = s.paint.uploadedTexels();

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);

  // Blob shadows, nudged towards the camera so they win against the ground they lie on.
  if (!s.shadowData.empty()) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    glUseProgram(s.shadowProg);
    glUniformMatrix4fv(s.shadowViewProj, 1, GL_FALSE, vp.m);
    glUniform1f(s.shadowGround, frame.groundY);
    glBindVertexArray(s.shadowVao);
    Upload(s.shadowVbo, s.shadowData);
    auto n = static_cast<GLsizei>(s.shadowData.size() / 4);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
    glDisable(GL_POLYGON_OFFSET_FILL);
    ++s.stats.drawCalls;
    s.stats.instances += n;
  }

  // Blended meshes (ghosted previews, glass), unsorted.
  glUseProgram(s.meshProg);
  glEnable(GL_CULL_FACE);
  drawMeshes(2);
  drawMeshes(3);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);

  if (!frame.particles.empty()) {
    s.particleData.clear();
    for (const Billboard& b : frame.particles)
      s.particleData.insert(s.particleData.end(), {b.position.x, b.position.y, b.position.z, b.size,
                                                   b.color.r, b.color.g, b.color.b, b.color.a});
    Vec3 right = frame.camera.rotation.Normalized().Rotate({1, 0, 0});
    Vec3 up = frame.camera.rotation.Normalized().Rotate({0, 1, 0});
    glUseProgram(s.particleProg);
    glUniformMatrix4fv(s.particleViewProj, 1, GL_FALSE, vp.m);
    glUniform3f(s.particleRight, right.x, right.y, right.z);
    glUniform3f(s.particleUp, up.x, up.y, up.z);
    glBindVertexArray(s.particleVao);
    Upload(s.particleVbo, s.particleData);
    auto n = static_cast<GLsizei>(frame.particles.size());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
    ++s.stats.drawCalls;
    s.stats.instances += n;
  }

  // Screen space from here on: world labels, then UI shapes, then UI text on top.
  glDisable(GL_DEPTH_TEST);
  s.worldText.clear();
  s.screenText.clear();
  for (const TextItem& t : frame.texts) {
    if (t.text.empty() || t.size <= 0) continue;
    float x = t.x, y = t.y;
    if (t.world) {
      if (!WorldToScreen(frame.camera, t.worldPos, width, height, x, y)) continue;
      x -= s.font.Measure(t.text, t.size) * 0.5f;
      y -= t.size * 0.5f;
    } else if (t.align == TextAlign::Center) {
      x -= s.font.Measure(t.text, t.size) * 0.5f;
    }
    s.AppendText(t, x, y, t.world ? s.worldText : s.screenText);
  }
  s.DrawText(s.worldText, width, height);

  s.uiData.clear();
  for (const UiShape& u : frame.ui) {
    float fill = Clamp01(u.fill);
    if (fill <= 0 || u.w <= 0 || u.h <= 0 || u.color.a <= 0) continue;
    s.uiData.insert(s.uiData.end(),
                    {u.x, u.y, u.w, u.h, static_cast<float>(u.kind), std::max(u.radius, 0.0f),
                     std::max(u.thickness, 0.0f), fill, u.color.r, u.color.g, u.color.b, u.color.a,
                     static_cast<float>(u.fillMode)});
  }
  if (!s.uiData.empty()) {
    glUseProgram(s.uiProg);
    glUniform2f(s.uiScreen, static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(s.uiVao);
    Upload(s.uiVbo, s.uiData);
    auto n = static_cast<GLsizei>(s.uiData.size() / kUiFloats);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
    ++s.stats.drawCalls;
    s.stats.instances += n;
  }
  s.DrawText(s.screenText, width, height);

  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

bool Renderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  GLint vp[4] = {};
  glGetIntegerv(GL_VIEWPORT, vp);
  width = vp[2];
  height = vp[3];
  if (width <= 0 || height <= 0) return false;
  auto row = static_cast<size_t>(width) * 4;
  rgba.resize(row * static_cast<size_t>(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // GL hands rows bottom first; flip so row 0 is the top of the screen.
  std::vector<uint8_t> tmp(row);
  for (size_t top = 0, bottom = static_cast<size_t>(height) - 1; top < bottom; ++top, --bottom) {
    std::memcpy(tmp.data(), &rgba[top * row], row);
    std::memcpy(&rgba[top * row], &rgba[bottom * row], row);
    std::memcpy(&rgba[bottom * row], tmp.data(), row);
  }
  return true;
}

bool SavePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace fp
