// The player character: joystick locomotion against the camera's view, the carrying animations,
// the goods in the hands, the switch that lets the joystick steer, and vehicle mode (riding the
// snow plough, parking it in the garage, the plough's upgrade view).
#pragma once

#include <vector>

#include "core/PlayerLink.h"
#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace fp {

class Animator;
class CharacterMover;
class Collider;
class VirtualJoystick;

class PlayerMovement : public Behaviour, public PlayerLink {
 public:
  inline static Ref<PlayerMovement> Instance;

  Ref<VirtualJoystick> joystick;
  float Speed = 10.0f;
  float RotationSpeed = 240.0f;
  bool handGlass = false;  // carrying coffee cups (set and cleared by the coffee shop)
  bool handSnow = false;   // carrying ski kits (set and cleared by the ski-kit shop)
  Ref<Animator> _animator;
  Ref<Animator> _animatorVehicle;
  Ref<CharacterMover> _characterMover;  // taken from our own object at start
  float Gravity = 20.0f;                // unused: the height is fixed instead
  Vec3 _moveDirection{};                // planar velocity of the last frame, units per second
  float h = 0;
  float v = 0;
  Ref<GameObject> playerRig;
  Ref<GameObject> playerSkin;
  Ref<GameObject> vehicleGameObjects;
  bool vehicleBool = false;
  Ref<Transform> handTransform;
  Ref<GameObject> trayPrefab;
  Ref<GameObject> MoneyPrefab;  // coin template flown to a purchase zone
  Ref<Transform> moneyTransform;
  std::vector<Ref<GameObject>> handList;      // cups, oldest first, top of the stack last
  std::vector<Ref<GameObject>> handListSnow;  // ski kits, same order
  Ref<Transform> npcSnowFinishTarget;
  Ref<Transform> npcCoffeFinishTarget;
  Ref<Transform> moneyTransforma;  // where collected money flies to
  Ref<GameObject> vehicleUpgradeCamera;
  Ref<GameObject> vehicleUpgradePanel;
  Ref<GameObject> movePanel;  // the on-screen panel holding the joystick
  bool mIsControlEnabled = true;
  Vec3 mExternalMovement{};

  void OnCreate() override;
  void OnStart() override;
  void Update() override;
  void LateUpdate() override;
  // The customers' road switches the footprints; the upgrade area opens the upgrade view.
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  void EnableControl();
  void DisableControl();
  // Stops the character: control returns after `delay`, the joystick panel after twice that.
  void StopControl(float delay);
  // Write-only: an extra displacement applied once per late update while it is not zero.
  void ExternalMovement(Vec3 value) { mExternalMovement = value; }

  // One coin flies from the coin point to `target` over 1 s and is then destroyed.
  void MoneyMoveSell(Transform& target) override;
  // Collected money flies to moneyTransforma.
  Ref<Transform> MoneyTarget() const override { return moneyTransforma; }

  // Vehicle mode. Rides the plough whose (root) collider is `other`: the character jumps onto it,
  // carries it as a child and hides its own model. Nothing happens while already driving.
  void VehicleEnter(Collider& other);
  // Parks the plough at `garageGet` and puts the character on foot at `transformGet`. Nothing
  // happens on foot.
  void VehicleExit(Collider& vehicleGet, Transform& transformGet, GameObject& garageGet);
  // Opens / closes the plough's upgrade view (driving only).
  void VehicleUpgradeEnter();
  void VehicleUpgradeExit();

  // Timed tasks: switch control (and, after a second wait, the joystick panel) on or off.
  Task StopDelay(float delay);
  Task StopDelay2(float delay);
};

}  // namespace fp
