/*
 * Keeps the collision world matched to the scene's colliders and carries its results back to game
 * code. A collider joins PhysicsSystem when it attaches and leaves when destroyed; in between,
 * Sync compares each live one with what was last sent and passes on only the differences. Step
 * syncs first, then runs the world and dispatches the trigger events it reports, while
 * CharacterMover::Move syncs before sweeping its capsule. Ids from the world lead back to
 * colliders through a table indexed by id, where id 0 means not registered.
 */
#include "platform/Physics.h"

#include <algorithm>
#include <cmath>

#include "platform/Registry.h"

namespace fp {

Collider::~Collider() {
  // A collider that never attached has id 0 and must not ask for a scene here.
  if (id_) gameObject().scene().System<PhysicsSystem>().Remove(*this);
}

void Collider::OnAttach() {
  scene().System<PhysicsSystem>().Add(*this);
}

GameObject* Collider::BodyObject() const {
  // Walks up from the collider's own object, so the nearest body wins; a CharacterMover finds
  // itself.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (c->MakesBody()) return &t->gameObject();
  return nullptr;
}

ShapeDesc BoxCollider::Shape() const {
  ShapeDesc s;
  s.kind = ShapeKind::Box;
  s.center = center;
  s.size = size;
  return s;
}

ShapeDesc SphereCollider::Shape() const {
  ShapeDesc s;
  s.kind = ShapeKind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

ShapeDesc CapsuleCollider::Shape() const {
  ShapeDesc s;
  s.kind = ShapeKind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.direction = direction;
  return s;
}

ShapeDesc CharacterMover::Shape() const {
  ShapeDesc s;
  s.kind = ShapeKind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  // Fixed rather than a field, because Move scales the height by the object's y scale.
  s.direction = 1;
  return s;
}

void CharacterMover::Move(Vec3 delta) {
  // Written as a negated test so that NaN is rejected along with zero; the second test stops
  // infinite lengths.
  if (!(delta.SqrLength() > 0) || !std::isfinite(delta.SqrLength())) return;
  Transform& t = transform();
  Vec3 scale = t.lossyScale();
  // Radius 0.5 and height 2 under scale (2, 3, -4) give a world radius of 0.5 * 4 = 2 and a height
  // of 2 * 3 = 6.
  float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
  float h = height * std::fabs(scale.y);
  Vec3 start = t.TransformPoint(center);
  auto& system = scene().System<PhysicsSystem>();
  // Others may have moved since the last step: sweep against where things are now.
  system.Sync();
  const Transform* self = &t;
  Vec3 end = scene().physics().MoveCapsule(start, r, h, delta, [&system, self](ColliderId id) {
    Collider* c = system.Find(id);
    return c && !c->isTrigger && !c->transform().IsChildOf(self);
  });
  // The sweep moves the capsule's centre, so only its displacement is applied, which keeps the
  // offset given by `center`.
  t.SetPosition(t.position() + (end - start));
}

namespace Physics {
bool Raycast(Scene& scene, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
             std::uint32_t layerMask) {
  // No Sync runs here, so the ray meets the poses sent by the last one. A miss leaves `hit`
  // untouched.
  auto r = scene.physics().Raycast(origin, direction, maxDistance, layerMask);
  if (!r) return false;
  hit.point = r->point;
  hit.normal = r->normal;
  hit.distance = r->distance;
  hit.collider = scene.System<PhysicsSystem>().Find(r->collider);
  return hit.collider != nullptr;
}
}  // namespace Physics

void PhysicsSystem::Add(Collider& c) {
  if (c.id_) return;
  ColliderDesc d;
  d.shape = c.Shape();
  d.isTrigger = c.isTrigger;
  d.enabled = false;  // the next sync decides
  d.layer = c.gameObject().layer();
  d.user = &c;
  c.id_ = scene_.physics().Add(d);
  // Remember what the world was just given, so the first Sync does not send it again.
  c.lastShape_ = d.shape;
  c.lastTrigger_ = d.isTrigger;
  c.lastLayer_ = d.layer;
  // 0 is also what Sync uses for no body, so static scenery never needs a SetBody call.
  c.lastBody_ = 0;
  if (byId_.size() <= c.id_) {
    byId_.resize(c.id_ + 1, nullptr);
    slotById_.resize(c.id_ + 1, 0);
  }
  byId_[c.id_] = &c;
  slotById_[c.id_] = colliders_.size();
  colliders_.push_back(&c);
}

void PhysicsSystem::Remove(Collider& c) {
  if (!c.id_) return;
  scene_.physics().Remove(c.id_);
  if (c.id_ < byId_.size()) {
    byId_[c.id_] = nullptr;
    const std::size_t slot = slotById_[c.id_];
    // Leaving a null keeps the other slots valid and makes removal constant time here; Compact
    // closes the gap later.
    if (slot < colliders_.size() && colliders_[slot] == &c) {
      colliders_[slot] = nullptr;
      ++gaps_;
    }
  }
  c.id_ = 0;
}

void PhysicsSystem::Compact() {
  if (gaps_ == 0) return;
  std::size_t kept = 0;
  for (Collider* c : colliders_) {
    if (!c) continue;
    // With [A, null, C], C moves from slot 2 to slot 1; its entry must follow or a later Remove
    // would miss it.
    slotById_[c->id_] = kept;
    colliders_[kept++] = c;
  }
  colliders_.resize(kept);
  gaps_ = 0;
}

static bool SameShape(const ShapeDesc& a, const ShapeDesc& b) {
  return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
         a.height == b.height && a.direction == b.direction;
}

void PhysicsSystem::Sync() {
  // Must come first: the loop below dereferences every entry.
  Compact();
  PhysicsWorld& w = scene_.physics();
  for (Collider* c : colliders_) {
    GameObject& o = c->gameObject();
    bool live = c->enabled() && o.activeInHierarchy() && !o.destroyed();
    // Only this sync tells the world about its colliders, so what it sent last is what the world
    // holds: an unchanged collider is skipped without a look-up.
    bool changed = false;
    if (!c->liveKnown_ || live != c->liveSent_) {
      w.SetEnabled(c->id_, live);
      c->liveSent_ = live;
      c->liveKnown_ = true;
      changed = true;
    }
    // Edits made while not live are not lost: the last sent values stay as they were, so the
    // differences show up once it is live again.
    if (!live) continue;
    ShapeDesc s = c->Shape();
    if (!SameShape(s, c->lastShape_)) {
      w.SetShape(c->id_, s);
      c->lastShape_ = s;
      changed = true;
    }
    if (c->isTrigger != c->lastTrigger_) {
      w.SetTrigger(c->id_, c->isTrigger);
      c->lastTrigger_ = c->isTrigger;
      changed = true;
    }
    if (o.layer() != c->lastLayer_) {
      w.SetLayer(c->id_, o.layer());
      c->lastLayer_ = o.layer();
      changed = true;
    }
    // Finding the body walks the ancestors and their components, so it is repeated only after the
    // scene's structure version changes.
    if (c->bodyStructure_ != scene_.structureVersion()) {
      c->bodyStructure_ = scene_.structureVersion();
      GameObject* body = c->BodyObject();
      std::uint32_t bodyId = body ? body->serial() : 0;
      if (bodyId != c->lastBody_) {
        w.SetBody(c->id_, bodyId);
        c->lastBody_ = bodyId;
        changed = true;
      }
    }
    const Transform& t = o.transform();
    // Any change sent above resends the pose too, even when its version is the same, which covers
    // the first live sync.
    if (changed || t.worldVersion() != c->worldSent_) {
      w.SetTransform(c->id_, t.position(), t.rotation(), t.lossyScale());
      c->worldSent_ = t.worldVersion();
    }
  }
}

void PhysicsSystem::Dispatch(Collider& self, Collider& other, TriggerEventKind kind) {
  GameObject& o = self.gameObject();
  // Index loop: a hook may add components.
  for (std::size_t i = 0; i < o.components().size(); ++i) {
    // Checked before each component, since the previous hook may have deactivated or destroyed the
    // object.
    if (!o.activeInHierarchy() || o.destroyed()) return;
    Component* c = o.components()[i].get();
    if (!c->IsBehaviour()) continue;
    auto& b = static_cast<Behaviour&>(*c);
    unsigned hooks = b.type().hooks;
    switch (kind) {
      case TriggerEventKind::Enter:
        if (hooks & kHookTriggerEnter) b.OnTriggerEnter(other);
        break;
      case TriggerEventKind::Stay:
        if (hooks & kHookTriggerStay) b.OnTriggerStay(other);
        break;
      case TriggerEventKind::Exit:
        if (hooks & kHookTriggerExit) b.OnTriggerExit(other);
        break;
    }
  }
}

void PhysicsSystem::Step() {
  Sync();
  events_.clear();
  scene_.physics().Step(events_);
  for (const TriggerEvent& e : events_) {
    // Look both up again for each signal: an earlier hook may have destroyed either.
    Collider* a = Find(e.a);
    Collider* b = Find(e.b);
    if (!a || !b) continue;
    // Taken before any hook runs, so the test after the first dispatch need not touch a collider
    // that may be gone.
    auto ta = a->token(), tb = b->token();
    Dispatch(*a, *b, e.kind);
    // The second side is told only if both colliders survived the first side's hooks.
    if (!ta->object || !tb->object || !Find(e.a) || !Find(e.b)) continue;
    Dispatch(*b, *a, e.kind);
  }
}

// Registers no fields itself; the concrete types below list the inherited ones they expose.
FP_REGISTER_TYPE(Collider) {}

FP_REGISTER_TYPE(BoxCollider) {
  t.Field("isTrigger", &BoxCollider::isTrigger);
  t.Field("center", &BoxCollider::center);
  t.Field("size", &BoxCollider::size);
}

FP_REGISTER_TYPE(SphereCollider) {
  t.Field("isTrigger", &SphereCollider::isTrigger);
  t.Field("center", &SphereCollider::center);
  t.Field("radius", &SphereCollider::radius);
}

FP_REGISTER_TYPE(CapsuleCollider) {
  t.Field("isTrigger", &CapsuleCollider::isTrigger);
  t.Field("center", &CapsuleCollider::center);
  t.Field("radius", &CapsuleCollider::radius);
  t.Field("height", &CapsuleCollider::height);
  t.Field("direction", &CapsuleCollider::direction);
}

FP_REGISTER_TYPE(Rigidbody) {
  t.Field("isKinematic", &Rigidbody::isKinematic);
}

FP_REGISTER_TYPE(CharacterMover) {
  t.Field("center", &CharacterMover::center);
  t.Field("radius", &CharacterMover::radius);
  t.Field("height", &CharacterMover::height);
}

}  // namespace fp
