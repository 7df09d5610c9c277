/*
 * Links the plough to the player and to its spray effects. Contact by the player passes the
 * plough's own box collider to PlayerMovement, which receives the player's side of the hand-over.
 * Separately, AnimatorControl starts the effects and leaves a timed task to stop them. The
 * registration at the end also checks the scene for the components that this work relies on.
 */
#include "snow/VehicleContoller.h"

#include "core/GameSceneManager.h"
#include "core/PlayerLink.h"
#include "platform/Animator.h"
#include "platform/Graphics.h"
#include "platform/Paint.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "player/PlayerMovement.h"

namespace fp {

namespace {
// Returns null both for an unset object and for one without a particle effect, so callers need a
// single test and either effect may be left out.
ParticleSystem* EffectOf(const Ref<GameObject>& o) {
  return o ? o->GetComponent<ParticleSystem>() : nullptr;
}
}  // namespace

void VehicleContoller::OnTriggerEnter(Collider& other) {
  if (!IsPlayer(other)) return;
  if (!playerMovement) return;
  // The collider is looked up on this object, not taken from `other`, which belongs to the player.
  // Without a box here the contact has no effect.
  if (BoxCollider* box = gameObject().GetComponent<BoxCollider>())
    playerMovement->VehicleEnter(*box);
}

void VehicleContoller::AnimatorControl(bool control) {
  if (!control) return;
  if (ParticleSystem* p = EffectOf(particleSnow)) p->Play();
  if (ParticleSystem* p = EffectOf(particleSnowFront)) p->Play();
  StartTask(SnowParticleStop());
}

Task VehicleContoller::SnowParticleStop() {
  co_await Wait(1.0f);
  // The effects are looked up again after the wait, because an object may have been destroyed
  // during that second.
  if (ParticleSystem* p = EffectOf(particleSnow)) p->Stop();
  if (ParticleSystem* p = EffectOf(particleSnowFront)) p->Stop();
}

FP_REGISTER_TYPE(VehicleContoller) {
  t.Field("paintColorCount1", &VehicleContoller::paintColorCount1);
  t.Field("paintColorCount2", &VehicleContoller::paintColorCount2);
  t.Field("paintColorCount3", &VehicleContoller::paintColorCount3);
  t.Field("gameSceneManager", &VehicleContoller::gameSceneManager);
  t.Field("playerMovement", &VehicleContoller::playerMovement);
  t.Field("particleSnow", &VehicleContoller::particleSnow);
  t.Field("particleSnowFront", &VehicleContoller::particleSnowFront);
  t.Field("snowLeft", &VehicleContoller::snowLeft);
  t.Field("snowRight", &VehicleContoller::snowRight);
  t.Field("snowPaint", &VehicleContoller::snowPaint);
  t.Field("vehicleAnimator", &VehicleContoller::vehicleAnimator);
  t.Field("solid", &VehicleContoller::solid);
  t.Field("solidControl", &VehicleContoller::solidControl);
  t.Field("solidValue", &VehicleContoller::solidValue);
  t.Field("solidBoolControl", &VehicleContoller::solidBoolControl);
  t.Field("animatorBoolControl", &VehicleContoller::animatorBoolControl);
  t.Field("spawn", &VehicleContoller::spawn);
  // The hand-over to the player needs the plough's box collider, the visible clearing a brush.
  t.Check([](const VehicleContoller& vehicle, const SceneCheckContext& ctx, Warnings& out) {
    if (!ctx.object().GetComponent<BoxCollider>())
      out.push_back(ctx.path() +
                    ": VehicleContoller needs a BoxCollider on its object to hand the "
                    "plough to the player");
    // An unset snowPaint gives no warning; only an assigned object that lacks a brush is reported.
    if (vehicle.snowPaint && !vehicle.snowPaint->GetComponentInChildren<PaintBrush>())
      out.push_back(ctx.path() + ": VehicleContoller.snowPaint " + vehicle.snowPaint->path() +
                    " carries no PaintBrush; the plough clears no snow visibly");
  });
}

}  // namespace fp
