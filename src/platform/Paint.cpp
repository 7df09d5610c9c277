/*
 * Paints colour indices into a texel mask per surface as brushes move over it, and keeps the share
 * of the surface that chosen colours cover. In the paint phase the surfaces are placed first, then
 * brushes sweep a disc from their last position to the current one; StampPlaced writes the mask
 * and Changed bumps the shared epoch and refreshes the linked counters. Mask value 0 means
 * baseColor and value n means colors[n - 1]. Prepare builds the mask on first use, which fixes its
 * size from the scale and density at that moment. The registrations at the end expose the authored
 * fields and warn about settings under which nothing would be painted.
 */
#include "platform/Paint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"

namespace fp {

// ---- the paint phase ----

// The surfaces, brushes and counters of one scene, and the frame hook in which brushes paint.
// Components join on attach and leave on destruction; enable and activity are read each frame.
class PaintSystem : public SceneSystem {
 public:
  explicit PaintSystem(Scene& scene) {
    scene.AddFrameHook(Scene::kPhasePaint, [this](float) { Paint(); });
  }

  std::vector<PaintSurface*> surfaces;
  std::vector<PaintBrush*> brushes;
  std::vector<PaintCoverageCounter*> counters;
  // Bumped whenever what a brush standing still would paint may have changed: a texel of any
  // surface, a surface's place, layer or activity, the list of surfaces.
  std::uint64_t epoch = 1;

  template <typename T>
  static void Drop(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
  }

 private:
  void Paint() {
    // Placements are read only by brushes, so they may go stale while there are none; the next
    // frame with a brush places the surfaces before it stamps.
    if (brushes.empty()) return;
    // Placing has to finish before the first brush runs, because it can bump the epoch that
    // brushes compare against.
    for (PaintSurface* s : surfaces) Place(*s);
    for (PaintBrush* b : brushes) PaintWith(*b);
  }

  // This frame's placement of a surface, worked out again only when its world pose, its face or
  // its activity changed since the last frame.
  void Place(PaintSurface& s) {
    // Prepare runs only for an active surface, so an inactive one does not get its mask built
    // here.
    const bool live = s.isActiveAndEnabled() && s.Prepare();
    if (!live) {
      // Bumped only on the change from live to not live. Bumping on later frames too would keep
      // parked brushes stamping for as long as the surface stays off.
      if (s.placedLive_) ++epoch;
      s.placedLive_ = false;
      s.placed_.valid = false;
      return;
    }
    float half, top;
    s.Face(half, top);
    const std::uint64_t world = s.transform().worldVersion();
    // Swapping the mesh can change the face without touching the world pose, so half and top are
    // compared as well.
    if (s.placedLive_ && world == s.placedWorld_ && half == s.placedHalf_ && top == s.placedTop_ &&
        s.layer == s.placedLayer_)
      return;
    // The result may be invalid, for example for a face on its edge. It is still recorded as live,
    // so it is not worked out again until something changes.
    s.placed_ = s.Place();
    s.placedLive_ = true;
    s.placedWorld_ = world;
    s.placedHalf_ = half;
    s.placedTop_ = top;
    s.placedLayer_ = s.layer;
    ++epoch;
  }

  void PaintWith(PaintBrush& b) {
    if (!b.active || !b.isActiveAndEnabled()) {
      // Ending the stroke makes a brush that is switched on again start where it stands instead of
      // sweeping from where it was switched off.
      b.stroking_ = false;
      return;
    }
    const Vec3 now = b.transform().position();
    const float r = b.worldRadius();
    // A brush that stamped a disc right here last frame, with nothing changed since on any
    // surface, would change no texel: it stamps nothing (a parked plough costs nothing).
    if (b.stroking_ && b.stampedStill_ && b.stampedEpoch_ == epoch && now == b.last_ &&
        r == b.stampedRadius_ && b.layers == b.stampedLayers_ && b.reach == b.stampedReach_ &&
        b.color.r == b.stampedColor_.r && b.color.g == b.stampedColor_.g &&
        b.color.b == b.stampedColor_.b && b.color.a == b.stampedColor_.a)
      return;
    // A move longer than maxStep counts as a jump: with maxStep 2, a move of 1.5 paints the whole
    // track, while a move of 5 paints only a disc at the new place.
    const bool sweep = b.stroking_ && Distance(b.last_, now) <= b.maxStep;
    const Vec3 last = sweep ? b.last_ : now;
    b.last_ = now;
    b.stroking_ = true;
    // True only when a plain disc was stamped here. A brush that sweeps to a point and stops
    // stamps a disc there on the next frame, and the frame after that can return early.
    b.stampedStill_ = last == now;
    b.stampedRadius_ = r;
    b.stampedLayers_ = b.layers;
    b.stampedReach_ = b.reach;
    b.stampedColor_ = b.color;
    if (r > 0) StampAll(b, last, now, r);
    // Read after stamping, because the brush's own paint bumps the epoch. Taking it earlier would
    // make the brush see its own work as a change and stamp again.
    b.stampedEpoch_ = epoch;
  }

  void StampAll(PaintBrush& b, Vec3 last, Vec3 now, float r) {
    // Bounds of the swept disc on the x/z plane, used to drop surfaces before any texel work.
    const float loX = std::min(last.x, now.x) - r, hiX = std::max(last.x, now.x) + r;
    const float loZ = std::min(last.z, now.z) - r, hiZ = std::max(last.z, now.z) + r;
    const auto mask = static_cast<unsigned>(b.layers);
    for (PaintSurface* s : surfaces) {
      const PaintSurface::Placement& p = s->placed_;
      // The range test must come before the shift, which is undefined for a negative count or one
      // above 31. A layers value of 5 has bits 0 and 2 set and so reaches layers 0 and 2.
      if (!p.valid || s->layer < 0 || s->layer > 31 || !(mask & (1u << s->layer))) continue;
      if (hiX < p.minX || loX > p.maxX || hiZ < p.minZ || loZ > p.maxZ) continue;
      if (!Within(p, now, b.reach)) continue;
      // A stroke that comes over the surface from out of reach starts where it is now.
      Vec3 from = Within(p, last, b.reach) ? last : now;
      // Looked up after the range tests, since ColorIndex adds an unknown colour to the surface.
      // It returns -1 when the palette is full, and the surface is then left alone.
      int index = s->ColorIndex(b.color);
      if (index > 0) s->StampPlaced(p, from, now, r, index);
    }
  }

  static bool Within(const PaintSurface::Placement& p, Vec3 at, float reach) {
    // Vertical distance from the face's plane, not distance along the normal. Dividing by normal.y
    // also cancels the normal's sign: with normal (0, -1, 0) and a point 0.3 above, -0.3 / -1 =
    // 0.3.
    float h = Dot(p.normal, at - p.origin) / p.normal.y;
    // The small margin keeps rounding from rejecting a brush that rests exactly on the face or
    // exactly at its reach.
    return h >= -1e-4f && h <= reach + 1e-4f;
  }
};

const std::vector<PaintSurface*>& PaintSurfaces(Scene& scene) {
  return scene.System<PaintSystem>().surfaces;
}

// ---- surface ----

namespace {

bool SameColor(Color a, Color b) {
  // Half of one 1/255 step, so two colours count as equal only when each channel differs by no
  // more than that.
  constexpr float kTolerance = 0.5f / 255.0f;
  return std::fabs(a.r - b.r) <= kTolerance && std::fabs(a.g - b.g) <= kTolerance &&
         std::fabs(a.b - b.b) <= kTolerance && std::fabs(a.a - b.a) <= kTolerance;
}

// Texels along one edge of the face: its world length times the density, at least one.
double TexelsAlong(float length, float density) {
  // The small subtraction absorbs rounding in the length: 1.00001 at density 10 gives 10.0001,
  // which would otherwise round up to 11 texels instead of 10.
  return std::max(1.0, std::ceil(static_cast<double>(length) * density - 1e-3));
}

}  // namespace

PaintSurface::PaintSurface(const PaintSurface& o)
    : Component(o),
      density(o.density),
      baseColor(o.baseColor),
      colors(o.colors),
      layer(o.layer),
      mask_(o.mask_),
      counts_(o.counts_),
      width_(o.width_),
      height_(o.height_),
      built_(o.built_),
      usable_(o.usable_) {
  // The copied mask is marked dirty as a whole, so a reader of the copy's dirty rectangle begins
  // with all its texels. The counter links and the cached placement are not taken from the source.
  if (built_) {
    dirtyX1_ = width_;
    dirtyY1_ = height_;
  }
}

PaintSurface::~PaintSurface() {
  // A counter can outlive its surface, and its destructor reaches into surface_->counters_, so the
  // link has to be cut here.
  for (PaintCoverageCounter* c : counters_) c->surface_ = nullptr;
  if (attached_) {
    PaintSystem& system = scene().System<PaintSystem>();
    PaintSystem::Drop(system.surfaces, this);
    ++system.epoch;
  }
}

void PaintSurface::OnAttach() {
  attached_ = true;
  system_ = &scene().System<PaintSystem>();
  system_->surfaces.push_back(this);
  ++system_->epoch;
  // Links counters that attached before the surface. Those not yet attached are left out because
  // their own OnAttach makes the link; taking them here too would enter them twice.
  for (auto& c : gameObject().components())
    if (auto* counter = dynamic_cast<PaintCoverageCounter*>(c.get());
        counter && counter->attached_ && !counter->surface_) {
      counter->surface_ = this;
      counters_.push_back(counter);
    }
}

// Gives the paintable top in local space: a plane spans 10 by 10 at height 0, and anything else,
// including an object without a mesh, is treated as a unit box with its top at 0.5.
void PaintSurface::Face(float& half, float& top) const {
  const auto* mesh = gameObject().GetComponent<MeshRenderer>();
  if (mesh && mesh->mesh == static_cast<int>(MeshKind::Plane)) {
    half = 5.0f;
    top = 0.0f;
  } else {
    half = 0.5f;
    top = 0.5f;
  }
}

// The texel count before the cap, as a double so that a huge density cannot overflow it. A plane
// at scale 2 has edges of 20, so density 4 needs 80 * 80 = 6400 texels. It does not build the
// mask.
double PaintTexelsNeeded(const PaintSurface& s) {
  if (!std::isfinite(s.density) || s.density <= 0) return 0;
  float half, top;
  s.Face(half, top);
  const Transform& t = s.transform();
  Vec3 o = t.TransformPoint({-half, top, -half});
  float lu = (t.TransformPoint({half, top, -half}) - o).Length();
  float lv = (t.TransformPoint({-half, top, half}) - o).Length();
  return TexelsAlong(lu, s.density) * TexelsAlong(lv, s.density);
}

bool PaintSurface::Prepare() {
  if (built_) return usable_;
  // Set before the checks, so a refusal is as final as a success: later calls return the first
  // verdict, even if density or scale has changed since.
  built_ = true;
  float half, top;
  Face(half, top);
  const Transform& t = transform();
  Vec3 o = t.TransformPoint({-half, top, -half});
  float lu = (t.TransformPoint({half, top, -half}) - o).Length();
  float lv = (t.TransformPoint({-half, top, half}) - o).Length();
  auto refuse = [&](const std::string& why) {
    if (!warned_) Log::Warning("paint surface " + gameObject().path() + ": " + why);
    warned_ = true;
    return false;
  };
  if (!std::isfinite(density) || density <= 0)
    return refuse("density " + std::to_string(density) +
                  " is not a positive number; nothing is "
                  "painted on it");
  // Written as !(x > 0) so that NaN is refused along with zero.
  if (!(lu > 0) || !(lv > 0) || !std::isfinite(lu) || !std::isfinite(lv))
    return refuse("its face has no area; nothing is painted on it");
  double w = TexelsAlong(lu, density), h = TexelsAlong(lv, density);
  if (w * h > static_cast<double>(kMaxTexels)) {
    // Shrinks both edges by the same factor to keep the texels' proportions. With a cap of 100, 40
    // by 10 gives f = 0.5 and a 20 by 5 mask. The clamps serve thin faces: 1000 by 1 gives f of
    // about 0.316, the width is held to 100 and the height stays at 1 instead of dropping to 0.
    double f = std::sqrt(static_cast<double>(kMaxTexels) / (w * h));
    double w2 = std::clamp(std::floor(w * f), 1.0, static_cast<double>(kMaxTexels));
    double h2 = std::clamp(std::floor(static_cast<double>(kMaxTexels) / w2), 1.0,
                           std::max(1.0, std::floor(h * f)));
    Log::Warning("paint surface " + gameObject().path() + ": density " + std::to_string(density) +
                 " would need " + std::to_string(static_cast<long long>(w * h)) +
                 " texels; the mask is made coarser to fit " + std::to_string(kMaxTexels));
    w = w2;
    h = h2;
  }
  width_ = static_cast<int>(w);
  height_ = static_cast<int>(h);
  mask_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  counts_.fill(0);
  // The counts always add up to the texel count; a fresh mask is all base colour.
  counts_[0] = texelCount();
  colors.reserve(kMaxColors);
  dirtyX0_ = dirtyY0_ = 0;
  dirtyX1_ = width_;
  dirtyY1_ = height_;
  usable_ = true;
  // Called last because it refreshes the counters, which read the mask and the counts.
  Changed();
  return true;
}

std::uint8_t PaintSurface::At(int x, int y) const {
  // Outside the mask the answer is 0, the same as for an unpainted texel.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return mask_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x)];
}

Color PaintSurface::ColorOf(int index) const {
  if (index >= 1 && static_cast<std::size_t>(index) <= colors.size())
    return colors[static_cast<std::size_t>(index) - 1];
  return baseColor;
}

PaintRect PaintSurface::dirtyRect() const {
  // The far edges are exclusive, so equal edges mean that nothing is dirty.
  if (dirtyX0_ >= dirtyX1_ || dirtyY0_ >= dirtyY1_) return {};
  return {dirtyX0_, dirtyY0_, dirtyX1_ - dirtyX0_, dirtyY1_ - dirtyY0_};
}

PaintRect PaintSurface::TakeDirtyRect() {
  PaintRect r = dirtyRect();
  // All zeros reads as empty, so the next stamp starts a new rectangle.
  dirtyX0_ = dirtyY0_ = dirtyX1_ = dirtyY1_ = 0;
  return r;
}

long PaintSurface::CountOf(int index) const {
  return index >= 0 && index < 256 ? counts_[static_cast<std::size_t>(index)] : 0;
}

// Reads the running counts instead of scanning the mask. A colour the surface does not know, or a
// mask not yet built, gives 0.
float PaintSurface::Coverage(Color c) const {
  int i = FindColor(c);
  if (i < 0 || mask_.empty()) return 0;
  return static_cast<float>(static_cast<double>(CountOf(i)) / static_cast<double>(texelCount()));
}

int PaintSurface::FindColor(Color c) const {
  // Palette entries are searched before baseColor, so a base-like colour that has been painted
  // resolves to its own entry and not to 0.
  for (std::size_t i = 0; i < colors.size() && i < kMaxColors; ++i)
    if (SameColor(colors[i], c)) return static_cast<int>(i) + 1;
  return SameColor(baseColor, c) ? 0 : -1;
}

// Never returns 0: even a colour equal to baseColor gets a palette entry of its own. Unlike
// FindColor it adds what it does not find, until the limit.
int PaintSurface::ColorIndex(Color c) {
  for (std::size_t i = 0; i < colors.size() && i < kMaxColors; ++i)
    if (SameColor(colors[i], c)) return static_cast<int>(i) + 1;
  if (colors.size() >= kMaxColors) return -1;
  colors.push_back(c);
  return static_cast<int>(colors.size());
}

PaintSurface::Placement PaintSurface::Place() const {
  Placement p;
  if (!usable_) return p;
  float half, top;
  Face(half, top);
  const Transform& t = transform();
  Vec3 o = t.TransformPoint({-half, top, -half});
  Vec3 ue = t.TransformPoint({half, top, -half}) - o;
  Vec3 ve = t.TransformPoint({-half, top, half}) - o;
  // The local x edge crossed with the z edge points down on an unrotated face. That does no harm,
  // as the height formula divides by normal.y.
  Vec3 n = Cross(ue, ve).Normalized();
  if (std::fabs(n.y) < 1e-3f) return p;  // a face standing on its edge has no top to paint
  p.origin = o;
  p.normal = n;
  // World x/z step of one column (ux, uz) and one row (vx, vz). Height is left out, so a disc on a
  // sloping face is round when seen from above.
  p.ux = ue.x / static_cast<float>(width_);
  p.uz = ue.z / static_cast<float>(width_);
  p.vx = ve.x / static_cast<float>(height_);
  p.vz = ve.z / static_cast<float>(height_);
  float det = p.ux * p.vz - p.vx * p.uz;
  // Written so that NaN fails too; a determinant near 0 means the face has no usable area seen
  // from above.
  if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return p;
  // Inverse of the step matrix, turning an x/z offset from the origin into column and row. With
  // edges of 10 and 20 texels each, ux = vz = 0.5, det = 0.25 and inv[0] = 2, so an offset of 3 in
  // x lands on column 6.
  p.inv[0] = p.vz / det;
  p.inv[1] = -p.vx / det;
  p.inv[2] = -p.uz / det;
  p.inv[3] = p.ux / det;
  const Vec3 corners[] = {o, o + ue, o + ve, o + ue + ve};
  p.minX = p.maxX = o.x;
  p.minZ = p.maxZ = o.z;
  for (const Vec3& c : corners) {
    p.minX = std::min(p.minX, c.x);
    p.maxX = std::max(p.maxX, c.x);
    p.minZ = std::min(p.minZ, c.z);
    p.maxZ = std::max(p.maxZ, c.z);
  }
  p.valid = true;
  return p;
}

bool PaintSurface::HeightAbove(Vec3 world, float& height) const {
  // A const query may still build the mask and refresh the counters, because building is put off
  // until first use.
  if (!const_cast<PaintSurface*>(this)->Prepare()) return false;
  Placement p = Place();
  if (!p.valid) return false;
  height = Dot(p.normal, world - p.origin) / p.normal.y;
  return true;
}

bool PaintSurface::ToTexture(Vec3 world, float& u, float& v) const {
  if (!const_cast<PaintSurface*>(this)->Prepare()) return false;
  Placement p = Place();
  if (!p.valid) return false;
  float dx = world.x - p.origin.x, dz = world.z - p.origin.z;
  // inv yields texels, so dividing by the size gives 0 to 1 across the face. Points beside the
  // face give values outside that range and still return true.
  u = (p.inv[0] * dx + p.inv[1] * dz) / static_cast<float>(width_);
  v = (p.inv[2] * dx + p.inv[3] * dz) / static_cast<float>(height_);
  return true;
}

long PaintSurface::Stamp(Vec3 from, Vec3 to, float radius, int index) {
  if (!Prepare()) return 0;
  // Works out a new placement instead of using the frame's cached one, so a surface moved since
  // the last paint phase is hit where it is now.
  return StampPlaced(Place(), from, to, radius, index);
}

long PaintSurface::StampPlaced(const Placement& p, Vec3 from, Vec3 to, float radius, int index) {
  // Index 0 is accepted and paints texels back to the base colour.
  if (!p.valid || !(radius > 0) || index < 0 || index > kMaxColors || mask_.empty()) return 0;
  // One test covers all five values: an infinity or NaN in any of them leaves the sum non-finite.
  if (!std::isfinite(from.x + from.z + to.x + to.z + radius)) return 0;
  const auto value = static_cast<std::uint8_t>(index);
  // Texel rectangle that holds the swept disc's bounding box.
  const float loX = std::min(from.x, to.x) - radius, hiX = std::max(from.x, to.x) + radius;
  const float loZ = std::min(from.z, to.z) - radius, hiZ = std::max(from.z, to.z) + radius;
  // All four corners are mapped because on a turned surface the box becomes a slanted shape in
  // texel space, whose extremes lie at its corners.
  float aMin = 1e30f, aMax = -1e30f, bMin = 1e30f, bMax = -1e30f;
  for (float x : {loX, hiX})
    for (float z : {loZ, hiZ}) {
      float dx = x - p.origin.x, dz = z - p.origin.z;
      float a = p.inv[0] * dx + p.inv[1] * dz, b = p.inv[2] * dx + p.inv[3] * dz;
      aMin = std::min(aMin, a);
      aMax = std::max(aMax, a);
      bMin = std::min(bMin, b);
      bMax = std::max(bMax, b);
    }
  // Texel i's centre is at column coordinate i + 0.5.
  auto first = [](float lo) { return static_cast<long>(std::ceil(lo - 0.5f)); };
  // Keeps only texels whose centre is inside the range: 2.2 to 4.6 gives first = ceil(1.7) = 2 and
  // last = floor(4.1) = 4, with centres 2.5, 3.5 and 4.5.
  auto last = [](float hi) { return static_cast<long>(std::floor(hi - 0.5f)); };
  if (aMax < 0 || bMax < 0 || aMin > static_cast<float>(width_) ||
      bMin > static_cast<float>(height_))
    return 0;
  // Keep the texel bounds representable however large the brush is.
  aMin = std::max(aMin, -1.0f);
  bMin = std::max(bMin, -1.0f);
  aMax = std::min(aMax, static_cast<float>(width_) + 1);
  bMax = std::min(bMax, static_cast<float>(height_) + 1);
  const int x0 = static_cast<int>(std::max(0L, first(aMin)));
  const int x1 = static_cast<int>(std::min(static_cast<long>(width_) - 1, last(aMax)));
  const int y0 = static_cast<int>(std::max(0L, first(bMin)));
  const int y1 = static_cast<int>(std::min(static_cast<long>(height_) - 1, last(bMax)));
  if (x0 > x1 || y0 > y1) return 0;

  const float ax = from.x, az = from.z;
  const float dx = to.x - from.x, dz = to.z - from.z;
  const float dd = dx * dx + dz * dz;
  // For a stroke without length this makes t 0 below, so the shape is a plain disc around from and
  // nothing is divided by zero.
  const float invDd = dd > 1e-12f ? 1.0f / dd : 0.0f;
  const float r2 = radius * radius;
  long changed = 0;
  int cx0 = width_, cy0 = height_, cx1 = -1, cy1 = -1;
  for (int y = y0; y <= y1; ++y) {
    // World x/z of the centre of texel (x0, y), stepping one column at a time.
    float px =
        p.origin.x + (static_cast<float>(x0) + 0.5f) * p.ux + (static_cast<float>(y) + 0.5f) * p.vx;
    float pz =
        p.origin.z + (static_cast<float>(x0) + 0.5f) * p.uz + (static_cast<float>(y) + 0.5f) * p.vz;
    std::uint8_t* row =
        mask_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    for (int x = x0; x <= x1; ++x, px += p.ux, pz += p.uz) {
      float wx = px - ax, wz = pz - az;
      // Finds the point of the stroke nearest to the texel centre. For a stroke from (0, 0) to (4,
      // 0) and a centre at (5, 1), t = 20 / 16 is clamped to 1, leaving an offset of (1, 1) and a
      // squared distance of 2: radius 1.5 (2.25) paints it, radius 1 does not.
      float t = std::clamp((wx * dx + wz * dz) * invDd, 0.0f, 1.0f);
      float ex = wx - t * dx, ez = wz - t * dz;
      if (ex * ex + ez * ez > r2) continue;
      std::uint8_t& m = row[x];
      // Texels that already hold the value do not count as changed, so repainting the same spot
      // leaves the epoch and the revision alone.
      if (m == value) continue;
      // Moving one texel between two counts keeps their sum equal to the texel count.
      --counts_[m];
      ++counts_[value];
      m = value;
      ++changed;
      cx0 = std::min(cx0, x);
      cx1 = std::max(cx1, x);
      cy0 = std::min(cy0, y);
      cy1 = std::max(cy1, y);
    }
  }
  if (changed == 0) return 0;
  // An empty rectangle is replaced, not merged, because merging with its zeros would stretch the
  // result to texel (0, 0).
  if (dirtyX0_ >= dirtyX1_ || dirtyY0_ >= dirtyY1_) {
    dirtyX0_ = cx0;
    dirtyY0_ = cy0;
    dirtyX1_ = cx1 + 1;
    dirtyY1_ = cy1 + 1;
  } else {
    dirtyX0_ = std::min(dirtyX0_, cx0);
    dirtyY0_ = std::min(dirtyY0_, cy0);
    dirtyX1_ = std::max(dirtyX1_, cx1 + 1);
    dirtyY1_ = std::max(dirtyY1_, cy1 + 1);
  }
  Changed();
  return changed;
}

// Resets the texels but keeps the palette, so indices already handed out keep their meaning.
void PaintSurface::Clear() {
  if (!Prepare()) return;
  std::fill(mask_.begin(), mask_.end(), 0);
  counts_.fill(0);
  counts_[0] = texelCount();
  dirtyX0_ = dirtyY0_ = 0;
  dirtyX1_ = width_;
  dirtyY1_ = height_;
  Changed();
}

void PaintSurface::Changed() {
  ++revision_;
  // system_ is set on attach; before that there is no shared epoch to bump.
  if (system_) ++system_->epoch;
  for (PaintCoverageCounter* c : counters_) c->Refresh();
}

// ---- brush ----

PaintBrush::PaintBrush(const PaintBrush& o)
    : Component(o),
      radius(o.radius),
      color(o.color),
      layers(o.layers),
      active(o.active),
      reach(o.reach),
      maxStep(o.maxStep) {}

PaintBrush::~PaintBrush() {
  if (attached_) PaintSystem::Drop(scene().System<PaintSystem>().brushes, this);
}

void PaintBrush::OnAttach() {
  attached_ = true;
  scene().System<PaintSystem>().brushes.push_back(this);
}

float PaintBrush::worldRadius() const {
  Vec3 s = transform().lossyScale();
  // The larger horizontal scale keeps the disc round, and the absolute value handles mirrored
  // objects: radius 0.5 at scale (2, 1, -3) gives 1.5.
  return radius * std::max(std::fabs(s.x), std::fabs(s.z));
}

// ---- counter ----

PaintCoverageCounter::PaintCoverageCounter(const PaintCoverageCounter& o)
    : Component(o), contributions(o.contributions) {}

PaintCoverageCounter::~PaintCoverageCounter() {
  // The surface clears this pointer when it is destroyed first, so a non-null one still refers to
  // a live surface.
  if (surface_) PaintSystem::Drop(surface_->counters_, this);
  if (attached_) PaintSystem::Drop(scene().System<PaintSystem>().counters, this);
}

void PaintCoverageCounter::OnAttach() {
  attached_ = true;
  scene().System<PaintSystem>().counters.push_back(this);
  // A surface that attaches later makes this link itself. The ratios are not filled here; they
  // follow with the next change of the surface or a call of PaintCoverageByPath.
  if (auto* s = gameObject().GetComponent<PaintSurface>(); s && s->attached_) {
    surface_ = s;
    s->counters_.push_back(this);
  }
}

void PaintCoverageCounter::Refresh() {
  if (!surface_ || surface_->mask_.empty()) {
    for (auto& c : contributions) c.ratio = 0;
    return;
  }
  // Indices are cached and looked up again when either list changes length. The palette matters
  // because a colour that resolved to -1 becomes known once a brush adds it.
  if (indices_.size() != contributions.size() || resolvedColors_ != surface_->colors.size()) {
    indices_.resize(contributions.size());
    for (std::size_t i = 0; i < contributions.size(); ++i)
      indices_[i] = surface_->FindColor(contributions[i].color);
    resolvedColors_ = surface_->colors.size();
  }
  const double total = static_cast<double>(surface_->texelCount());
  for (std::size_t i = 0; i < contributions.size(); ++i)
    contributions[i].ratio =
        indices_[i] < 0
            ? 0.0f
            : static_cast<float>(static_cast<double>(surface_->CountOf(indices_[i])) / total);
}

// Reports only the first contribution of a counter and skips counters without one. Sorting by path
// makes the order independent of the order of attachment.
std::vector<std::pair<std::string, float>> PaintCoverageByPath(Scene& scene) {
  std::vector<std::pair<std::string, float>> out;
  for (PaintCoverageCounter* c : scene.System<PaintSystem>().counters) {
    if (c->contributions.empty()) continue;
    c->Refresh();
    out.emplace_back(c->gameObject().path(), c->contributions.front().ratio);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// ---- authored content that will not paint as intended ----

namespace {

// The layers the scene's paint surfaces are on, inactive objects included.
unsigned SurfaceLayers(const SceneCheckContext& ctx) {
  unsigned layers = 0;
  ctx.ForEachObject([&](GameObject& o) {
    for (auto& c : o.components())
      if (auto* s = dynamic_cast<PaintSurface*>(c.get()); s && s->layer >= 0 && s->layer <= 31)
        layers |= 1u << s->layer;
  });
  return layers;
}

void CheckSurface(const PaintSurface& s, const SceneCheckContext& ctx, Warnings& out) {
  if (s.layer < 0 || s.layer > 31)
    out.push_back(ctx.path() + ": PaintSurface.layer " + std::to_string(s.layer) +
                  " is not 0..31; no brush paints it");
  // Uses the uncapped need, so checking the content neither builds the mask nor changes the
  // surface.
  double need = PaintTexelsNeeded(s);
  if (!std::isfinite(s.density) || s.density <= 0)
    out.push_back(ctx.path() + ": PaintSurface.density " + std::to_string(s.density) +
                  " is not a positive number; nothing is painted on it");
  else if (need > static_cast<double>(PaintSurface::kMaxTexels))
    out.push_back(ctx.path() + ": PaintSurface.density " + std::to_string(s.density) + " needs " +
                  std::to_string(static_cast<long long>(need)) + " texels, more than the " +
                  std::to_string(PaintSurface::kMaxTexels) +
                  " a mask may hold; it is made coarser");
}

}  // namespace

FP_REGISTER_TYPE(PaintSurface) {
  t.Field("density", &PaintSurface::density);
  t.Field("baseColor", &PaintSurface::baseColor);
  t.Field("colors", &PaintSurface::colors);
  t.Field("layer", &PaintSurface::layer);
  t.Check(CheckSurface);
}

FP_REGISTER_TYPE(PaintBrush) {
  t.Field("radius", &PaintBrush::radius);
  t.Field("color", &PaintBrush::color);
  t.Field("layers", &PaintBrush::layers);
  t.Field("active", &PaintBrush::active);
  t.Field("reach", &PaintBrush::reach);
  t.Field("maxStep", &PaintBrush::maxStep);
  t.Check([](const PaintBrush& b, const SceneCheckContext& ctx, Warnings& out) {
    const unsigned surfaceLayers =
        ctx.Once([](const SceneCheckContext& c) { return SurfaceLayers(c); });
    // Compares bit sets: a brush with layers 4 and surfaces only on layer 0 gives 4 & 1 = 0 and is
    // reported.
    if ((static_cast<unsigned>(b.layers) & surfaceLayers) == 0)
      out.push_back(ctx.path() + ": PaintBrush.layers " + std::to_string(b.layers) +
                    " reaches no layer a PaintSurface is on; the brush paints nothing");
  });
}

FP_REGISTER_TYPE(PaintCoverageCounter) {
  // Only the colour is authored; ratio is an output that Refresh overwrites.
  t.Records("contributions", &PaintCoverageCounter::contributions,
            [](FieldBuilder<PaintCoverageCounter::Contribution>& r) {
              r.Field("color", &PaintCoverageCounter::Contribution::color);
            });
  t.Check([](const PaintCoverageCounter&, const SceneCheckContext& ctx, Warnings& out) {
    // A counter links only to a surface on its own object, so without one Refresh keeps setting
    // the ratios to 0.
    if (!ctx.object().GetComponent<PaintSurface>())
      out.push_back(ctx.path() +
                    ": PaintCoverageCounter has no PaintSurface on its object; its "
                    "contributions stay 0");
  });
}

}  // namespace fp
