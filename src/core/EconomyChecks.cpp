// Scene checks for the economy's authored content: purchase zones must find their shop record in
// the save store, and money piles need their eight slots.
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/MoneyStack.h"
#include "core/ObjectControl.h"
#include "core/SaveSystem.h"
#include "platform/SceneFile.h"

namespace fp {

namespace {

// The store the start-up object of the scene opens, if any.
const SaveSystem* SceneStore(Scene& scene) {
  const SaveSystem* found = nullptr;
  auto look = [&](GameObject& o) {
    if (found) return;
    if (auto* gm = o.GetComponent<GameManager>(); gm && gm->SaveSystem)
      found = gm->SaveSystem.get();
  };
  ForEachSceneObject(scene, look);
  return found;
}

void CheckEconomy(Scene& scene, std::vector<std::string>& warnings) {
  const SaveSystem* store = SceneStore(scene);
  auto check = [&](GameObject& o) {
    for (const auto& c : o.components()) {
      if (auto* zone = dynamic_cast<const ObjectControl*>(c.get())) {
        bool known = false;
        if (store)
          for (const ShopDatas& s : store->shops) known = known || s.ID == zone->ID;
        if (!known)
          warnings.push_back(o.path() + ": ObjectControl.ID " + std::to_string(zone->ID) +
                             " matches no shop record of the save store; the zone would sell "
                             "for one coin and forget the purchase");
      }
      if (auto* pile = dynamic_cast<const MoneyStack*>(c.get())) {
        std::size_t slots = 0;
        for (const Ref<GameObject>& s : pile->moneyStacks) slots += s ? 1 : 0;
        if (pile->moneyStacks.size() != 8 || slots != 8)
          warnings.push_back(o.path() + ": MoneyStack.moneyStacks has " + std::to_string(slots) +
                             " slot objects of " + std::to_string(pile->moneyStacks.size()) +
                             " entries; a money pile needs eight slots");
      }
    }
  };
  ForEachSceneObject(scene, check);
}

const bool kRegistered = [] {
  RegisterSceneCheck(CheckEconomy);
  return true;
}();

}  // namespace

}  // namespace fp
