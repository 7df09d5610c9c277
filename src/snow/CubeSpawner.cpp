/*
 * Turns contact with a tagged gate into calls on the shared SpawnManager. The gate's coffe, snow
 * and parking flags are independent, so one gate can start several businesses, and the delayed
 * arrivals run as tasks after the handler has returned.
 */
#include "snow/CubeSpawner.h"

#include "customers/RoadActiveFalse.h"
#include "customers/SpawnManager.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace fp {

void CubeSpawner::OnTriggerEnter(Collider& other) {
  GameObject& gateObject = other.gameObject();
  if (!gateObject.CompareTag("NpcGate")) return;
  auto* gate = gateObject.GetComponent<RoadActiveFalse>();
  if (!gate || !gate->gate) return;
  // The settings are copied before the gate is hidden, so the later steps do not depend on it.
  const int id = gate->gateID;
  const bool coffe = gate->coffe, snow = gate->snow, parking = gate->parking;

  // A hidden gate has no collider any more, so it cannot open a second time in this run.
  gateObject.SetActive(false);
  if (SpawnManager::Instance) SpawnManager::Instance->GateControl(id);
  if (coffe && SpawnManager::Instance)
    for (int table : {0, 1, 2}) SpawnManager::Instance->NpcSpawnCoffe(table);
  if (snow) StartTask(SpawnSnow());
  if (parking) StartTask(SpawnCar());
}

Task CubeSpawner::SpawnSnow() {
  if (SpawnManager::Instance) SpawnManager::Instance->NpcSpawnSki(0);
  co_await Wait(2);
  // The manager is looked up again after each wait because it may have gone meanwhile.
  if (SpawnManager::Instance) SpawnManager::Instance->NpcSpawnSki(0);
  co_await Wait(2);
  if (SpawnManager::Instance) SpawnManager::Instance->NpcSpawnSki(0);
}

Task CubeSpawner::SpawnCar() {
  co_await Wait(2);
  if (!SpawnManager::Instance) co_return;
  SpawnManager::Instance->NpcCarSpawnParking(0);
  // Set only after the first car has been requested.
  SpawnManager::Instance->carController = true;
}

FP_REGISTER_TYPE(CubeSpawner) {}

}  // namespace fp
