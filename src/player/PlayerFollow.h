// The follow camera: trails its target at a fixed world-space offset and orientation (no look-at),
// with a second pose while the player drives the plough.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace fp {

class PlayerFollow : public Behaviour {
 public:
  inline static Ref<PlayerFollow> Instance;

  Ref<Transform> PlayerTransform;
  Vec3 cameraOffset{};
  Vec3 cameraAngle{};
  float SmoothFactor = 0.5f;  // authored within 0.01..1
  Ref<Transform> _target;
  Vec3 _offset{};
  Vec3 _angle{};
  Vec3 vehicleOffset{12, 15, -5};
  Vec3 vehicleAngle{50, -70, 0};

  void OnCreate() override;
  void OnStart() override;
  void LateUpdate() override;

  // Back to the on-foot pose, following the player.
  void ResetCamera();
  // The driving pose; the target stays the player, who carries the plough.
  void VehicleEnterCamera();
  void ChangeTarget(Ref<Transform> target);
  void ChangeOffset(Vec3 offset, Vec3 angle);
};

}  // namespace fp
