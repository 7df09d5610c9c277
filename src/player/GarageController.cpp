/*
 * Ends the plough ride: a collider tagged "Vehicle" entering the trigger is passed to
 * PlayerMovement::VehicleExit along with the exit point and this garage object.
 */
#include "player/GarageController.h"

#include "core/GameSceneManager.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "player/PlayerMovement.h"

namespace fp {

void GarageController::OnTriggerEnter(Collider& other) {
  // The arming enter is used up before the tag is looked at, so a plough that comes first is not
  // parked by it. A scene that sets startControlBool skips this step.
  if (!startControlBool) {
    Log::Info("StartGirdi");
    startControlBool = true;
    return;
  }
  if (!other.gameObject().CompareTag("Vehicle")) return;
  Log::Info("IkinciGirdi");
  if (playerMovement && exitTransform)
    playerMovement->VehicleExit(other, *exitTransform, gameObject());
}

FP_REGISTER_TYPE(GarageController) {
  t.Field("gameSceneManager", &GarageController::gameSceneManager);
  t.Field("playerMovement", &GarageController::playerMovement);
  t.Field("exitTransform", &GarageController::exitTransform);
  t.Field("startControlBool", &GarageController::startControlBool);
  // Parking the plough needs the player and the exit point.
  t.Check([](const GarageController& garage, const SceneCheckContext& ctx, Warnings& out) {
    // OnTriggerEnter skips the exit silently when either reference is unset, so both are tested
    // separately here and each gets its own warning.
    if (!garage.playerMovement)
      out.push_back(ctx.path() +
                    ": GarageController.playerMovement is not set; the plough "
                    "can never be parked");
    if (!garage.exitTransform)
      out.push_back(ctx.path() +
                    ": GarageController.exitTransform is not set; the plough "
                    "can never be parked");
  });
}

}  // namespace fp
