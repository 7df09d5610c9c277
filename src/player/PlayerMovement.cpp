/*
 * Walks the character from the joystick, relative to the camera, and handles boarding, parking and
 * upgrading the plough. Update does the steering and sets the animation flags, but only while
 * mIsControlEnabled is on; the vehicle methods switch it off and let delayed tasks restore it.
 * vehicleBool marks that a plough is being carried and guards entering, leaving and the upgrade
 * view. Camera pose and footprints are changed through the Instance of PlayerFollow and Footprint.
 */
#include "player/PlayerMovement.h"

#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Graphics.h"
#include "platform/Joystick.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "player/Footprint.h"
#include "player/PlayerFollow.h"

#include <cmath>
#include <string>

namespace fp {

namespace {
constexpr float kGroundHeight = 2.75f;

void SetShown(const Ref<GameObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}

// Writes a parameter only when it is currently on.
void ClearIfSet(Animator& a, const char* name) {
  if (a.GetBool(name)) a.SetBool(name, false);
}
}  // namespace

void PlayerMovement::OnCreate() {
  Instance = ref<PlayerMovement>();
}

void PlayerMovement::OnStart() {
  CharacterMover* mover = gameObject().GetComponent<CharacterMover>();
  _characterMover = mover ? mover->ref<CharacterMover>() : Ref<CharacterMover>();
  SetShown(playerSkin, true);
  vehicleBool = false;
  SetShown(movePanel, true);
  SetShown(vehicleUpgradeCamera, false);
  SetShown(vehicleUpgradePanel, false);
}

void PlayerMovement::Update() {
  // With control off nothing below runs, so animation flags keep their last values unless
  // StopControl clears them.
  if (!mIsControlEnabled) return;

  // Input.
  h = joystick ? joystick->Horizontal() : 0.0f;
  v = joystick ? joystick->Vertical() : 0.0f;

  // The camera's frame, flattened onto the ground.
  Vec3 flatForward{};
  // Without a main camera both axes stay zero, so the stick neither turns nor moves the character.
  Vec3 camRight{};
  if (Camera* cam = Camera::main(scene())) {
    Vec3 f = cam->transform().forward();
    // Dropping y before normalizing keeps full pace under a tilted camera: pitched 60 degrees, the
    // flat part is only 0.5 long and is stretched back to 1.
    f.y = 0;
    flatForward = f.Normalized();  // zero when the camera looks straight down or up
    camRight = cam->transform().right();
  }

  Vec3 desired = flatForward * v + camRight * h;
  // Only lengths above 1 are cut: stick (1, 1) drops from 1.41 to 1, while (0.3, 0.4) stays at 0.5
  // and walks slower.
  if (desired.Length() > 1.0f) desired = desired.Normalized();
  const float deflection = desired.Length();
  // This threshold affects the animations alone; a deflection of 0.05 still turns and moves the
  // character below.
  const bool moving = deflection > 0.1f;

  // Carrying animations: cups win over ski kits.
  if (_animator) {
    Animator& anim = *_animator;
    if (handGlass) {
      if (!anim.GetBool("StackIdle")) anim.SetBool("StackIdle", true);
      anim.SetBool("StackWalk", moving);
      if (trayPrefab && !trayPrefab->activeSelf()) trayPrefab->SetActive(true);
    } else if (handSnow) {
      if (!anim.GetBool("StackIdle2")) anim.SetBool("StackIdle2", true);
      anim.SetBool("StackWalk2", moving);
    } else {
      if (trayPrefab && trayPrefab->activeSelf()) trayPrefab->SetActive(false);
      ClearIfSet(anim, "StackWalk");
      ClearIfSet(anim, "StackWalk2");
      ClearIfSet(anim, "StackIdle");
      ClearIfSet(anim, "StackIdle2");
      anim.SetBool("Move", moving);
      if (_animatorVehicle) _animatorVehicle->SetBool("Move", moving);
    }
  } else if (!handGlass && !handSnow && _animatorVehicle) {
    // Without a character animator the plough's animation is still driven, provided both hands are
    // empty.
    _animatorVehicle->SetBool("Move", moving);
  }

  // Turn towards the stick, faster the further it points from the facing.
  Transform& t = transform();
  const Vec3 local = t.InverseTransformDirection(desired);
  // The angle is signed, in radians, and zero when the stick is straight ahead or at rest. With
  // the stick fully to the right, atan2(1, 0) is 1.57, so RotationSpeed 100 at 0.02 turns by 3.14
  // this frame.
  const float turn = RotationSpeed * std::atan2(local.x, local.z) * deltaTime();
  t.Rotate(Vec3{0, turn, 0});

  // Step along the facing, never sideways.
  const Vec3 forward = t.forward();
  // Pace depends on stick length, not on the angle left to turn, so pulling back walks an arc
  // until the facing catches up.
  const float speed = local.Length() * Speed;
  // The engine is held at rest too, with 0.5 and 0.8; full deflection raises these to 1.0 and 1.5.
  if (vehicleBool) Audio::Hold("plough_engine", 0.5f + deflection / 2, 0.8f + 0.7f * deflection);
  _moveDirection = Vec3{forward.x * speed, 0, forward.z * speed};
  if (_characterMover) _characterMover->Move(_moveDirection * deltaTime());

  // The character always stands at the same height.
  Vec3 p = t.position();
  // Comes after the move so that any height the mover gave is replaced, while x and z are kept.
  t.SetPosition(Vec3{p.x, kGroundHeight, p.z});
}

void PlayerMovement::LateUpdate() {
  // Applied even while control is off. The vector is a displacement per frame, not a speed, since
  // it is not multiplied by deltaTime; lengths under 0.00001 are skipped.
  if (mExternalMovement.SqrLength() >= 1e-10f && _characterMover)
    _characterMover->Move(mExternalMovement);
}

void PlayerMovement::EnableControl() {
  mIsControlEnabled = true;
}

void PlayerMovement::DisableControl() {
  mIsControlEnabled = false;
}

void PlayerMovement::StopControl(float delay) {
  mIsControlEnabled = false;
  // Update will not reach these flags while control is off, so the walking animations are stopped
  // here.
  if (_animator) {
    _animator->SetBool("StackWalk", false);
    _animator->SetBool("StackWalk2", false);
    _animator->SetBool("Move", false);
  }
  if (_animatorVehicle) _animatorVehicle->SetBool("Move", false);
  if (trayPrefab && trayPrefab->activeSelf()) trayPrefab->SetActive(false);
  StartTask(StopDelay(delay));
}

// Returns control after one delay and the move panel after two: 0.1 gives 0.1 and 0.2. The flag is
// set unconditionally, so a DisableControl made during the first wait is undone.
Task PlayerMovement::StopDelay(float delay) {
  co_await Wait(delay);
  mIsControlEnabled = true;
  co_await Wait(delay);
  if (movePanel && !movePanel->activeSelf()) movePanel->SetActive(true);
}

// The reverse of StopDelay: control lasts through the first wait, and the panel goes after the
// second.
Task PlayerMovement::StopDelay2(float delay) {
  co_await Wait(delay);
  mIsControlEnabled = false;
  co_await Wait(delay);
  if (movePanel && movePanel->activeSelf()) movePanel->SetActive(false);
}

void PlayerMovement::VehicleEnter(Collider& other) {
  if (vehicleBool) return;
  GameObject& vehicle = other.gameObject();
  Log::Info("Araba ile Temas Ettik: " + vehicle.name());

  // The character takes the plough's pose before the plough becomes its child; parented first, the
  // plough would be dragged along by this move.
  Transform& t = transform();
  t.SetPosition(vehicle.transform().position());
  t.SetRotation(vehicle.transform().rotation());
  SetShown(playerSkin, false);

  mIsControlEnabled = false;
  StartTask(StopDelay(0.1f));

  // From now on the character carries the plough.
  vehicle.transform().SetParent(&t, true);
  vehicleGameObjects = vehicle.ref();
  vehicleBool = true;

  if (PlayerFollow::Instance) PlayerFollow::Instance->VehicleEnterCamera();
}

void PlayerMovement::VehicleExit(Collider& vehicleGet, Transform& transformGet,
                                 GameObject& garageGet) {
  // A plough entering the garage while the player is on foot is ignored.
  if (!vehicleBool) return;
  GameObject& vehicle = vehicleGet.gameObject();
  Log::Info("Araba ile Temas Ettik: " + vehicle.name());
  vehicle.transform().SetParent(nullptr, true);

  if (vehicleGameObjects) {
    // The carried plough may differ from the collider passed in, and it is the carried one that is
    // placed at the garage.
    Transform& parked = vehicleGameObjects->transform();
    // The plough we carry must stay behind even if some other "Vehicle" collider brought us
    // here; otherwise the character would walk off with it.
    if (parked.IsChildOf(&transform())) parked.SetParent(nullptr, true);
    parked.SetPosition(garageGet.transform().position());
    parked.SetEulerAngles(Vec3{0, -90, 0});
  }
  vehicleGameObjects = nullptr;

  // Must follow the detaching above, or the plough would move to the exit point with the
  // character.
  transform().SetPosition(transformGet.position());
  SetShown(playerSkin, true);

  mIsControlEnabled = false;
  StartTask(StopDelay(0.1f));
  vehicleBool = false;

  if (PlayerFollow::Instance) PlayerFollow::Instance->ResetCamera();
}

void PlayerMovement::VehicleUpgradeEnter() {
  if (!vehicleBool) return;
  // Control then stays off until something restores it, as VehicleUpgradeExit does through
  // StopDelay.
  StartTask(StopDelay2(0.1f));
  SetShown(vehicleUpgradeCamera, true);
  SetShown(vehicleUpgradePanel, true);
}

void PlayerMovement::VehicleUpgradeExit() {
  if (!vehicleBool) return;
  mIsControlEnabled = false;
  StartTask(StopDelay(0.1f));
  SetShown(vehicleUpgradeCamera, false);
  SetShown(vehicleUpgradePanel, false);
}

void PlayerMovement::OnTriggerEnter(Collider& other) {
  if (other.gameObject().CompareTag("NpcRoad") && Footprint::Instance)
    Footprint::Instance->footprintControl = true;
  if (other.gameObject().CompareTag("Upgr")) VehicleUpgradeEnter();
}

void PlayerMovement::OnTriggerExit(Collider& other) {
  if (other.gameObject().CompareTag("NpcRoad") && Footprint::Instance)
    Footprint::Instance->footprintControl = false;
}

void PlayerMovement::MoneyMoveSell(Transform& target) {
  if (!MoneyPrefab || !moneyTransform) return;
  GameObject& coin = scene().Instantiate(*MoneyPrefab);
  coin.transform().SetPosition(moneyTransform->position());
  Ref<GameObject> coinRef = coin.ref();
  // The target's position is read once, so the coin flies to where the target stood at the call.
  // The callback holds a Ref and tests it because the coin may be gone before the tween completes.
  scene().tweens().Move(coin.transform(), target.position(), 1.0f).OnComplete([coinRef] {
    if (coinRef) coinRef->scene().Destroy(*coinRef);
  });
}

FP_REGISTER_TYPE(PlayerMovement) {
  t.Field("joystick", &PlayerMovement::joystick);
  t.Field("Speed", &PlayerMovement::Speed);
  t.Field("RotationSpeed", &PlayerMovement::RotationSpeed);
  t.Field("handGlass", &PlayerMovement::handGlass);
  t.Field("handSnow", &PlayerMovement::handSnow);
  t.Field("_animator", &PlayerMovement::_animator);
  t.Field("_animatorVehicle", &PlayerMovement::_animatorVehicle);
  t.Field("_characterMover", &PlayerMovement::_characterMover);
  t.Field("Gravity", &PlayerMovement::Gravity);
  t.Field("_moveDirection", &PlayerMovement::_moveDirection);
  t.Field("h", &PlayerMovement::h);
  t.Field("v", &PlayerMovement::v);
  t.Field("playerRig", &PlayerMovement::playerRig);
  t.Field("playerSkin", &PlayerMovement::playerSkin);
  t.Field("vehicleGameObjects", &PlayerMovement::vehicleGameObjects);
  t.Field("vehicleBool", &PlayerMovement::vehicleBool);
  t.Field("handTransform", &PlayerMovement::handTransform);
  t.Field("trayPrefab", &PlayerMovement::trayPrefab);
  t.Field("MoneyPrefab", &PlayerMovement::MoneyPrefab);
  t.Field("moneyTransform", &PlayerMovement::moneyTransform);
  t.Field("handList", &PlayerMovement::handList);
  t.Field("handListSnow", &PlayerMovement::handListSnow);
  t.Field("npcSnowFinishTarget", &PlayerMovement::npcSnowFinishTarget);
  t.Field("npcCoffeFinishTarget", &PlayerMovement::npcCoffeFinishTarget);
  t.Field("moneyTransforma", &PlayerMovement::moneyTransforma);
  t.Field("vehicleUpgradeCamera", &PlayerMovement::vehicleUpgradeCamera);
  t.Field("vehicleUpgradePanel", &PlayerMovement::vehicleUpgradePanel);
  t.Field("movePanel", &PlayerMovement::movePanel);
  t.Field("mIsControlEnabled", &PlayerMovement::mIsControlEnabled);
  t.Field("mExternalMovement", &PlayerMovement::mExternalMovement);
  t.Op("EnableControl", &PlayerMovement::EnableControl);
  t.Op("DisableControl", &PlayerMovement::DisableControl);
  t.Op("StopControl", &PlayerMovement::StopControl);
  t.Op("VehicleUpgradeExit", &PlayerMovement::VehicleUpgradeExit);
}

}  // namespace fp
