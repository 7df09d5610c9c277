/*
 * Switches one camera view on when the player enters the zone and off on leaving, through
 * CameraMan::Instance; other colliders, or an unset Instance, change nothing.
 */
#include "player/CameraTrig.h"

#include "core/PlayerLink.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "player/CameraMan.h"

namespace fp {

void CameraTrig::OnTriggerEnter(Collider& other) {
  if (IsPlayer(other) && CameraMan::Instance) CameraMan::Instance->CameraSelect(ID, true);
}

void CameraTrig::OnTriggerExit(Collider& other) {
  if (IsPlayer(other) && CameraMan::Instance) CameraMan::Instance->CameraSelect(ID, false);
}

FP_REGISTER_TYPE(CameraTrig) {
  t.Field("ID", &CameraTrig::ID);
}

}  // namespace fp
