// Makes the route customers of the coffee road: when it starts, one per coffee table, each at its
// table's start position and with the road and its waypoints handed over (see NpcController).
// It talks neither to the spawn director nor to the coffee tables.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace fp {

class CusmtomerManager : public Behaviour {
 public:
  enum NpcCategory { CoffeShop = 0, SnowKits = 1 };

  Ref<GameObject> customerPrefab;                       // the route customer (NpcController)
  std::vector<Ref<Transform>> coffeTransformSpawn;      // start position per table number
  Ref<GameObject> coffeRoad;                            // carries the PaintCoverageCounter
  std::vector<Ref<Transform>> coffeRoadTransform;       // road waypoints, in walking order
  std::vector<Ref<Transform>> coffeTableRoadTransform;  // shop-to-place waypoints, in order
  std::vector<Ref<Transform>> coffeTableTransform;      // one per table: how many customers

  void OnStart() override;

  // Makes the route customer of table `ID` at its start position, with no parent. A table number
  // without a start position (or a missing template) makes nobody. `_time` is not used.
  void CustomerSpawn(int ID, float _time = 0);
};

}  // namespace fp
