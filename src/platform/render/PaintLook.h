// What a painted face looks like, worked out on the CPU: for every mask texel its final colour
// (snow where unpainted, the painted colour where painted, a soft bank along each edge of the
// paint, lit from its slope), so that drawing the face is one filtered texture read per pixel.
// The look is made whole when a mask is first seen and when its colours or the light change;
// after that only the texels the changed ones can reach are made again.
//
// The look also keeps which tiles of 8 x 8 texels hold paint or lie within the bank's reach of
// it, and the rectangles of those tiles: over a box whose top already looks like the unpainted
// mask only those rectangles need drawing. No GL here: the renderer's paint layer uploads the
// pixels and draws the rectangles.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Color.h"
#include "platform/render/TexelRect.h"

namespace fp {

// One painted face for one frame.
struct PaintQuad {
  const void* key = nullptr;  // the same mask from frame to frame (its surface)
  // Maps the unit square (x and z from -0.5 to 0.5 at y = 0) onto the face in the world. Mask
  // column u runs along +x, row v along +z; texel (0, 0) sits at the (-x, -z) corner.
  Mat4 model;
  const std::uint8_t* texels = nullptr;  // row-major, `width` per row; read during Render only
  int width = 0, height = 0;
  // Texels changed since the last frame: columns [dirtyX, dirtyX + dirtyW), rows likewise.
  int dirtyX = 0, dirtyY = 0, dirtyW = 0, dirtyH = 0;
  Color base;                     // what index 0 (unpainted) shows
  const Color* colors = nullptr;  // index i > 0 shows colors[i - 1]; unknown indices show base
  int colorCount = 0;
  bool visible = true;  // a hidden face still keeps its texture up to date
  // Drawn all over, not only near its paint: the box under it does not look like `base` (a road
  // under snow).
  bool whole = true;
};

struct PaintLight {
  Vec3 toLight{0, 1, 0};
  Color color{1, 1, 1, 1};
  Color ambient{0.4f, 0.4f, 0.4f, 1};
};

// A painted face's own axes in the world, from its quad's model: u along the mask's columns, v
// along its rows, and the normal across them facing up (whatever the scale or mirroring).
void FaceAxes(const Mat4& model, Vec3& u, Vec3& n, Vec3& v);

class PaintLook {
 public:
  static constexpr int kTile = 8;   // texels along a tile's edge
  static constexpr int kReach = 3;  // texels a texel's look reaches out to (the bank's taps)

  // Brings the look up to date with the quad's mask and the light; returns the texels of
  // `pixels()` that changed (all of them after a new size, new colours or a new light). With
  // `all` the whole look is made again whatever changed.
  TexelRect Update(const PaintQuad& q, const PaintLight& light, bool all = false);

  int width() const { return width_; }
  int height() const { return height_; }
  // RGBA per texel, row-major: the lit colour, and in alpha how much of it is untouched snow
  // (where the snow may glint).
  const std::uint8_t* pixels() const { return pixels_.data(); }
  // The tiles to draw as rectangles, four floats each (first column, first row, columns, rows,
  // counted in tiles), or one rectangle over every tile for a whole quad.
  const std::vector<float>& Rectangles(bool whole);
  int tilesX() const { return tilesX_; }
  int tilesY() const { return tilesY_; }
  // Whether tile (tx, ty) holds paint or lies within the bank's reach of paint.
  bool TileDrawn(int tx, int ty) const;

 private:
  struct Style {
    Vec3 light;  // the light's direction in the face's own axes: u, normal, v
    Color lightColor, ambient, base;
    std::vector<Color> colors;
  };
  bool SameStyle(const PaintQuad& q, const Vec3& light, const PaintLight& l) const;
  void Resize(int width, int height);
  void Retile(const PaintQuad& q, const TexelRect& r);
  void Bake(const PaintQuad& q, const TexelRect& r);
  void BakeTexel(const PaintQuad& q, int x, int y, std::uint8_t* out) const;
  // The colour index `index` shows; the look of a texel from its colour, the painted share at and
  // around it and the slope of that share.
  Color Paint(int index) const;
  void Shade(const Color& paint, float cover, float wide, float slopeU, float slopeV,
             std::uint8_t* out) const;
  int Bits(int tx, int ty) const;
  // From the bits: whether tile (tx, ty) holds paint or has paint within reach over its edges.
  bool NearPaint(int tx, int ty) const;

  // A tile's bits: it holds paint; its paint comes within kReach of its low or high u or v edge.
  static constexpr int kPainted = 1, kNearLowU = 2, kNearHighU = 4, kNearLowV = 8, kNearHighV = 16;

  int width_ = 0, height_ = 0, tilesX_ = 0, tilesY_ = 0;
  bool baked_ = false;
  Style style_;
  std::uint8_t snow_[4] = {};  // an untouched texel's look
  // The look of each colour index inside its paint, away from any edge.
  std::array<std::array<std::uint8_t, 4>, 256> solid_{};
  std::vector<std::uint8_t> pixels_;  // RGBA per texel
  std::vector<std::uint8_t> tiles_;   // bits per tile
  std::vector<std::uint8_t> drawn_;   // per tile: NearPaint, kept up to date with the bits
  // Per row of tiles its runs of drawn tiles (first and past-last column), at most half a row's
  // tiles of them, and how many; rows whose drawn tiles changed since the runs were made.
  std::vector<int> runs_, runCount_;
  std::vector<std::uint8_t> rowStale_;
  int runsPerRow_ = 0;
  std::vector<std::uint8_t> columns_;  // painted texels per column of five rows, while baking
  // The rectangles of drawn tiles, and the rectangles of the row above while they are made.
  std::vector<float> rects_;
  std::vector<int> open_, nextOpen_;
  bool rectsStale_ = true, rectsWhole_ = false;
};

}  // namespace fp
