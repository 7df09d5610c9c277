#include "platform/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace fp {
namespace {

// Bullet's default margin on boxes (4 cm) rounds their edges by that much; keep it small so
// that the corner of a counter or a shelf is where the artist put it.
constexpr btScalar kBoxMargin = 0.005f;
// Smallest extent a scaled shape may shrink to, so that a zero scale never breaks Bullet.
constexpr float kMinExtent = 1e-4f;
// Rays and sweeps longer than this are cut short: no place in the resort is that far away.
constexpr float kMaxQueryDistance = 1e5f;
constexpr int kMoverIterations = 4;

btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
Vec3 Abs(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float Component(Vec3 v, int axis) {
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

int ClampLayer(int layer) {
  return std::clamp(layer, 0, 31);
}
int LayerGroup(int layer) {
  return static_cast<int>(std::uint32_t{1} << static_cast<unsigned>(ClampLayer(layer)));
}

// The shape after the object's scale, in the collider's own frame (centre at its origin).
struct ScaledShape {
  ShapeKind kind = ShapeKind::Box;
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
  float radius = 0.5f;                 // sphere, capsule
  float halfSegment = 0.5f;            // capsule: half the distance between the cap centres
  int axis = 1;                        // capsule
  bool operator==(const ScaledShape&) const = default;
};

ScaledShape ScaleShape(const ShapeDesc& desc, Vec3 scale) {
  Vec3 s = Abs(scale);
  ScaledShape out;
  out.kind = desc.kind;
  switch (desc.kind) {
    case ShapeKind::Box: {
      Vec3 size = Abs(Scale(desc.size, s));
      out.halfExtents = {std::max(size.x * 0.5f, kMinExtent), std::max(size.y * 0.5f, kMinExtent),
                         std::max(size.z * 0.5f, kMinExtent)};
      break;
    }
    case ShapeKind::Sphere:
      out.radius = std::max(std::fabs(desc.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
      break;
    case ShapeKind::Capsule: {
      out.axis = std::clamp(desc.direction, 0, 2);
      float across = std::max(Component(s, (out.axis + 1) % 3), Component(s, (out.axis + 2) % 3));
      out.radius = std::max(std::fabs(desc.radius) * across, kMinExtent);
      float height = std::fabs(desc.height) * Component(s, out.axis);
      out.halfSegment = std::max(height * 0.5f - out.radius, 0.0f);
      break;
    }
  }
  return out;
}

std::unique_ptr<btConvexShape> MakeBtShape(const ScaledShape& s) {
  switch (s.kind) {
    case ShapeKind::Box: {
      auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
      box->setMargin(std::min(box->getMargin(), kBoxMargin));
      return box;
    }
    case ShapeKind::Sphere:
      return std::make_unique<btSphereShape>(s.radius);
    case ShapeKind::Capsule: {
      float seg = s.halfSegment * 2.0f;
      if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, seg);
      if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, seg);
      return std::make_unique<btCapsuleShape>(s.radius, seg);
    }
  }
  return nullptr;
}

// True when `local` (in the shape's frame) lies strictly inside the shape.
bool Contains(const ScaledShape& s, Vec3 local) {
  switch (s.kind) {
    case ShapeKind::Box:
      return std::fabs(local.x) < s.halfExtents.x && std::fabs(local.y) < s.halfExtents.y &&
             std::fabs(local.z) < s.halfExtents.z;
    case ShapeKind::Sphere:
      return local.SqrLength() < s.radius * s.radius;
    case ShapeKind::Capsule: {
      float along = std::clamp(Component(local, s.axis), -s.halfSegment, s.halfSegment);
      Vec3 onAxis{s.axis == 0 ? along : 0.0f, s.axis == 1 ? along : 0.0f,
                  s.axis == 2 ? along : 0.0f};
      return (local - onAxis).SqrLength() < s.radius * s.radius;
    }
  }
  return false;
}

struct Collider {
  ColliderId id = 0;
  ColliderDesc desc;
  Vec3 pos{};
  Quat rot{};
  Vec3 scale{1, 1, 1};
  ScaledShape scaled;
  Vec3 shapeOrigin{};  // world position of the shape's centre
  std::unique_ptr<btConvexShape> shape;
  btCollisionObject object;
  bool inWorld = false;
  // Bumped whenever the pose, the shape or the flags change: an unchanged pair keeps its answer.
  std::uint32_t version = 0;

  bool InsideShape(Vec3 p) const {
    return Contains(scaled, rot.Conjugate().Rotate(p - shapeOrigin));
  }
};

Collider* ColliderOf(const btCollisionObject* object) {
  return static_cast<Collider*>(object->getUserPointer());
}
Collider* ColliderOf(const btBroadphaseProxy* proxy) {
  return ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// The pairs that may ever produce trigger events; everything else never reaches the pair cache.
bool CanSignal(const Collider& a, const Collider& b) {
  if (!a.desc.isTrigger && !b.desc.isTrigger) return false;
  if (a.desc.bodyId == 0 && b.desc.bodyId == 0) return false;  // scenery never signals scenery
  return a.desc.bodyId != b.desc.bodyId;
}

struct TriggerPairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    return CanSignal(*ColliderOf(p0), *ColliderOf(p1));
  }
};

// Records whether the two shapes penetrate by more than the tolerance.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  bool overlap = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() < -kOverlapTolerance) overlap = true;
    return 0;
  }
};

struct PairKey {
  ColliderId a, b;
  auto operator<=>(const PairKey&) const = default;
};

// Ray callbacks test the layer two ways: the ray's group is every bit and its mask is the
// caller's layer mask, while every collider's group is its layer bit and its mask every bit.
// A shape that holds the ray's origin is skipped before Bullet tests it.
struct RayFilter {
  static void Setup(btCollisionWorld::RayResultCallback& cb, std::uint32_t layerMask) {
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = static_cast<int>(layerMask);
  }
  static bool Accept(const btCollisionWorld::RayResultCallback& cb, btBroadphaseProxy* proxy,
                     Vec3 origin) {
    if (!cb.btCollisionWorld::RayResultCallback::needsCollision(proxy)) return false;
    return !ColliderOf(proxy)->InsideShape(origin);
  }
};

RayHit MakeHit(Vec3 origin, Vec3 dir, float length, const btCollisionWorld::LocalRayResult& r,
               bool normalInWorldSpace) {
  btVector3 n = normalInWorldSpace
                    ? r.m_hitNormalLocal
                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  if (n.length2() > 0) n.normalize();
  const Collider* c = ColliderOf(r.m_collisionObject);
  float distance = r.m_hitFraction * length;
  return RayHit{origin + dir * distance, FromBt(n), distance, c->id, c->desc.user};
}

// Distance along the ray at which it enters the box [lo, hi], or a negative value when it
// misses it within `length`.
float RayEntersBox(Vec3 origin, Vec3 invDir, float length, const btVector3& lo,
                   const btVector3& hi) {
  float tMin = 0, tMax = length;
  for (int axis = 0; axis < 3; ++axis) {
    float o = Component(origin, axis), inv = Component(invDir, axis);
    float t0 = (lo[axis] - o) * inv, t1 = (hi[axis] - o) * inv;
    if (t0 > t1) std::swap(t0, t1);
    tMin = std::max(tMin, t0);
    tMax = std::min(tMax, t1);
    if (tMin > tMax) return -1;
  }
  return tMin;
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
  Vec3 origin, dir, invDir;
  float length;
  std::optional<RayHit> hit;
  ClosestRay(Vec3 o, Vec3 d, float len, std::uint32_t mask) : origin(o), dir(d), length(len) {
    RayFilter::Setup(*this, mask);
    // Infinite components are fine: the slab test then only checks that axis' range.
    invDir = {1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
  }
  // The broadphase reports bounds along the whole ray in no particular order; bounds that
  // begin beyond the nearest hit so far cannot hold a nearer one, so skip the exact test.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (m_closestHitFraction < 1) {
      float enter = RayEntersBox(origin, invDir, length, proxy->m_aabbMin, proxy->m_aabbMax);
      if (enter < 0 || enter > m_closestHitFraction * length) return false;
    }
    return RayFilter::Accept(*this, proxy, origin);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = MakeHit(origin, dir, length, r, normalInWorld);
    return m_closestHitFraction;
  }
};

// A collider whose bounds the ray passes through, found by the broadphase: where the ray enters
// its bounds, and the order in which the broadphase came to it.
struct RayCandidate {
  float enter;
  int visit;
  btCollisionObject* object;
};

// The broadphase's walk of the ray, set up exactly as btCollisionWorld::rayTest sets up its own,
// collecting the colliders the layer mask and the inside test let through.
struct RayCandidates : btBroadphaseRayCallback {
  Vec3 origin, invDir;
  float length;
  btCollisionWorld::RayResultCallback& filter;
  std::vector<RayCandidate>& out;
  RayCandidates(const btVector3& from, const btVector3& to, Vec3 o, Vec3 d, float len,
                btCollisionWorld::RayResultCallback& f, std::vector<RayCandidate>& list)
      : origin(o), length(len), filter(f), out(list) {
    btVector3 rayDir = to - from;
    rayDir.normalize();
    m_rayDirectionInverse[0] =
        rayDir[0] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDir[0];
    m_rayDirectionInverse[1] =
        rayDir[1] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDir[1];
    m_rayDirectionInverse[2] =
        rayDir[2] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDir[2];
    m_signs[0] = m_rayDirectionInverse[0] < 0.0;
    m_signs[1] = m_rayDirectionInverse[1] < 0.0;
    m_signs[2] = m_rayDirectionInverse[2] < 0.0;
    m_lambda_max = rayDir.dot(to - from);
    invDir = {1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
  }
  bool process(const btBroadphaseProxy* proxy) override {
    auto* p = const_cast<btBroadphaseProxy*>(proxy);
    if (!RayFilter::Accept(filter, p, origin)) return true;
    out.push_back({RayEntersBox(origin, invDir, length, p->m_aabbMin, p->m_aabbMax),
                   static_cast<int>(out.size()),
                   static_cast<btCollisionObject*>(p->m_clientObject)});
    return true;
  }
};

// The exact test of one collider, on its own: its nearest hit along the whole ray.
struct OneRay : btCollisionWorld::RayResultCallback {
  std::optional<btCollisionWorld::LocalRayResult> result;
  btVector3 normal;
  bool normalInWorld = false;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = r.m_hitNormalLocal;
    normalInWorld = inWorld;
    result = r;
    result->m_hitNormalLocal = normal;
    result->m_localShapeInfo = nullptr;
    return m_closestHitFraction;
  }
};

struct AllRays : btCollisionWorld::RayResultCallback {
  Vec3 origin, dir;
  float length;
  std::vector<RayHit>* out;
  AllRays(Vec3 o, Vec3 d, float len, std::uint32_t mask, std::vector<RayHit>* o2)
      : origin(o), dir(d), length(len), out(o2) {
    RayFilter::Setup(*this, mask);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return RayFilter::Accept(*this, proxy, origin);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    m_collisionObject = r.m_collisionObject;
    out->push_back(MakeHit(origin, dir, length, r, normalInWorld));
    return m_closestHitFraction;  // keep going: every hit along the ray is wanted
  }
};

// Nearest blocking hit of the mover's sweep. Hits whose normal does not face the motion are
// ignored, so that a capsule resting against a wall can always move away from it.
struct MoverSweep : btCollisionWorld::ConvexResultCallback {
  const std::function<bool(ColliderId)>* blocks;
  btVector3 dir;
  btVector3 normal{0, 0, 0};
  MoverSweep(const std::function<bool(ColliderId)>* b, const btVector3& d) : blocks(b), dir(d) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Collider* c = ColliderOf(proxy);
    if (c->desc.isTrigger) return false;
    return !*blocks || (*blocks)(c->id);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      normal = n;
    }
    return m_closestHitFraction;
  }
};

// Bullet's pools for contact manifolds and collision algorithms. Its default (4,096 each, some
// 4 MB made and touched at start) is for worlds of many resting bodies; here only the pair under
// an overlap test holds one for a moment. Past the pool Bullet takes from the heap, so a bigger
// need still works.
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  TriggerPairFilter filter;
  btCollisionWorld world{&dispatcher, &broadphase, &config};

  std::unordered_map<ColliderId, std::unique_ptr<Collider>> colliders;
  ColliderId nextId = 1;
  std::vector<RayCandidate> rayCandidates;  // kept between rays, so a ray allocates nothing
  // Overlapping trigger pairs of the last step and of this one, sorted by (a, b).
  std::vector<PairKey> previous, current;
  // The exact test's answer for every candidate pair of the last step, sorted by key, with the
  // versions of both colliders it was computed for. Resting pairs (a seated customer in its
  // zone, the player standing at a counter) are not tested again until one of them moves.
  struct CachedPair {
    PairKey key;
    std::uint32_t va, vb;
    bool overlap;
  };
  std::vector<CachedPair> cache, nextCache;

  Impl() {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setForceUpdateAllAabbs(false);  // every move updates its own bounds at once
  }

  ~Impl() {
    for (auto& [id, c] : colliders) Detach(*c);
    colliders.clear();
  }

  Collider* Find(ColliderId id) {
    auto it = colliders.find(id);
    return it == colliders.end() ? nullptr : it->second.get();
  }

  void Attach(Collider& c) {
    if (c.inWorld) return;
    ++c.version;
    world.addCollisionObject(&c.object, LayerGroup(c.desc.layer), -1);
    c.inWorld = true;
  }
  void Detach(Collider& c) {
    if (!c.inWorld) return;
    world.removeCollisionObject(&c.object);
    c.inWorld = false;
  }
  // Re-inserting lets the broadphase filter judge the collider's pairs again.
  void Reinsert(Collider& c) {
    if (!c.inWorld) return;
    Detach(c);
    Attach(c);
  }

  // Rebuilds the Bullet shape when the scaled dimensions changed, then places the object.
  void Refresh(Collider& c, bool forceShape) {
    ScaledShape scaled = ScaleShape(c.desc.shape, c.scale);
    if (forceShape || !c.shape || !(scaled == c.scaled)) {
      c.scaled = scaled;
      std::unique_ptr<btConvexShape> shape = MakeBtShape(scaled);
      c.object.setCollisionShape(shape.get());
      c.shape = std::move(shape);
    }
    c.shapeOrigin = c.pos + c.rot.Rotate(Scale(c.desc.shape.center, c.scale));
    c.object.setWorldTransform(btTransform(ToBt(c.rot), ToBt(c.shapeOrigin)));
    if (c.inWorld) world.updateSingleAabb(&c.object);
    ++c.version;
  }

  // Forgets the collider's pairs so that they end without an Exit.
  void ForgetPairs(ColliderId id) {
    std::erase_if(previous, [id](const PairKey& p) { return p.a == id || p.b == id; });
  }

  bool Overlaps(Collider& a, Collider& b) {
    const btBroadphaseProxy* pa = a.object.getBroadphaseHandle();
    const btBroadphaseProxy* pb = b.object.getBroadphaseHandle();
    if (!TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax)) {
      return false;
    }
    OverlapCallback cb;
    world.contactPairTest(&a.object, &b.object, cb);
    return cb.overlap;
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

ColliderId PhysicsWorld::Add(const ColliderDesc& desc) {
  auto c = std::make_unique<Collider>();
  c->id = impl_->nextId++;
  c->desc = desc;
  c->desc.layer = ClampLayer(desc.layer);
  c->object.setUserPointer(c.get());
  impl_->Refresh(*c, true);
  if (desc.enabled) impl_->Attach(*c);
  ColliderId id = c->id;
  impl_->colliders.emplace(id, std::move(c));
  return id;
}

void PhysicsWorld::Remove(ColliderId id) {
  auto it = impl_->colliders.find(id);
  if (it == impl_->colliders.end()) return;
  impl_->Detach(*it->second);
  impl_->ForgetPairs(id);
  impl_->colliders.erase(it);
}

void PhysicsWorld::SetTransform(ColliderId id, Vec3 pos, Quat rot, Vec3 scale) {
  Collider* c = impl_->Find(id);
  if (!c) return;
  Quat r = rot.Normalized();
  // The scene sends every pose before every step; only real moves cost anything.
  if (c->shape && c->pos == pos && c->rot == r && c->scale == scale) return;
  c->pos = pos;
  c->rot = r;
  c->scale = scale;
  impl_->Refresh(*c, false);
}

void PhysicsWorld::SetEnabled(ColliderId id, bool enabled) {
  Collider* c = impl_->Find(id);
  if (!c || c->desc.enabled == enabled) return;
  c->desc.enabled = enabled;
  if (enabled) {
    impl_->Attach(*c);
  } else {
    impl_->Detach(*c);
    impl_->ForgetPairs(id);
  }
}

void PhysicsWorld::SetTrigger(ColliderId id, bool isTrigger) {
  Collider* c = impl_->Find(id);
  if (!c || c->desc.isTrigger == isTrigger) return;
  c->desc.isTrigger = isTrigger;
  impl_->Reinsert(*c);
}

void PhysicsWorld::SetLayer(ColliderId id, int layer) {
  Collider* c = impl_->Find(id);
  if (!c) return;
  c->desc.layer = ClampLayer(layer);
  if (c->inWorld) c->object.getBroadphaseHandle()->m_collisionFilterGroup = LayerGroup(layer);
}

void PhysicsWorld::SetBody(ColliderId id, std::uint32_t bodyId) {
  Collider* c = impl_->Find(id);
  if (!c || c->desc.bodyId == bodyId) return;
  c->desc.bodyId = bodyId;
  impl_->Reinsert(*c);
}

void PhysicsWorld::SetShape(ColliderId id, const ShapeDesc& shape) {
  Collider* c = impl_->Find(id);
  if (!c) return;
  c->desc.shape = shape;
  impl_->Refresh(*c, true);
  impl_->Reinsert(*c);
}

void PhysicsWorld::Step(std::vector<TriggerEvent>& out) {
  Impl& m = *impl_;
  m.broadphase.calculateOverlappingPairs(&m.dispatcher);

  m.current.clear();
  m.nextCache.clear();
  btBroadphasePairArray& pairs = m.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    Collider* a = ColliderOf(pairs[i].m_pProxy0);
    Collider* b = ColliderOf(pairs[i].m_pProxy1);
    if (!CanSignal(*a, *b)) continue;
    if (b->id < a->id) std::swap(a, b);
    PairKey key{a->id, b->id};
    auto hit =
        std::lower_bound(m.cache.begin(), m.cache.end(), key,
                         [](const Impl::CachedPair& c, const PairKey& k) { return c.key < k; });
    bool overlap;
    if (hit != m.cache.end() && hit->key == key && hit->va == a->version && hit->vb == b->version) {
      overlap = hit->overlap;
    } else {
      overlap = m.Overlaps(*a, *b);
    }
    m.nextCache.push_back({key, a->version, b->version, overlap});
    if (overlap) m.current.push_back(key);
  }
  std::sort(m.nextCache.begin(), m.nextCache.end(),
            [](const Impl::CachedPair& x, const Impl::CachedPair& y) { return x.key < y.key; });
  std::swap(m.cache, m.nextCache);
  std::sort(m.current.begin(), m.current.end());
  m.current.erase(std::unique(m.current.begin(), m.current.end()), m.current.end());

  // Both lists are sorted, so each group comes out ordered by (a, b).
  auto emitMissing = [&out](const std::vector<PairKey>& from, const std::vector<PairKey>& in,
                            TriggerEventKind kind) {
    auto j = in.begin();
    for (const PairKey& p : from) {
      while (j != in.end() && *j < p) ++j;
      if (j == in.end() || p < *j) out.push_back({kind, p.a, p.b});
    }
  };
  emitMissing(m.previous, m.current, TriggerEventKind::Exit);
  emitMissing(m.current, m.previous, TriggerEventKind::Enter);
  for (const PairKey& p : m.current) out.push_back({TriggerEventKind::Stay, p.a, p.b});
  std::swap(m.previous, m.current);
}

std::optional<RayHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 dir, float maxDistance,
                                            std::uint32_t layerMask) const {
  Vec3 d = dir.Normalized();
  if (d.SqrLength() == 0 || !(maxDistance > 0) || layerMask == 0) return std::nullopt;
  float length = std::min(maxDistance, kMaxQueryDistance);
  // The colliders whose bounds the ray meets, nearest bounds first: once a hit is nearer than
  // the next bounds, nothing further can be nearer, so most rays test one or two shapes exactly.
  // The answer is the one walking the broadphase in its own order gives: the nearest hit, and of
  // hits equally near the one the broadphase comes to first.
  const btVector3 from = ToBt(origin), to = ToBt(origin + d * length);
  ClosestRay filter(origin, d, length, layerMask);
  std::vector<RayCandidate>& list = impl_->rayCandidates;
  list.clear();
  RayCandidates walk(from, to, origin, d, length, filter, list);
  impl_->broadphase.rayTest(from, to, walk);
  std::sort(list.begin(), list.end(), [](const RayCandidate& a, const RayCandidate& b) {
    return a.enter != b.enter ? a.enter < b.enter : a.visit < b.visit;
  });
  btTransform fromT, toT;
  fromT.setIdentity();
  fromT.setOrigin(from);
  toT.setIdentity();
  toT.setOrigin(to);
  std::optional<RayHit> best;
  float bestFraction = 1;
  int bestVisit = 0;
  for (const RayCandidate& c : list) {
    if (best && c.enter > bestFraction * length) break;
    OneRay one;
    RayFilter::Setup(one, layerMask);
    btCollisionWorld::rayTestSingle(fromT, toT, c.object, c.object->getCollisionShape(),
                                    c.object->getWorldTransform(), one);
    if (!one.result) continue;
    const float f = one.result->m_hitFraction;
    if (best && (f > bestFraction || (f == bestFraction && c.visit > bestVisit))) continue;
    bestFraction = f;
    bestVisit = c.visit;
    best = MakeHit(origin, d, length, *one.result, one.normalInWorld);
  }
  return best;
}

void PhysicsWorld::RaycastAll(Vec3 origin, Vec3 dir, float maxDistance, std::uint32_t layerMask,
                              std::vector<RayHit>& out) const {
  out.clear();
  Vec3 d = dir.Normalized();
  if (d.SqrLength() == 0 || !(maxDistance > 0) || layerMask == 0) return;
  float length = std::min(maxDistance, kMaxQueryDistance);
  AllRays cb(origin, d, length, layerMask, &out);
  impl_->world.rayTest(ToBt(origin), ToBt(origin + d * length), cb);
  std::sort(out.begin(), out.end(), [](const RayHit& a, const RayHit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.collider < b.collider;
  });
}

Vec3 PhysicsWorld::MoveCapsule(Vec3 pos, float radius, float height, Vec3 delta,
                               const std::function<bool(ColliderId)>& blocks) const {
  radius = std::max(std::fabs(radius), kMinExtent);
  float segment = std::max(std::fabs(height) - 2.0f * radius, 0.0f);
  btCapsuleShape capsule(radius, segment);
  const btQuaternion upright = btQuaternion::getIdentity();

  Vec3 at = pos;
  Vec3 remaining = delta;
  for (int iter = 0; iter < kMoverIterations; ++iter) {
    float len = remaining.Length();
    if (len < 1e-6f) break;
    if (len > kMaxQueryDistance) {
      remaining = remaining * (kMaxQueryDistance / len);
      len = kMaxQueryDistance;
    }
    Vec3 dir = remaining / len;
    MoverSweep cb(&blocks, ToBt(dir));
    impl_->world.convexSweepTest(&capsule, btTransform(upright, ToBt(at)),
                                 btTransform(upright, ToBt(at + remaining)), cb);
    if (!cb.hasHit()) {
      at += remaining;
      break;
    }
    // Go up to the contact, then step back off the surface by the skin width.
    Vec3 n = FromBt(cb.normal);
    float travel = cb.m_closestHitFraction * len;
    at += dir * travel + n * kMoverSkinWidth;
    // Whatever is left of the move slides along the surface.
    Vec3 rest = dir * (len - travel);
    remaining = rest - n * Dot(rest, n);
  }
  return at;
}

std::size_t PhysicsWorld::Count() const {
  return impl_->colliders.size();
}

}  // namespace fp
