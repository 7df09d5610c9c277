// Scene checks for the parking lot's authored content: the desk, its places and the queue's head.
// A lot that loads but misses one of these sends no car, pays nothing or never frees a place.
#include "platform/Graphics.h"
#include "platform/SceneFile.h"
#include "platform/Ui.h"
#include "snow/ParkingStack.h"
#include "snow/ParkingTrig.h"

#include <string>
#include <vector>

namespace fp {

namespace {

// Only reports: each finding becomes one line that starts with the object's path. Desk and place
// are tested separately, not as alternatives, so an object carrying both gets both sets of checks.
void CheckParking(Scene& scene, std::vector<std::string>& warnings) {
  auto check = [&](GameObject& o) {
    if (const auto* desk = o.GetComponent<ParkingStack>()) {
      const std::string at = o.path() + ": ParkingStack.";
      if (!desk->target)
        warnings.push_back(at + "target is not set; no car is ever sent");
      else if (desk->target->gameObject().name() != "Parking1")
        warnings.push_back(at + "target " + desk->target->gameObject().path() +
                           " is not named \"Parking1\"; no car is ever sent");
      if (desk->targetPosition.empty())
        warnings.push_back(at + "targetPosition is empty; no car is ever sent");
      // An empty slot and a place without ParkingTrig get the same warning, as the desk skips
      // both. If only the second of two entries is bad, the text names targetPosition[1].
      for (std::size_t i = 0; i < desk->targetPosition.size(); ++i) {
        const auto& p = desk->targetPosition[i];
        if (!p || !p->gameObject().GetComponent<ParkingTrig>())
          warnings.push_back(at + "targetPosition[" + std::to_string(i) +
                             "] does not carry ParkingTrig");
      }
      if (!desk->sellBarUI) warnings.push_back(at + "sellBarUI is not set");
      if (!desk->sellBar) warnings.push_back(at + "sellBar is not set");
      if (!desk->moneyStack) warnings.push_back(at + "moneyStack is not set; parking pays nothing");
    }
    if (const auto* place = o.GetComponent<ParkingTrig>()) {
      const std::string at = o.path() + ": ParkingTrig.";
      if (!place->finishTarget)
        warnings.push_back(at + "finishTarget is not set; parked cars never leave");
      // A place with no child and one whose first child lacks a MeshRenderer are reported alike.
      Transform* marking = o.transform().GetChild(0);
      if (!marking || !marking->gameObject().GetComponent<MeshRenderer>())
        warnings.push_back(o.path() +
                           ": ParkingTrig needs its marking (a MeshRenderer) as child 0");
    }
  };
  ForEachSceneObject(scene, check);
}

// Initialising this constant runs the lambda, so the check registers itself during static
// initialisation and no other code has to call it.
const bool kRegistered = [] {
  RegisterSceneCheck(CheckParking);
  return true;
}();

}  // namespace

}  // namespace fp
