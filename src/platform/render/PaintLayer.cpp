#include "platform/render/PaintLayer.h"

#include "platform/render/GlProgram.h"
#include "platform/render/Shading.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <utility>

namespace fp {
namespace {

constexpr const char* kPaintVs = R"(#version 330 core
layout(location = 0) in vec2 aUv;  // texture coordinates on the face, 0..1
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uNormal;
out vec2 vUv;
out vec2 vGround;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vec4 w = uModel * vec4(vUv.x - 0.5, 0.0, vUv.y - 0.5, 1.0);
  // Three millimetres above the box's top: clear of it in depth, yet below anything that lies
  // on the ground (mats, markings, the ground of another object a centimetre higher).
  w.xyz += uNormal * 0.003;
  vGround = w.xz;
  vWorld = w.xyz;
  gl_Position = uViewProj * w;
}
)";

// The look holds the colour lit by the sun and the sky; its alpha says how much is untouched
// snow, which drifts and glints like the snow of the ground around it. Where the shadow map
// says the sun is hidden, the sun's share of the baked light is taken out again.
constexpr const char* kPaintFsHead = R"(#version 330 core
)";
constexpr const char* kPaintFsBody = R"(
in vec2 vUv;
in vec2 vGround;
in vec3 vWorld;
uniform sampler2D uLook;
uniform vec3 uNormal;
uniform vec3 uBase;  // the unpainted snow's colour
out vec4 oColor;
void main() {
  vec4 look = texture(uLook, vUv);
  float d = max(dot(uNormal, uToLight), 0.0);
  vec3 full = uSkyAmbient + uLightColor * d;
  float sun = SunVisible(vWorld, uNormal);
  vec3 part = uSkyAmbient + uLightColor * d * sun;
  // Paint and banks: the sun's share of the baked light taken out where it is hidden. Untouched
  // snow: lit again from its own colour, exactly as the mesh shader lights the snow around.
  // The look mixes the two by the snow's share `look.a`; the baked snow in it is uBase * full.
  vec3 bakedSnow = min(uBase * full, vec3(1.0));
  vec3 painted = max(look.rgb - bakedSnow * look.a, vec3(0.0)) * part / max(full, vec3(1e-3));
  vec3 snow = min(uBase * part, vec3(1.0)) * SnowVariation(vGround);
  vec3 rgb = painted + snow * look.a;
  float glint = step(0.9965, ShadingHash(floor(vGround * 7.0))) * look.a;
  rgb += vec3(0.35 * glint) * sun;
  oColor = vec4(Fog(min(rgb, vec3(1.0)), vWorld), 1.0);
}
)";

}  // namespace

PaintLayer::~PaintLayer() {
  for (Texture& t : textures_) glDeleteTextures(1, &t.id);
  if (program_) glDeleteProgram(program_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool PaintLayer::Init(std::string& error) {
  const std::string fs = std::string(kPaintFsHead) + kShadingGlsl + kPaintFsBody;
  program_ = LinkProgram(kPaintVs, fs.c_str(), error);
  if (!program_) {
    error = "paint " + error;
    return false;
  }
  uModel_ = glGetUniformLocation(program_, "uModel");
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  uNormal_ = glGetUniformLocation(program_, "uNormal");
  uLook_ = glGetUniformLocation(program_, "uLook");
  uBase_ = glGetUniformLocation(program_, "uBase");

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  if (glGetError() != GL_NO_ERROR) {
    error = "GL reported an error while setting up the paint layer";
    return false;
  }
  return true;
}

PaintLayer::Texture* PaintLayer::Find(const void* key) {
  for (Texture& t : textures_)
    if (t.key == key) return &t;
  return nullptr;
}

void PaintLayer::Upload(Texture& t, const PaintQuad& q, const PaintLight& light) {
  // A new texture, or one of another size: the whole look goes up (the look makes itself whole
  // then too).
  const bool fresh = !t.id || t.look.width() != q.width || t.look.height() != q.height;
  const TexelRect r = t.look.Update(q, light);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (fresh) {
    if (!t.id) {
      glGenTextures(1, &t.id);
      glBindTexture(GL_TEXTURE_2D, t.id);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
      glBindTexture(GL_TEXTURE_2D, t.id);
    }
    // Room for a rectangle per tile of the largest face, so that no frame allocates.
    vertices_.reserve(std::max(vertices_.capacity(),
                               12 * static_cast<std::size_t>(t.look.tilesX() * t.look.tilesY())));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, q.width, q.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t.look.pixels());
    uploadedTexels_ += static_cast<long>(q.width) * q.height;
    return;
  }
  if (r.empty()) return;
  // Only what changed, straight from its rows in the look.
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, q.width);
  glTexSubImage2D(
      GL_TEXTURE_2D, 0, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, GL_RGBA, GL_UNSIGNED_BYTE,
      t.look.pixels() + (static_cast<std::size_t>(r.y0) * static_cast<std::size_t>(q.width) +
                         static_cast<std::size_t>(r.x0)) *
                            4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  uploadedTexels_ += r.area();
}

void PaintLayer::Sync(const std::vector<PaintQuad>& quads, const PaintLight& light) {
  for (Texture& t : textures_) t.seen = false;
  uploadedTexels_ = 0;
  for (const PaintQuad& q : quads) {
    if (!q.key || !q.texels || q.width <= 0 || q.height <= 0) continue;
    Texture* t = Find(q.key);
    if (!t) {
      textures_.emplace_back();
      t = &textures_.back();
      t->key = q.key;
    }
    t->seen = true;
    Upload(*t, q, light);
  }
  // Masks no longer listed: their surfaces are gone.
  for (std::size_t i = textures_.size(); i-- > 0;) {
    if (textures_[i].seen) continue;
    glDeleteTextures(1, &textures_[i].id);
    if (i + 1 != textures_.size()) textures_[i] = std::move(textures_.back());
    textures_.pop_back();
  }
}

void PaintLayer::Enter(const Mat4& viewProj, const ShadingState& shading) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  // A touch nearer in depth as well, for the far distance where the lift is too small to
  // resolve; no slope term, which at a glancing view would pull it over the ground lying a few
  // centimetres above it (blob shadows on the ground pull harder and stay on top).
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(0.0f, -2.0f);
  glUseProgram(program_);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.m);
  SetShading(program_, shading);
  glUniform1i(uLook_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
}

bool PaintLayer::DrawQuad(const PaintQuad& q) {
  Texture* t = Find(q.key);
  if (!t || !t->id) return false;
  // Only the tiles with paint in them or beside them (for the bank reaching over the edge);
  // elsewhere the box's own top shows the snow. A face over a box of another colour: all of it.
  const std::vector<float>& rects = t->look.Rectangles(q.whole);
  if (rects.empty()) return true;
  Vec3 u, n, v;
  FaceAxes(q.model, u, n, v);
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, q.model.m);
  glUniform3f(uNormal_, n.x, n.y, n.z);
  glUniform3f(uBase_, q.base.r, q.base.g, q.base.b);
  // Two triangles a rectangle, all in one draw: on a software rasteriser each instance of an
  // instanced draw costs far more than six vertices do.
  const float tu = static_cast<float>(PaintLook::kTile) / static_cast<float>(q.width);
  const float tv = static_cast<float>(PaintLook::kTile) / static_cast<float>(q.height);
  vertices_.clear();
  for (std::size_t i = 0; i + 3 < rects.size(); i += 4) {
    const float u0 = rects[i] * tu, v0 = rects[i + 1] * tv;
    const float u1 = std::min((rects[i] + rects[i + 2]) * tu, 1.0f);
    const float v1 = std::min((rects[i + 1] + rects[i + 3]) * tv, 1.0f);
    vertices_.insert(vertices_.end(), {u0, v0, u1, v0, u0, v1, u1, v0, u1, v1, u0, v1});
  }
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
                  vertices_.data());
  glBindTexture(GL_TEXTURE_2D, t->id);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / 2));
  return true;
}

}  // namespace fp
