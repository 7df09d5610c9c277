// Paint-on-mesh: surfaces that carry a paint mask, brushes that paint them, and coverage counters
// that report, per colour, the share of a surface covered.
//
// A `PaintSurface` is the top face of its object's mesh: the local y = +0.5 face of a box (the
// default, and what a MeshRenderer of any kind but a plane gets), or the 10 by 10 local y = 0
// face of a plane. Its mask lives in the face's own texture space: column u runs along local x,
// row v along local z, texel (0, 0) at the (-x, -z) corner, one byte per texel holding a colour
// index (0 = unpainted, showing `baseColor`; i = `colors[i - 1]`). The mask's size comes from the
// face's world size when it is first used (width = world length along local x times `density`,
// at least 1 texel); later changes of scale stretch the mask rather than resize it.
//
// A `PaintBrush` paints a horizontal disc: every surface whose layer it paints and that lies at
// most `reach` metres below it gets the texels whose centres fall, seen from straight above,
// within `radius` of the brush's path since the previous frame (a swept disc, so a fast brush
// leaves no gaps). A move longer than `maxStep` in one frame (a teleport), or one that comes
// within reach of a surface only at its end, paints from where the brush is now. Brushes paint
// once per frame in the paint phase, after animation and before LateUpdate. A disabled brush, one
// on an inactive object or one with `active` false paints nothing, and its next stroke starts
// where it is then. Surfaces, brushes and counters join the paint phase's lists when they join
// the live scene and leave them when destroyed; nothing scans the scene.
//
// A `PaintCoverageCounter` on a surface's object keeps `contributions` current: per authored
// colour, the share of the surface's texels painted in that colour. Every stamp updates the
// surface's per-colour counts by the texels it changed, so the cost of keeping the ratios grows
// with the brush's area, never with the surface's size.
//
// The masks are plain CPU memory in every build; the window's renderer reads them through
// `PaintSurfaces`, `width`, `height`, `texels`, `ColorOf` and `TakeDirtyRect`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Color.h"
#include "platform/Math.h"

namespace fp {

class PaintCoverageCounter;
class PaintSystem;
class Scene;

// Mask texels: columns [x, x + width), rows [y, y + height).
struct PaintRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PaintRect&) const = default;
};

class PaintSurface : public Component {
 public:
  // A mask never holds more texels than this (4 M, 4 MiB); a finer density is made coarser.
  static constexpr long kMaxTexels = 4L * 1024 * 1024;
  // Colours a mask can hold besides "unpainted".
  static constexpr int kMaxColors = 255;

  float density = 4.0f;                     // texels per metre of the face's world size
  Color baseColor{0.93f, 0.95f, 0.99f, 1};  // the unpainted look (snow)
  std::vector<Color> colors;                // painted colours; a brush's new colour is added
  int layer = 0;                            // paint layer 0..31, matched by brushes' `layers`

  PaintSurface() = default;
  PaintSurface(const PaintSurface& o);
  PaintSurface& operator=(const PaintSurface&) = delete;
  ~PaintSurface() override;

  // Builds the mask on first use; false when the surface cannot be painted (no usable density,
  // no area, a face standing vertical).
  bool Prepare();
  bool prepared() const { return built_; }

  // --- what the renderer reads ---
  int width() const { return width_; }
  int height() const { return height_; }
  // Row-major, `width()` texels per row; null until the mask is built.
  const std::uint8_t* texels() const { return mask_.empty() ? nullptr : mask_.data(); }
  std::uint8_t At(int x, int y) const;
  // The colour a texel value shows: 0 is `baseColor`, unknown values too.
  Color ColorOf(int index) const;
  // Texels changed since the last TakeDirtyRect (all of them once the mask is built).
  PaintRect dirtyRect() const;
  // Returns the changed rectangle and starts a new one: the renderer's call per upload.
  PaintRect TakeDirtyRect();
  // Bumped whenever a texel changes.
  std::uint64_t revision() const { return revision_; }

  // --- coverage ---
  long texelCount() const { return static_cast<long>(mask_.size()); }
  long CountOf(int index) const;  // texels holding colour index `index`
  // Share of the surface in colour `c` (the unpainted share for `baseColor`), 0 for others.
  float Coverage(Color c) const;

  // --- painting ---
  // Index of `c` in the mask (1-based into `colors`, added when new); -1 when the mask is full.
  int ColorIndex(Color c);
  // Index of `c` without adding it: a colour of `colors`, else 0 for `baseColor`, else -1.
  int FindColor(Color c) const;
  // Vertical distance of a world point above the face's plane (negative below); false when the
  // surface cannot be painted.
  bool HeightAbove(Vec3 world, float& height) const;
  // Texture coordinates (0..1 on the face) of a world point seen from straight above.
  bool ToTexture(Vec3 world, float& u, float& v) const;
  // Paints colour index `index` onto every texel whose centre lies, seen from above, within
  // world `radius` of the segment from `from` to `to`. Returns the number of texels changed.
  // Height is not tested here (the brush does that).
  long Stamp(Vec3 from, Vec3 to, float radius, int index);
  long Stamp(Vec3 at, float radius, int index) { return Stamp(at, at, radius, index); }
  // Back to unpainted everywhere.
  void Clear();

  // The face in the world this frame (recomputed by the paint phase and by Stamp).
  struct Placement {
    bool valid = false;
    Vec3 origin;                                   // world point of texture (0, 0)
    Vec3 normal;                                   // unit normal of the face's plane
    float ux = 0, uz = 0;                          // world x/z step of one texel column
    float vx = 0, vz = 0;                          // world x/z step of one texel row
    float inv[4]{};                                // world x/z offset -> texel units (column, row)
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;  // world x/z bounds of the face
  };
  Placement Place() const;
  long StampPlaced(const Placement& p, Vec3 from, Vec3 to, float radius, int index);
  // The painted face in the object's own space: x and z from -half to +half at y = top.
  void Face(float& half, float& top) const;

 protected:
  void OnAttach() override;

 private:
  friend class PaintCoverageCounter;
  friend class PaintSystem;
  void Changed();

  std::vector<std::uint8_t> mask_;
  std::array<long, 256> counts_{};
  int width_ = 0, height_ = 0;
  int dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = 0, dirtyY1_ = 0;  // half-open; empty when x0 >= x1
  std::uint64_t revision_ = 0;
  bool built_ = false, usable_ = false, warned_ = false, attached_ = false;
  std::vector<PaintCoverageCounter*> counters_;
  PaintSystem* system_ = nullptr;  // the live scene's paint phase, once attached
  // This frame's placement, kept by the paint phase, and what it was worked out from.
  Placement placed_;
  bool placedLive_ = false;
  std::uint64_t placedWorld_ = 0;
  float placedHalf_ = 0, placedTop_ = 0;
  int placedLayer_ = 0;
};

class PaintBrush : public Component {
 public:
  float radius = 0.5f;  // in the object's space: times the larger of its world x and z scales
  Color color{0.74f, 0.78f, 0.86f, 1};
  int layers = -1;       // bit per paint layer of the surfaces it paints
  bool active = true;    // paints only while set
  float reach = 1.0f;    // metres above a surface within which it still paints it
  float maxStep = 5.0f;  // a longer move in one frame starts a new stroke instead of a sweep

  PaintBrush() = default;
  PaintBrush(const PaintBrush& o);
  PaintBrush& operator=(const PaintBrush&) = delete;
  ~PaintBrush() override;

  float worldRadius() const;
  // Forgets the last position: the next paint starts a new stroke.
  void EndStroke() { stroking_ = false; }
  bool stroking() const { return stroking_; }

 protected:
  void OnAttach() override;
  void OnEnabledChanged() override { stroking_ = false; }

 private:
  friend class PaintSystem;
  Vec3 last_{};
  bool stroking_ = false;
  bool attached_ = false;
  // The last stamp: a disc where the brush stands (not a sweep), with these settings, after which
  // the paint phase stood at `stampedEpoch_`.
  bool stampedStill_ = false;
  float stampedRadius_ = 0, stampedReach_ = 0;
  int stampedLayers_ = 0;
  Color stampedColor_{};
  std::uint64_t stampedEpoch_ = 0;
};

// Counts, per authored colour, the share of a surface that colour covers. Game code reads
// `contributions` (one entry per counted colour, in the authored order); the engine keeps them
// current as brushes paint. The surface is the PaintSurface on the counter's own object.
class PaintCoverageCounter : public Component {
 public:
  struct Contribution {
    Color color{1, 1, 1, 1};
    float ratio = 0.0f;  // 0 to 1: the covered share of the surface
  };
  std::vector<Contribution> contributions;

  PaintCoverageCounter() = default;
  PaintCoverageCounter(const PaintCoverageCounter& o);
  PaintCoverageCounter& operator=(const PaintCoverageCounter&) = delete;
  ~PaintCoverageCounter() override;

  PaintSurface* surface() const { return surface_; }
  // Reads the ratios from the surface's counts (stamps do this by themselves).
  void Refresh();

 protected:
  void OnAttach() override;

 private:
  friend class PaintSurface;
  PaintSurface* surface_ = nullptr;
  std::vector<int> indices_;  // colour index per contribution, resolved against the palette
  std::size_t resolvedColors_ = static_cast<std::size_t>(-1);
  bool attached_ = false;
};

// Every surface of the live scene, in the order they joined it (for the renderer).
const std::vector<PaintSurface*>& PaintSurfaces(Scene& scene);
// The first contribution's ratio of every counter in the live scene, by the counter's object
// path, sorted by path (counters without contributions are left out).
std::vector<std::pair<std::string, float>> PaintCoverageByPath(Scene& scene);
// Texels a surface's mask would need at its density and world size (before the cap).
double PaintTexelsNeeded(const PaintSurface& surface);

}  // namespace fp
