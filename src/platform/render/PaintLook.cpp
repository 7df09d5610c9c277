#include "platform/render/PaintLook.h"

#include <algorithm>
#include <cmath>

namespace fp {
namespace {

std::uint8_t Byte(float v) {
  if (!(v > 0)) return 0;  // NaN too
  if (v >= 1) return 255;
  return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

float Smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

bool Near(float a, float b) {
  return std::fabs(a - b) <= 1e-4f;
}
bool Near(const Color& a, const Color& b) {
  return Near(a.r, b.r) && Near(a.g, b.g) && Near(a.b, b.b);
}

}  // namespace

void FaceAxes(const Mat4& m, Vec3& u, Vec3& n, Vec3& v) {
  const Vec3 c0{m.at(0, 0), m.at(1, 0), m.at(2, 0)};
  const Vec3 c2{m.at(0, 2), m.at(1, 2), m.at(2, 2)};
  n = Cross(c2, c0).Normalized();
  if (n.y < 0) n = -n;  // seen from above
  u = c0.Normalized();
  v = c2.Normalized();
}

bool PaintLook::SameStyle(const PaintQuad& q, const Vec3& light, const PaintLight& l) const {
  if (!Near(style_.light.x, light.x) || !Near(style_.light.y, light.y) ||
      !Near(style_.light.z, light.z) || !Near(style_.lightColor, l.color) ||
      !Near(style_.ambient, l.ambient) || !Near(style_.base, q.base))
    return false;
  const auto count = static_cast<std::size_t>(std::max(q.colorCount, 0));
  if (style_.colors.size() != (q.colors ? count : 0)) return false;
  for (std::size_t i = 0; i < style_.colors.size(); ++i)
    if (!Near(style_.colors[i], q.colors[i])) return false;
  return true;
}

void PaintLook::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  tilesX_ = (width + kTile - 1) / kTile;
  tilesY_ = (height + kTile - 1) / kTile;
  const auto tiles = static_cast<std::size_t>(tilesX_) * static_cast<std::size_t>(tilesY_);
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  tiles_.assign(tiles, 0);
  drawn_.assign(tiles, 0);
  runsPerRow_ = (tilesX_ + 1) / 2;
  runs_.assign(static_cast<std::size_t>(tilesY_) * static_cast<std::size_t>(runsPerRow_) * 2, 0);
  runCount_.assign(static_cast<std::size_t>(tilesY_), 0);
  rowStale_.assign(static_cast<std::size_t>(tilesY_), 0);
  // Room for a rectangle per tile, so that a growing track never allocates in a frame.
  rects_.clear();
  rects_.reserve(4 * tiles);
  open_.reserve(static_cast<std::size_t>(tilesX_));
  columns_.reserve(static_cast<std::size_t>(width) + 4);
  nextOpen_.reserve(static_cast<std::size_t>(tilesX_));
  rectsStale_ = true;
}

TexelRect PaintLook::Update(const PaintQuad& q, const PaintLight& light, bool all) {
  if (!q.texels || q.width <= 0 || q.height <= 0) return {};
  Vec3 au, an, av;
  FaceAxes(q.model, au, an, av);
  const Vec3 l = light.toLight.Normalized();
  const Vec3 local{Dot(l, au), Dot(l, an), Dot(l, av)};
  if (q.width != width_ || q.height != height_) {
    Resize(q.width, q.height);
    all = true;
  }
  if (!baked_ || !SameStyle(q, local, light)) {
    style_.light = local;
    style_.lightColor = light.color;
    style_.ambient = light.ambient;
    style_.base = q.base;
    style_.colors.assign(q.colors, q.colors ? q.colors + std::max(q.colorCount, 0) : q.colors);
    all = true;
  }
  TexelRect r;
  if (all) {
    r = {0, 0, width_, height_};
    // Untouched snow, and each colour's paint away from any edge.
    Shade(style_.base, 0, 0, 0, 0, snow_);
    for (int i = 1; i < 256; ++i)
      Shade(Paint(i), 1, 1, 0, 0, solid_[static_cast<std::size_t>(i)].data());
    baked_ = true;
  } else {
    if (q.dirtyW <= 0 || q.dirtyH <= 0) return {};
    // What changed and every texel whose look reaches it, clipped to the mask.
    r.x0 = std::max(q.dirtyX - kReach, 0);
    r.y0 = std::max(q.dirtyY - kReach, 0);
    r.x1 = std::min(q.dirtyX + q.dirtyW + kReach, width_);
    r.y1 = std::min(q.dirtyY + q.dirtyH + kReach, height_);
    if (r.empty()) return {};
  }
  Retile(q, r);
  Bake(q, r);
  return r;
}

int PaintLook::Bits(int tx, int ty) const {
  if (tx < 0 || ty < 0 || tx >= tilesX_ || ty >= tilesY_) return 0;
  return tiles_[static_cast<std::size_t>(ty * tilesX_ + tx)];
}

bool PaintLook::TileDrawn(int tx, int ty) const {
  if (tx < 0 || ty < 0 || tx >= tilesX_ || ty >= tilesY_) return false;
  return drawn_[static_cast<std::size_t>(ty * tilesX_ + tx)] != 0;
}

bool PaintLook::NearPaint(int tx, int ty) const {
  auto all = [](int b, int want) { return (b & want) == want; };
  return (Bits(tx, ty) & kPainted) || (Bits(tx - 1, ty) & kNearHighU) ||
         (Bits(tx + 1, ty) & kNearLowU) || (Bits(tx, ty - 1) & kNearHighV) ||
         (Bits(tx, ty + 1) & kNearLowV) || all(Bits(tx - 1, ty - 1), kNearHighU | kNearHighV) ||
         all(Bits(tx + 1, ty - 1), kNearLowU | kNearHighV) ||
         all(Bits(tx - 1, ty + 1), kNearHighU | kNearLowV) ||
         all(Bits(tx + 1, ty + 1), kNearLowU | kNearLowV);
}

// For each tile touching `r`: whether it holds paint, and whether that paint comes within the
// bank's reach of each of its four edges (and so shows on the tile beyond).
void PaintLook::Retile(const PaintQuad& q, const TexelRect& r) {
  for (int ty = r.y0 / kTile; ty <= (r.y1 - 1) / kTile; ++ty)
    for (int tx = r.x0 / kTile; tx <= (r.x1 - 1) / kTile; ++tx) {
      const int cx0 = tx * kTile, cy0 = ty * kTile;
      const int cx1 = std::min(cx0 + kTile, width_), cy1 = std::min(cy0 + kTile, height_);
      std::uint8_t bits = 0;
      for (int y = cy0; y < cy1; ++y) {
        const std::uint8_t* row =
            q.texels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
        for (int x = cx0; x < cx1; ++x) {
          if (!row[x]) continue;
          bits |= kPainted;
          if (x < cx0 + kReach) bits |= kNearLowU;
          if (x >= cx1 - kReach) bits |= kNearHighU;
          if (y < cy0 + kReach) bits |= kNearLowV;
          if (y >= cy1 - kReach) bits |= kNearHighV;
        }
      }
      tiles_[static_cast<std::size_t>(ty * tilesX_ + tx)] = bits;
    }
  // Whether a tile is drawn hangs on its own bits and its eight neighbours'.
  const int tx0 = std::max(r.x0 / kTile - 1, 0),
            tx1 = std::min((r.x1 - 1) / kTile + 1, tilesX_ - 1);
  const int ty0 = std::max(r.y0 / kTile - 1, 0),
            ty1 = std::min((r.y1 - 1) / kTile + 1, tilesY_ - 1);
  for (int ty = ty0; ty <= ty1; ++ty)
    for (int tx = tx0; tx <= tx1; ++tx) {
      const std::uint8_t now = NearPaint(tx, ty) ? 1 : 0;
      std::uint8_t& was = drawn_[static_cast<std::size_t>(ty * tilesX_ + tx)];
      if (was == now) continue;
      was = now;
      rowStale_[static_cast<std::size_t>(ty)] = 1;
      rectsStale_ = true;
    }
}

// The snow beside a track is banked up: how much is painted a little way along u and v gives
// both the bank's extent (above 0 on the snow beside the track, below 1 on the track beside the
// snow) and its slope, which tilts the normal so that a bank facing the sun is lit and one facing
// away lies in its own shade. Four bilinear taps on the diagonals, 1.25 texels out, reach over
// some four texels and smooth the texel steps.
void PaintLook::BakeTexel(const PaintQuad& q, int x, int y, std::uint8_t* out) const {
  // The 5 x 5 texels round this one (clamped to the mask, as the texture's filter is) are all
  // its look reads; some of them hold paint and some do not.
  const std::uint8_t* rows[5];
  int cols[5];
  for (int k = 0; k < 5; ++k) {
    rows[k] = q.texels + static_cast<std::size_t>(std::clamp(y + k - 2, 0, height_ - 1)) *
                             static_cast<std::size_t>(width_);
    cols[k] = std::clamp(x + k - 2, 0, width_ - 1);
  }
  std::uint8_t w[5][5];
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) w[j][i] = rows[j][cols[i]];
  const std::uint8_t own = w[2][2];
  auto painted = [&](int i, int j) { return w[j + 2][i + 2] != 0 ? 1.0f : 0.0f; };
  // The painted share read as a linear filter would 1.25 texels out on a diagonal: for +1.25 the
  // texels 1 and 2 over, weighted 3 : 1; for -1.25, 2 and 1 back, 1 : 3.
  auto tap = [&](int sx, int sy) {
    const int i0 = sx > 0 ? 1 : -2, j0 = sy > 0 ? 1 : -2;
    const float fx = sx > 0 ? 0.25f : 0.75f, fy = sy > 0 ? 0.25f : 0.75f;
    const float lo = painted(i0, j0) * (1 - fx) + painted(i0 + 1, j0) * fx;
    const float hi = painted(i0, j0 + 1) * (1 - fx) + painted(i0 + 1, j0 + 1) * fx;
    return lo * (1 - fy) + hi * fy;
  };
  const float cover = own != 0 ? 1.0f : 0.0f;
  const float ne = tap(1, 1), nw = tap(-1, 1), se = tap(1, -1), sw = tap(-1, -1);
  const float wide = 0.25f * (ne + nw + se + sw);
  const float slopeU = ne + se - nw - sw, slopeV = ne + nw - se - sw;
  // The painted colour: the texel's own, or on the snow side of an edge the one towards the paint.
  auto sign = [](float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
  int idx = own;
  if (idx == 0) idx = w[2 + sign(slopeV)][2 + sign(slopeU)];
  Shade(Paint(idx), cover, wide, slopeU, slopeV, out);
}

Color PaintLook::Paint(int index) const {
  return index >= 1 && static_cast<std::size_t>(index) <= style_.colors.size()
             ? style_.colors[static_cast<std::size_t>(index) - 1]
             : style_.base;
}

void PaintLook::Shade(const Color& paint, float cover, float wide, float slopeU, float slopeV,
                      std::uint8_t* out) const {
  // The track's foot under the bank lies in a little shade; the crest is a soft darker line.
  const float foot = 1 - 0.5f * (1 - wide) * cover;
  const float t = Smoothstep(0.3f, 0.7f, wide + (cover - wide) * 0.25f);
  const float crest = 1 - 0.32f * wide * (1 - wide);
  // The bank's normal in the face's axes (u, normal, v), lit by the light in the same axes.
  const float bu = 0.55f * slopeU, bv = 0.55f * slopeV;
  const float len = std::sqrt(bu * bu + 1 + bv * bv);
  const float lit =
      std::max((bu * style_.light.x + style_.light.y + bv * style_.light.z) / len, 0.0f);
  auto channel = [&](float snow, float p, float ambient, float light) {
    const float c = (snow + (p * foot - snow) * t) * crest;
    return Byte(c * (ambient + light * lit));
  };
  out[0] = channel(style_.base.r, paint.r, style_.ambient.r, style_.lightColor.r);
  out[1] = channel(style_.base.g, paint.g, style_.ambient.g, style_.lightColor.g);
  out[2] = channel(style_.base.b, paint.b, style_.ambient.b, style_.lightColor.b);
  out[3] = Byte(1 - wide);
}

// Row by row: how many of the 5 x 5 texels round each texel hold paint comes from a running sum
// of column counts, so that a texel with snow all round or paint all round (most of them) takes
// its look from a table, and only those near an edge are worked out in full.
void PaintLook::Bake(const PaintQuad& q, const TexelRect& r) {
  const int span = r.x1 - r.x0 + 4;
  columns_.resize(static_cast<std::size_t>(span));
  const auto stride = static_cast<std::size_t>(width_);
  for (int y = r.y0; y < r.y1; ++y) {
    const std::uint8_t* rows[5];
    for (int k = 0; k < 5; ++k)
      rows[k] = q.texels + static_cast<std::size_t>(std::clamp(y + k - 2, 0, height_ - 1)) * stride;
    for (int i = 0; i < span; ++i) {
      const int x = std::clamp(r.x0 - 2 + i, 0, width_ - 1);
      columns_[static_cast<std::size_t>(i)] =
          static_cast<std::uint8_t>((rows[0][x] != 0) + (rows[1][x] != 0) + (rows[2][x] != 0) +
                                    (rows[3][x] != 0) + (rows[4][x] != 0));
    }
    int count = columns_[0] + columns_[1] + columns_[2] + columns_[3] + columns_[4];
    std::uint8_t* out = pixels_.data() + (static_cast<std::size_t>(y) * stride + r.x0) * 4;
    for (int x = r.x0; x < r.x1; ++x, out += 4) {
      const auto i = static_cast<std::size_t>(x - r.x0);
      if (i > 0) count += columns_[i + 4] - columns_[i - 1];
      const std::uint8_t own = rows[2][x];
      if (count == 0)
        std::copy(snow_, snow_ + 4, out);
      else if (count == 25)
        std::copy(solid_[own].begin(), solid_[own].end(), out);
      else
        BakeTexel(q, x, y, out);
    }
  }
}

// Runs of drawn tiles along each row (made again only for rows whose tiles changed); a rectangle
// of the row above with the same columns grows down instead of a new one starting. Both lists
// run left to right, so one pass pairs them.
const std::vector<float>& PaintLook::Rectangles(bool whole) {
  if (!rectsStale_ && rectsWhole_ == whole) return rects_;
  rects_.clear();
  rectsStale_ = false;
  rectsWhole_ = whole;
  if (whole) {
    rects_.insert(rects_.end(),
                  {0.0f, 0.0f, static_cast<float>(tilesX_), static_cast<float>(tilesY_)});
    return rects_;
  }
  for (int ty = 0; ty < tilesY_; ++ty) {
    const auto row = static_cast<std::size_t>(ty);
    if (!rowStale_[row]) continue;
    rowStale_[row] = 0;
    int* runs = runs_.data() + row * static_cast<std::size_t>(runsPerRow_) * 2;
    const std::uint8_t* drawn = drawn_.data() + row * static_cast<std::size_t>(tilesX_);
    int n = 0;
    for (int tx = 0; tx < tilesX_;) {
      if (!drawn[tx]) {
        ++tx;
        continue;
      }
      int end = tx + 1;
      while (end < tilesX_ && drawn[end]) ++end;
      runs[2 * n] = tx;
      runs[2 * n + 1] = end;
      ++n;
      tx = end;
    }
    runCount_[row] = n;
  }
  open_.clear();
  for (int ty = 0; ty < tilesY_; ++ty) {
    const auto row = static_cast<std::size_t>(ty);
    const int* runs = runs_.data() + row * static_cast<std::size_t>(runsPerRow_) * 2;
    nextOpen_.clear();
    std::size_t above = 0;
    for (int k = 0; k < runCount_[row]; ++k) {
      const float x = static_cast<float>(runs[2 * k]);
      const float w = static_cast<float>(runs[2 * k + 1] - runs[2 * k]);
      while (above < open_.size() && rects_[static_cast<std::size_t>(open_[above]) * 4] < x)
        ++above;
      if (above < open_.size()) {
        const auto i = static_cast<std::size_t>(open_[above]) * 4;
        if (rects_[i] == x && rects_[i + 2] == w) {
          rects_[i + 3] += 1;
          nextOpen_.push_back(open_[above]);
          continue;
        }
      }
      nextOpen_.push_back(static_cast<int>(rects_.size() / 4));
      rects_.insert(rects_.end(), {x, static_cast<float>(ty), w, 1.0f});
    }
    open_.swap(nextOpen_);
  }
  return rects_;
}

}  // namespace fp
