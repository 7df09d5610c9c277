/*
 * Plays a step sound for each foot and, while footprintControl is on, stamps a print at that foot.
 * PlayerMovement switches the flag through Instance as the player crosses road triggers.
 */
#include "player/Footprint.h"

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

namespace fp {

namespace {
constexpr float kFootprintLife = 5.0f;
}

void Footprint::OnCreate() {
  Instance = ref<Footprint>();
}

void Footprint::LeftFootprint() {
  // The sound comes before the early return, so steps that leave no print are still heard.
  Audio::Play(footprintControl ? "step_snow" : "step_plaza");
  if (!footprintControl) return;
  Print(leftFootprintTransform, leftFootprintPrefab);
  Log::Info("Ayak Spawn Oldu");
}

void Footprint::RightFootprint() {
  Audio::Play(footprintControl ? "step_snow" : "step_plaza");
  if (!footprintControl) return;
  Print(rightFootprintTransform, rightFootprintPrefab);
}

void Footprint::Print(const Ref<Transform>& at, const Ref<GameObject>& prefab) {
  if (!at || !prefab) return;
  GameObject& print = scene().Instantiate(*prefab);
  print.transform().SetPosition(at->position());
  const float heading = player ? player->eulerAngles().y : 0.0f;
  // The player's yaw goes into the z angle: facing 30 gives (90, 90, 30), and without a player z
  // is 0.
  print.transform().SetEulerAngles(Vec3{90, 90, heading});
  // Each print gets its own delayed removal, so no list of prints has to be kept.
  scene().Destroy(print, kFootprintLife);
}

FP_REGISTER_TYPE(Footprint) {
  t.Field("player", &Footprint::player);
  t.Field("leftFootprintTransform", &Footprint::leftFootprintTransform);
  t.Field("rightFootprintTransform", &Footprint::rightFootprintTransform);
  t.Field("leftFootprintPrefab", &Footprint::leftFootprintPrefab);
  t.Field("rightFootprintPrefab", &Footprint::rightFootprintPrefab);
  t.Field("footprintControl", &Footprint::footprintControl);
  t.Op("LeftFootprint", &Footprint::LeftFootprint);
  t.Op("RightFootprint", &Footprint::RightFootprint);
}

}  // namespace fp
