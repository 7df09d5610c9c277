// A route customer of the coffee road: it slides in straight lines from waypoint to waypoint,
// first along the road to the coffee shop (`coffeRoadTransform`), then from the shop to its place
// (`coffeTableRoadTransform`). Before every waypoint it waits until the road's paint coverage
// (the first contribution of the PaintCoverageCounter on `coffeRoad`) has reached one half; the
// player touching it also sets it going, to its next waypoint only. A `SnowKits` customer waits
// for the touch alone. It uses no navigation mesh, is never served and is never removed.
//
// One route step per frame (NpcRoadQuery), in this order:
//   1. while `stepRoadID` is below the number of road waypoints, the phase is `Road`;
//   2. a `CoffeShop` customer standing still tests the coverage; at one half or more it logs
//      "Deger Var Yol Açık", turns to (0, -90, 0) and starts walking;
//   3. a customer standing still ends its step here;
//   4. `Road` / `Shop`: the current waypoint is the next one of that list; standing exactly on it
//      (squared distance below 1e-10) counts as arriving: it stops, counts the waypoint and, after
//      the list's last one, moves on to the next phase. `Table`: it logs "Masama Geçebilirmiyim"
//      (every frame, once it has been set going at its place). `Exit`: nothing;
//   5. it moves towards the current waypoint by at most moveSpeed x frame time, landing exactly
//      on it when that step would reach it;
//   6. the waiting bubble `orderPanel2` is hidden.
// So with the road open a customer stands still for exactly one frame on every waypoint: the frame
// in which it notices it has arrived.
//
// At its place. After the last shop-to-table waypoint the customer stays where it is for good and
// shows its order bubble `orderPanel`, asking for a table; the player's touch hides the bubble
// again, as it does anywhere on the way. Its places are authored apart from the coffee tables'
// seats and zones, so that it never takes the place of a customer the player serves.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace fp {

class Collider;
class PaintCoverageCounter;

class NpcController : public Behaviour {
 public:
  enum NpcCategory { CoffeShop = 0, SnowKits = 1 };
  enum NpcRoadCategory { Road = 0, Shop = 1, Table = 2, Exit = 3 };

  // The share of the road that must be painted before a `CoffeShop` customer walks on.
  static constexpr float kOpenRatio = 0.5f;

  NpcCategory npcCategoryName = CoffeShop;
  NpcRoadCategory npcRoadCategoryName = Road;
  Ref<Transform> NPCRoadTransform;                      // the current waypoint
  Ref<GameObject> coffeRoad;                            // carries the PaintCoverageCounter
  std::vector<Ref<Transform>> coffeRoadTransform;       // road waypoints, in walking order
  std::vector<Ref<Transform>> coffeTableRoadTransform;  // shop-to-place waypoints, in order
  int coffeStepRoadID = 0;                              // index of the next road waypoint
  int coffeStepTableRoadID = 0;                         // index of the next shop-to-place waypoint
  int stepRoadID = 1;           // 1 plus the number of road waypoints reached
  bool move = false;            // walking towards NPCRoadTransform
  float moveSpeed = 30;         // units per second
  Ref<GameObject> orderPanel;   // order bubble: shown at the customer's place
  Ref<GameObject> orderPanel2;  // waiting bubble: shown until the customer first walks

  void OnStart() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

  // 0 makes the customer a `CoffeShop` one, 1 a `SnowKits` one, anything else keeps its kind;
  // then runs one route step with the resulting kind.
  void NpcCategorySelect(int categoryID);

 private:
  void NpcRoadQuery(NpcCategory npcCategoryNameSS);
  // The first coverage ratio of the road has reached kOpenRatio.
  bool RoadOpen() const;
  // Makes waypoint `index` of `list` current and tells whether the customer stands on it.
  bool AtWaypoint(const std::vector<Ref<Transform>>& list, int index);
  // The road's counter, looked up again only when `coffeRoad` names another object (asked every
  // frame by every waiting customer).
  mutable Ref<PaintCoverageCounter> roadCounter_;
  mutable const GameObject* roadCounterOf_ = nullptr;
};

}  // namespace fp
