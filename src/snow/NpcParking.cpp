/*
 * Advances the queue by re-parenting cars, so a waypoint's child count is what tells whether it is
 * occupied.
 */
#include "snow/NpcParking.h"

#include "customers/NpcCarNavMesh.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

#include <string>

namespace fp {

void NpcParking::OnTriggerStay(Collider& other) {
  const std::string& name = gameObject().name();
  if (name != "Parking1" && name != "Parking2" && name != "Parking3") return;
  // The head keeps its car until the desk sends it.
  if (!target) return;
  // The next waypoint must be empty and this one must hold something.
  if (target->childCount() != 0 || transform().childCount() == 0) return;
  if (!other.gameObject().CompareTag("NpcCar")) return;
  auto* car = other.gameObject().GetComponentInParent<NpcCarNavMesh>();
  if (!car || car->isObject) return;
  car->target = target;
  // Taking the new parent immediately marks the next waypoint as occupied for later contacts.
  car->transform().SetParent(target.get());
}

FP_REGISTER_TYPE(NpcParking) {
  t.Field("target", &NpcParking::target);
}

}  // namespace fp
