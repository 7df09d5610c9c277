// Scene checks for the garage: parking the plough needs the player and the exit point.
#include "platform/SceneFile.h"
#include "player/GarageController.h"

#include <string>
#include <vector>

namespace fp {

namespace {

void CheckGarage(Scene& scene, std::vector<std::string>& warnings) {
  auto check = [&](GameObject& o) {
    auto* garage = o.GetComponent<GarageController>();
    if (!garage) return;
    if (!garage->playerMovement)
      warnings.push_back(o.path() +
                         ": GarageController.playerMovement is not set; the plough "
                         "can never be parked");
    if (!garage->exitTransform)
      warnings.push_back(o.path() +
                         ": GarageController.exitTransform is not set; the plough "
                         "can never be parked");
  };
  ForEachSceneObject(scene, check);
}

const bool kRegistered = [] {
  RegisterSceneCheck(CheckGarage);
  return true;
}();

}  // namespace

}  // namespace fp
