/*
 * Passes a matching contact on to the Cube on the same object; without a Cube there, the contact
 * is only logged.
 */
#include "snow/CubeTrigger.h"

#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "snow/Cube.h"

namespace fp {

void CubeTrigger::OnStart() {}

void CubeTrigger::OnTriggerEnter(Collider& other) {
  const std::string& tag = other.gameObject().tag();
  Log::Info("Temas Etti " + tag + "-");
  if (tag == "PoolDestroy" || tag == "NpcCar") {
    if (auto* cube = gameObject().GetComponent<Cube>()) cube->ObjectFalse();
  }
}

FP_REGISTER_TYPE(CubeTrigger) {}

}  // namespace fp
