// Scene checks for the plough: the blade needs its load and a ray mask that can see snow ground,
// and the hand-over to the player needs the plough's box collider.
#include "platform/Physics.h"
#include "platform/SceneFile.h"
#include "snow/CleanerController.h"
#include "snow/VehicleContoller.h"

#include <string>
#include <vector>

namespace fp {

namespace {

void CheckPlough(Scene& scene, std::vector<std::string>& warnings) {
  auto check = [&](GameObject& o) {
    if (auto* blade = o.GetComponent<CleanerController>()) {
      if (!blade->snowSell)
        warnings.push_back(o.path() +
                           ": CleanerController.snowSell is not set; the plough never cleans");
      const auto mask = static_cast<unsigned>(blade->mask);
      if ((mask & ~(1u << CleanerController::kNoSnowLayer)) == 0)
        warnings.push_back(o.path() + ": CleanerController.mask " + std::to_string(blade->mask) +
                           " sees no layer but 7; the plough never finds snow ground");
    }
    if (o.GetComponent<VehicleContoller>() && !o.GetComponent<BoxCollider>())
      warnings.push_back(o.path() +
                         ": VehicleContoller needs a BoxCollider on its object to hand the "
                         "plough to the player");
  };
  ForEachSceneObject(scene, check);
}

const bool kRegistered = [] {
  RegisterSceneCheck(CheckPlough);
  return true;
}();

}  // namespace

}  // namespace fp
