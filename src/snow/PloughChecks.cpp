// Scene checks for the plough: the blade needs its load and a ray mask that can see snow ground,
// the hand-over to the player needs the plough's box collider, and the visible clearing needs a
// brush on the snow-paint object and on every blade model once any of them has one.
#include "platform/Paint.h"
#include "platform/Physics.h"
#include "platform/SceneFile.h"
#include "snow/CleanerController.h"
#include "snow/UpgradeManager.h"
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
    if (auto* vehicle = o.GetComponent<VehicleContoller>()) {
      if (!o.GetComponent<BoxCollider>())
        warnings.push_back(o.path() +
                           ": VehicleContoller needs a BoxCollider on its object to hand the "
                           "plough to the player");
      if (vehicle->snowPaint && !vehicle->snowPaint->GetComponentInChildren<PaintBrush>())
        warnings.push_back(o.path() + ": VehicleContoller.snowPaint " + vehicle->snowPaint->path() +
                           " carries no PaintBrush; the plough clears no snow visibly");
    }
    if (auto* upgrades = o.GetComponent<UpgradeManager>()) {
      // A blade model without a brush, among models that have one, clears nothing visibly
      // once the upgrades show it.
      const auto& models = upgrades->upgradeScaleObjects;
      bool any = false;
      for (const auto& m : models) any = any || (m && m->GetComponentInChildren<PaintBrush>());
      for (std::size_t i = 0; any && i < models.size(); ++i)
        if (models[i] && !models[i]->GetComponentInChildren<PaintBrush>())
          warnings.push_back(o.path() + ": UpgradeManager.upgradeScaleObjects[" +
                             std::to_string(i) + "] " + models[i]->path() +
                             " carries no PaintBrush; with it shown the plough clears no snow "
                             "visibly");
    }
  };
  ForEachSceneObject(scene, check);
}

const bool kRegistered = [] {
  RegisterSceneCheck(CheckPlough);
  return true;
}();

}  // namespace

}  // namespace fp
