// Collision world of the engine: trigger volumes, raycasts and the capsule mover.
//
// The world knows nothing about scene objects. The scene layer adds one collider per collider
// component, keeps the returned id, pushes the object's world pose with SetTransform whenever it
// changes and calls Step once per physics tick to learn which trigger pairs entered, stayed or
// exited. There is no dynamics here: bodies are moved by game code (kinematic rigidbodies, the
// player's mover, navigation agents), never by forces.
//
// Overlap rule: two shapes overlap when they penetrate by more than kOverlapTolerance (1 mm).
// Shapes that merely touch, or penetrate by less, do not overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Math.h"

namespace fp {

// Penetration depth (metres) below which two touching shapes still count as apart.
inline constexpr float kOverlapTolerance = 1e-3f;
// Gap the capsule mover keeps between itself and whatever stopped it (metres).
inline constexpr float kMoverSkinWidth = 0.01f;

enum class ShapeKind { Box, Sphere, Capsule };

// A collider's shape in the object's local frame, before the object's scale.
struct ShapeDesc {
  ShapeKind kind = ShapeKind::Box;
  Vec3 center{};        // offset from the object's origin
  Vec3 size{1, 1, 1};   // box: full extents
  float radius = 0.5f;  // sphere, capsule
  float height = 2.0f;  // capsule: total height including both caps
  int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
};

using ColliderId = std::uint32_t;  // 0 is never a valid id; ids are never reused

struct ColliderDesc {
  ShapeDesc shape;
  bool isTrigger = false;
  bool enabled = true;
  int layer = 0;  // 0..31, only raycasts look at it
  // 0 = static scenery; anything else names the moving body (kinematic rigidbody, character
  // mover, navigation agent) the collider belongs to. Colliders of the same body never pair.
  std::uint32_t bodyId = 0;
  void* user = nullptr;
};

enum class TriggerEventKind { Enter, Stay, Exit };

// `a` was created before `b` (the smaller id).
struct TriggerEvent {
  TriggerEventKind kind;
  ColliderId a;
  ColliderId b;
  bool operator==(const TriggerEvent&) const = default;
};

struct RayHit {
  Vec3 point;
  Vec3 normal;
  float distance;
  ColliderId collider;
  void* user;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Adds a collider at the origin with no rotation and unit scale.
  ColliderId Add(const ColliderDesc& desc);
  // Removes the collider. Silent: its trigger pairs end without an Exit event.
  void Remove(ColliderId id);

  // World pose of the collider's object. The scale scales the shape: box size per axis; sphere
  // radius by the largest |component|; capsule radius by the larger of the two |components|
  // across its axis and its height by the |component| along it. `center` is scaled and rotated.
  void SetTransform(ColliderId id, Vec3 pos, Quat rot, Vec3 scale);
  // Disabling is silent (no Exit); a collider enabled again while overlapping sends a new Enter.
  void SetEnabled(ColliderId id, bool enabled);
  // Changing these on a collider inside a trigger pair that stops qualifying sends an Exit.
  void SetTrigger(ColliderId id, bool isTrigger);
  void SetLayer(ColliderId id, int layer);
  void SetBody(ColliderId id, std::uint32_t bodyId);
  void SetShape(ColliderId id, const ShapeDesc& shape);
  // Unknown ids (removed, or 0) are ignored by every setter and by Remove.

  // One physics tick. Finds this tick's overlapping trigger pairs and appends to `out` the
  // Exit events, then the Enter events, then a Stay for every overlapping pair (a pair that
  // begins this tick gets Enter and Stay). Each group is ordered by (a, b). A pair counts when
  // both colliders are enabled, at least one is a trigger and at least one belongs to a body.
  // Layers do not matter here.
  void Step(std::vector<TriggerEvent>& out);

  // Nearest hit along the ray within `maxDistance`, against enabled colliders (triggers
  // included) whose layer bit is set in `layerMask`. `dir` need not be unit length; a zero
  // direction hits nothing. A ray that starts inside a shape does not hit that shape.
  std::optional<RayHit> Raycast(Vec3 origin, Vec3 dir, float maxDistance,
                                std::uint32_t layerMask) const;
  // Every hit along the ray under the same rules, nearest first. `out` is cleared first.
  void RaycastAll(Vec3 origin, Vec3 dir, float maxDistance, std::uint32_t layerMask,
                  std::vector<RayHit>& out) const;

  // Collide-and-slide for an upright (y axis) capsule whose centre is at `pos`: returns where
  // the centre ends up after moving by `delta`, sliding along enabled, non-trigger colliders
  // for which `blocks(id)` is true (an empty `blocks` means every one blocks). The capsule
  // stops kMoverSkinWidth short of what it hits. `height` is the total height including caps.
  Vec3 MoveCapsule(Vec3 pos, float radius, float height, Vec3 delta,
                   const std::function<bool(ColliderId)>& blocks) const;

  // Colliders currently added, enabled or not.
  std::size_t Count() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fp
