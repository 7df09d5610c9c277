// Colliders, the kinematic body marker, the character mover and raycasts.
//
// Collider poses follow their objects: before every physics step each collider takes the world
// pose of its object. A collider belongs to a body when its object or an ancestor carries a
// Rigidbody, a CharacterMover or a NavMeshAgent; trigger signals need at least one body in the
// pair. Raycasts see colliders where the last physics step put them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace fp {

class Collider : public Component {
 public:
  Collider() = default;
  Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center) {}
  ~Collider() override;

  bool isTrigger = false;
  Vec3 center{};

  ColliderId id() const { return id_; }
  virtual ShapeDesc Shape() const = 0;
  // The object that carries the body this collider belongs to, or null for static scenery.
  GameObject* BodyObject() const;

 protected:
  void OnAttach() override;

 private:
  friend class PhysicsSystem;
  ColliderId id_ = 0;
  ShapeDesc lastShape_{};
  bool lastTrigger_ = false;
  int lastLayer_ = -1;
  std::uint32_t lastBody_ = 0xffffffffu;
  // What the last sync sent, so that an unchanged collider costs no look-up in the world: whether
  // it was live, the scene structure its body was found in, the world pose's version.
  bool liveSent_ = false, liveKnown_ = false;
  std::uint64_t bodyStructure_ = 0;
  std::uint64_t worldSent_ = 0;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};
  ShapeDesc Shape() const override;
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  ShapeDesc Shape() const override;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  ShapeDesc Shape() const override;
};

// Marks a kinematic body: it moves only when game code or a tween moves it.
class Rigidbody : public Component {
 public:
  bool isKinematic = true;
  bool MakesBody() const override { return true; }
};

// A capsule moved by displacements with collide-and-slide against the non-trigger colliders that
// are outside its own hierarchy. It is itself a (non-trigger) collider of its object.
class CharacterMover : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  ShapeDesc Shape() const override;
  bool MakesBody() const override { return true; }
  // Moves by `delta` in world units, sliding along what blocks it.
  void Move(Vec3 delta);
};

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  GameObject* gameObject() const { return collider ? &collider->gameObject() : nullptr; }
};

constexpr std::uint32_t kAllLayers = 0xffffffffu;

namespace Physics {
// Nearest hit along the ray within `maxDistance` among the colliders of `scene` whose layer is in
// `layerMask`. A behaviour passes its own scene: `Physics::Raycast(scene(), ...)`.
bool Raycast(Scene& scene, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e6f,
             std::uint32_t layerMask = kAllLayers);
}  // namespace Physics

// The scene's bridge to the collision world: keeps collider poses in step and dispatches the
// trigger signals of each physics step to behaviours.
class PhysicsSystem : public SceneSystem {
 public:
  explicit PhysicsSystem(Scene& scene) : scene_(scene) {}
  void Add(Collider& c);
  void Remove(Collider& c);
  void Sync();
  void Step();
  Collider* Find(ColliderId id) const { return id < byId_.size() ? byId_[id] : nullptr; }

 private:
  void Dispatch(Collider& self, Collider& other, TriggerEventKind kind);
  // Closes the gaps Remove left in colliders_, keeping the order.
  void Compact();
  Scene& scene_;
  // In the order they were added; a removed collider leaves a null until the next Sync, so that
  // removing every collider of a large scene costs time in proportion to their number.
  std::vector<Collider*> colliders_;
  std::vector<std::size_t> slotById_;  // where each id stands in colliders_
  std::size_t gaps_ = 0;
  std::vector<Collider*> byId_;  // ids are small increasing numbers, never reused
  std::vector<TriggerEvent> events_;
};

}  // namespace fp
