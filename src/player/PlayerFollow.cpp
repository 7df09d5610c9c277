/*
 * Eases the camera on each late update towards a goal made of a target, an offset and an angle.
 * The pose methods only swap that goal and leave the moving to LateUpdate. A change of target is
 * also passed to the scene's ViewFocus, so both follow the same transform.
 */
#include "player/PlayerFollow.h"

#include <algorithm>

#include "platform/Graphics.h"
#include "platform/Registry.h"

namespace fp {

void PlayerFollow::OnCreate() {
  Instance = ref<PlayerFollow>();
}

void PlayerFollow::OnStart() {
  // Replaces any _target, _offset and _angle loaded from the scene.
  ResetCamera();
}

void PlayerFollow::ResetCamera() {
  _target = PlayerTransform;
  scene().System<ViewFocus>().target = _target;
  _offset = cameraOffset;
  _angle = cameraAngle;
}

void PlayerFollow::VehicleEnterCamera() {
  _offset = vehicleOffset;
  _angle = vehicleAngle;
}

void PlayerFollow::ChangeTarget(Ref<Transform> target) {
  _target = std::move(target);
  // Reads _target because the parameter has just been moved from.
  scene().System<ViewFocus>().target = _target;
}

void PlayerFollow::ChangeOffset(Vec3 offset, Vec3 angle) {
  _offset = offset;
  _angle = angle;
}

void PlayerFollow::LateUpdate() {
  Transform& t = transform();
  // Without a target the position holds, while the rotation still eases.
  if (_target) {
    // The position eases by a fixed share of the way each frame, whatever the frame time.
    const Vec3 goal = _target->position() + _offset;
    t.SetPosition(Slerp(t.position(), goal, SmoothFactor));
  }
  // The turn scales with frame time: SmoothFactor 0.5 at 0.02 s gives 0.1, and from 0.2 s the
  // clamp holds it at 1, preventing overshoot.
  const float turn = std::clamp(SmoothFactor * 10.0f * deltaTime(), 0.0f, 1.0f);
  t.SetRotation(Nlerp(t.rotation(), Quat::Euler(_angle), turn));
}

FP_REGISTER_TYPE(PlayerFollow) {
  t.Field("PlayerTransform", &PlayerFollow::PlayerTransform);
  t.Field("cameraOffset", &PlayerFollow::cameraOffset);
  t.Field("cameraAngle", &PlayerFollow::cameraAngle);
  t.Field("SmoothFactor", &PlayerFollow::SmoothFactor);
  t.Field("_target", &PlayerFollow::_target);
  t.Field("_offset", &PlayerFollow::_offset);
  t.Field("_angle", &PlayerFollow::_angle);
  t.Field("vehicleOffset", &PlayerFollow::vehicleOffset);
  t.Field("vehicleAngle", &PlayerFollow::vehicleAngle);
  t.Op("ResetCamera", &PlayerFollow::ResetCamera);
  t.Op("VehicleEnterCamera", &PlayerFollow::VehicleEnterCamera);
}

}  // namespace fp
