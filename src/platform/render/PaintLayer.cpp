#include "platform/render/PaintLayer.h"

#include "platform/render/GlProgram.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace fp {
namespace {

constexpr const char* kPaintVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;  // 0..1 across a tile
layout(location = 1) in vec2 iTile;    // the tile's column and row
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec3 uNormal;
uniform vec2 uTileUv;  // a tile's size in texture coordinates
out vec2 vUv;
out vec3 vWorld;
void main() {
  vUv = min((iTile + aCorner) * uTileUv, vec2(1.0));
  vec4 w = uModel * vec4(vUv.x - 0.5, 0.0, vUv.y - 0.5, 1.0);
  // Three millimetres above the box's top: clear of it in depth, yet below anything that lies
  // on the ground (mats, markings, the ground of another object a centimetre higher).
  w.xyz += normalize(uNormal) * 0.003;
  vWorld = w.xyz;
  gl_Position = uViewProj * w;
}
)";

// The mask is sampled two ways: the texture's own linear filter gives the share of painted texels
// around a point (the coding puts the first colours at the top of the byte), and texelFetch reads
// a texel's exact colour index.
constexpr const char* kPaintFs = R"(#version 330 core
in vec2 vUv;
in vec3 vWorld;
uniform sampler2D uMask;
uniform sampler2D uPalette;
uniform ivec2 uSize;
uniform vec2 uTexel;  // one texel in texture coordinates
uniform vec3 uNormal;
uniform vec3 uAxisU;  // world directions of the mask's columns and rows
uniform vec3 uAxisV;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uBase;
out vec4 oColor;

// A texel holds 0 where unpainted and 256 - i where painted in colour i (see Encode).
int Index(ivec2 p) {
  int b = int(texelFetch(uMask, clamp(p, ivec2(0), uSize - 1), 0).r * 255.0 + 0.5);
  return b == 0 ? 0 : 256 - b;
}
float Covered(vec2 uv) { return texture(uMask, uv).r; }
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

void main() {
  // The snow beside a track is banked up: how much is painted a little way along u and v gives
  // both the bank's extent (above 0 on the snow beside the track, below 1 on the track beside the
  // snow) and its slope, which tilts the normal so that a bank facing the sun is lit and one
  // facing away lies in its own shade. Four bilinear taps on the diagonals reach over some four
  // texels, smoothing the texel steps.
  float cover = Covered(vUv);
  vec2 o = uTexel * 1.25;
  float ne = Covered(vUv + vec2(o.x, o.y)), nw = Covered(vUv + vec2(-o.x, o.y));
  float se = Covered(vUv + vec2(o.x, -o.y)), sw = Covered(vUv + vec2(-o.x, -o.y));
  float wide = 0.25 * (ne + nw + se + sw);
  vec2 slope = vec2(ne + se - nw - sw, ne + nw - se - sw);
  // The painted colour: the texel's own, or on the snow side of an edge the one towards the paint.
  int idx = Index(ivec2(vUv * vec2(uSize)));
  if (idx == 0) idx = Index(ivec2((vUv + sign(slope) * uTexel) * vec2(uSize)));
  vec3 paint = texelFetch(uPalette, ivec2(idx, 0), 0).rgb;
  vec3 n = normalize(uNormal);
  vec3 bank = normalize(n + 0.55 * (slope.x * uAxisU + slope.y * uAxisV));

  // Snow: a few glints on the white.
  vec3 snow = uBase;
  float glint = step(0.994, Hash(floor(vWorld.xz * 8.0))) * (1.0 - wide);
  // The track's foot under the bank lies in a little shade; the crest is a soft darker line.
  paint *= 1.0 - 0.5 * (1.0 - wide) * cover;
  vec3 col = mix(snow, paint, smoothstep(0.3, 0.7, mix(wide, cover, 0.25)));
  col *= 1.0 - 0.08 * 4.0 * wide * (1.0 - wide);

  float lit = max(dot(bank, uToLight), 0.0);
  col = min(col * (uAmbient + uLightColor * lit), vec3(1.0));
  oColor = vec4(min(col + vec3(0.25 * glint), vec3(1.0)), 1.0);
}
)";

std::uint8_t Byte(float v) {
  if (!(v > 0)) return 0;  // NaN too
  if (v >= 1) return 255;
  return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

PaintLayer::~PaintLayer() {
  for (Texture& t : textures_) {
    GLuint ids[] = {t.mask, t.palette};
    glDeleteTextures(2, ids);
  }
  if (program_) glDeleteProgram(program_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (tileVbo_) glDeleteBuffers(1, &tileVbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool PaintLayer::Init(std::string& error) {
  program_ = LinkProgram(kPaintVs, kPaintFs, error);
  if (!program_) {
    error = "paint " + error;
    return false;
  }
  uModel_ = glGetUniformLocation(program_, "uModel");
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  uSize_ = glGetUniformLocation(program_, "uSize");
  uTexel_ = glGetUniformLocation(program_, "uTexel");
  uNormal_ = glGetUniformLocation(program_, "uNormal");
  uAxisU_ = glGetUniformLocation(program_, "uAxisU");
  uTileUv_ = glGetUniformLocation(program_, "uTileUv");
  uAxisV_ = glGetUniformLocation(program_, "uAxisV");
  uToLight_ = glGetUniformLocation(program_, "uToLight");
  uLightColor_ = glGetUniformLocation(program_, "uLightColor");
  uAmbient_ = glGetUniformLocation(program_, "uAmbient");
  uBase_ = glGetUniformLocation(program_, "uBase");
  uMask_ = glGetUniformLocation(program_, "uMask");
  uPalette_ = glGetUniformLocation(program_, "uPalette");

  const float square[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &tileVbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof square, square, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, tileVbo_);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glVertexAttribDivisor(1, 1);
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

void PaintLayer::UpdatePalette(Texture& t, const PaintQuad& q) {
  std::array<std::uint8_t, 256 * 4> want;
  for (int i = 0; i < 256; ++i) {
    const Color& c = i >= 1 && i <= q.colorCount && q.colors ? q.colors[i - 1] : q.base;
    want[static_cast<std::size_t>(i) * 4 + 0] = Byte(c.r);
    want[static_cast<std::size_t>(i) * 4 + 1] = Byte(c.g);
    want[static_cast<std::size_t>(i) * 4 + 2] = Byte(c.b);
    want[static_cast<std::size_t>(i) * 4 + 3] = 255;
  }
  if (t.palette && want == t.colors) return;
  if (!t.palette) {
    glGenTextures(1, &t.palette);
    glBindTexture(GL_TEXTURE_2D, t.palette);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    glBindTexture(GL_TEXTURE_2D, t.palette);
  }
  t.colors = want;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.colors.data());
}

// The texture's byte for a mask texel: 0 stays 0 (unpainted) and colour i becomes 256 - i, so
// that the first colours lie at the top of the range and the texture's own linear filter reads,
// to within a few hundredths, the share of painted texels around a point. (Indices themselves,
// 0 and 1, would filter to nothing but 0 and 1/255 at eight bits.)
constexpr std::array<std::uint8_t, 256> kEncode = [] {
  std::array<std::uint8_t, 256> e{};
  for (int i = 1; i < 256; ++i) e[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(256 - i);
  return e;
}();

// For each tile touching the texels [x0, x1) x [y0, y1): whether it holds paint, and whether
// that paint comes within the bank's reach of each of its four edges (and so shows on the tile
// beyond).
void PaintLayer::Retile(Texture& t, const PaintQuad& q, int x0, int y0, int x1, int y1) {
  constexpr int kReach = 3;  // texels: the bank's taps and the colour's look-aside
  for (int ty = y0 / kTile; ty <= (y1 - 1) / kTile; ++ty)
    for (int tx = x0 / kTile; tx <= (x1 - 1) / kTile; ++tx) {
      const int cx0 = tx * kTile, cy0 = ty * kTile;
      const int cx1 = std::min(cx0 + kTile, q.width), cy1 = std::min(cy0 + kTile, q.height);
      std::uint8_t bits = 0;
      for (int y = cy0; y < cy1; ++y) {
        const std::uint8_t* row =
            q.texels + static_cast<std::size_t>(y) * static_cast<std::size_t>(q.width);
        for (int x = cx0; x < cx1; ++x) {
          if (!row[x]) continue;
          bits |= kPainted;
          if (x < cx0 + kReach) bits |= kNearLowU;
          if (x >= cx1 - kReach) bits |= kNearHighU;
          if (y < cy0 + kReach) bits |= kNearLowV;
          if (y >= cy1 - kReach) bits |= kNearHighV;
        }
      }
      t.painted[static_cast<std::size_t>(ty * t.tilesX + tx)] = bits;
    }
}

void PaintLayer::Update(Texture& t, const PaintQuad& q) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const auto w = static_cast<std::size_t>(q.width);
  auto encode = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * w;
      for (int x = x0; x < x1; ++x)
        t.encoded[row + static_cast<std::size_t>(x)] =
            kEncode[q.texels[row + static_cast<std::size_t>(x)]];
    }
  };
  if (!t.mask || t.width != q.width || t.height != q.height) {
    if (!t.mask) {
      glGenTextures(1, &t.mask);
      glBindTexture(GL_TEXTURE_2D, t.mask);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
      glBindTexture(GL_TEXTURE_2D, t.mask);
    }
    // New, or a new size: the whole mask, whatever the dirty rectangle says.
    t.width = q.width;
    t.height = q.height;
    t.encoded.resize(w * static_cast<std::size_t>(q.height));
    encode(0, 0, q.width, q.height);
    t.tilesX = (q.width + kTile - 1) / kTile;
    t.tilesY = (q.height + kTile - 1) / kTile;
    t.painted.assign(static_cast<std::size_t>(t.tilesX) * static_cast<std::size_t>(t.tilesY), 0);
    // Room for every tile of the largest mask, so that a growing track never allocates a frame.
    tiles_.reserve(std::max(tiles_.capacity(), 2 * t.painted.size()));
    Retile(t, q, 0, 0, q.width, q.height);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, q.width, q.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 t.encoded.data());
    uploadedTexels_ += static_cast<long>(q.width) * q.height;
    return;
  }
  // Only what changed, clipped to the mask, straight from its rows in the texture's copy.
  const int x0 = std::max(q.dirtyX, 0), y0 = std::max(q.dirtyY, 0);
  const int x1 = std::min(q.dirtyX + std::max(q.dirtyW, 0), q.width);
  const int y1 = std::min(q.dirtyY + std::max(q.dirtyH, 0), q.height);
  if (x1 <= x0 || y1 <= y0) return;
  encode(x0, y0, x1, y1);
  Retile(t, q, x0, y0, x1, y1);
  glBindTexture(GL_TEXTURE_2D, t.mask);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, q.width);
  glTexSubImage2D(
      GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_RED, GL_UNSIGNED_BYTE,
      t.encoded.data() + static_cast<std::size_t>(y0) * w + static_cast<std::size_t>(x0));
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  uploadedTexels_ += static_cast<long>(x1 - x0) * (y1 - y0);
}

void PaintLayer::Sync(const std::vector<PaintQuad>& quads) {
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
    Update(*t, q);
    UpdatePalette(*t, q);
  }
  // Masks no longer listed: their surfaces are gone.
  for (std::size_t i = textures_.size(); i-- > 0;) {
    if (textures_[i].seen) continue;
    GLuint ids[] = {textures_[i].mask, textures_[i].palette};
    glDeleteTextures(2, ids);
    if (i + 1 != textures_.size()) textures_[i] = std::move(textures_.back());
    textures_.pop_back();
  }
}

void PaintLayer::Enter(const Mat4& viewProj, const PaintLight& light) {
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
  glUniform3f(uToLight_, light.toLight.x, light.toLight.y, light.toLight.z);
  glUniform3f(uLightColor_, light.color.r, light.color.g, light.color.b);
  glUniform3f(uAmbient_, light.ambient.r, light.ambient.g, light.ambient.b);
  glUniform1i(uMask_, 0);
  glUniform1i(uPalette_, 1);
  glBindVertexArray(vao_);
}

bool PaintLayer::DrawQuad(const PaintQuad& q) {
  const Texture* t = Find(q.key);
  if (!t || !t->mask) return false;
  // The face's normal: across its two edge directions, whatever the scale.
  Vec3 c0{q.model.at(0, 0), q.model.at(1, 0), q.model.at(2, 0)};
  Vec3 c2{q.model.at(0, 2), q.model.at(1, 2), q.model.at(2, 2)};
  Vec3 n = Cross(c2, c0);
  if (n.y < 0) n = -n;  // seen from above
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, q.model.m);
  glUniform2i(uSize_, q.width, q.height);
  glUniform2f(uTexel_, 1.0f / static_cast<float>(q.width), 1.0f / static_cast<float>(q.height));
  glUniform3f(uNormal_, n.x, n.y, n.z);
  const Vec3 au = c0.Normalized(), av = c2.Normalized();
  glUniform3f(uAxisU_, au.x, au.y, au.z);
  glUniform3f(uAxisV_, av.x, av.y, av.z);
  glUniform3f(uBase_, q.base.r, q.base.g, q.base.b);
  // Only the tiles with paint in them or beside them (for the bank reaching over the edge);
  // elsewhere the box's own top shows the snow. A face over a box of another colour: all.
  tiles_.clear();
  auto bits = [&](int x, int y) -> int {
    if (x < 0 || y < 0 || x >= t->tilesX || y >= t->tilesY) return 0;
    return t->painted[static_cast<std::size_t>(y * t->tilesX + x)];
  };
  auto all = [](int b, int want) { return (b & want) == want; };
  for (int ty = 0; ty < t->tilesY; ++ty)
    for (int tx = 0; tx < t->tilesX; ++tx) {
      const bool drawn = q.whole || (bits(tx, ty) & kPainted) || (bits(tx - 1, ty) & kNearHighU) ||
                         (bits(tx + 1, ty) & kNearLowU) || (bits(tx, ty - 1) & kNearHighV) ||
                         (bits(tx, ty + 1) & kNearLowV) ||
                         all(bits(tx - 1, ty - 1), kNearHighU | kNearHighV) ||
                         all(bits(tx + 1, ty - 1), kNearLowU | kNearHighV) ||
                         all(bits(tx - 1, ty + 1), kNearHighU | kNearLowV) ||
                         all(bits(tx + 1, ty + 1), kNearLowU | kNearLowV);
      if (drawn) tiles_.insert(tiles_.end(), {static_cast<float>(tx), static_cast<float>(ty)});
    }
  if (tiles_.empty()) return true;
  glUniform2f(uTileUv_, static_cast<float>(kTile) / static_cast<float>(q.width),
              static_cast<float>(kTile) / static_cast<float>(q.height));
  glBindBuffer(GL_ARRAY_BUFFER, tileVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tiles_.size() * sizeof(float)), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(tiles_.size() * sizeof(float)),
                  tiles_.data());
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, t->palette);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, t->mask);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(tiles_.size() / 2));
  return true;
}

}  // namespace fp
