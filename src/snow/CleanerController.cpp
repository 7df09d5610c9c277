/*
 * Judges the ground afresh every frame and ends in one of two ways: the effects are switched off
 * and nothing else happens, or they are switched on and the load, the navigation ring and the
 * blade sound are all driven in the same frame. The collaborators are optional except the load,
 * without which no snow is taken.
 */
#include "snow/CleanerController.h"

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "snow/NavMeshController.h"
#include "snow/ObjectPooler.h"
#include "snow/SnowSell.h"
#include "snow/VehicleContoller.h"

#include <cstdint>
#include <string>

namespace fp {

void CleanerController::Update() {
  Transform& t = transform();
  RaycastHit hit;
  // The ray follows the plough's own down axis, so it tilts with the plough. With mask at 0 no
  // layer can be hit and the effects stay off.
  const bool found = Physics::Raycast(scene(), t.position(), -t.up(), hit, kRayLength,
                                      static_cast<std::uint32_t>(mask));
  GameObject* ground = found ? hit.gameObject() : nullptr;
  if (!ground) {
    if (vehicleContoller) vehicleContoller->AnimatorControl(false);
    return;
  }
  Log::Info("Layer Tespit: " + std::to_string(ground->layer()));

  // The load limit is the one the load itself keeps (100 from its start).
  const bool room = snowSell && snowSell->snowCount < snowSell->maxSnowCount;
  // A missing snowSell counts as no room, which is why SnowPlus below needs no null test. With a
  // limit of 100, a load of 99 still takes a unit and 100 does not.
  if (ground->layer() == kNoSnowLayer || !room) {
    if (vehicleContoller) vehicleContoller->AnimatorControl(false);
    return;
  }

  if (vehicleContoller) vehicleContoller->AnimatorControl(true);
  // The last argument, 0, starts no hide timer, so the area stays until the ring reuses it or is
  // cleared.
  if (NavMeshController::Instance && Vehicle)
    NavMeshController::Instance->AddArea(*Vehicle, hit.point, radius, 0.0f);
  snowSell->SnowPlus(1);
  Audio::Hold("plough_blade");
  colliderControl = 0;
}

Task CleanerController::SpawnSnowPool(float time, int /*i*/, Ref<Transform> pos) {
  co_await Wait(time);
  // Both references are tested after the wait, since either object may be destroyed during it.
  if (objectPooler && pos) objectPooler->SpawnFromPool("Cube", pos->position(), Quat::Identity());
}

FP_REGISTER_TYPE(CleanerController) {
  t.Field("objectPooler", &CleanerController::objectPooler);
  t.Field("vehicleContoller", &CleanerController::vehicleContoller);
  t.Field("snowSell", &CleanerController::snowSell);
  t.Field("minDistance", &CleanerController::minDistance);
  t.Field("radius", &CleanerController::radius);
  t.Field("colliderControl", &CleanerController::colliderControl);
  t.Field("mask", &CleanerController::mask);
  t.Field("cubeSpawner", &CleanerController::cubeSpawner);
  t.Field("frontSpawner", &CleanerController::frontSpawner);
  t.Field("Vehicle", &CleanerController::Vehicle);
}

}  // namespace fp
