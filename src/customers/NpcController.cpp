/*
 * Walks a customer along two waypoint lists as a small state machine that takes one step per
 * Update. The `move` flag is the gate: paint coverage or the player's touch opens it, and each
 * arrival closes it. AtWaypoint does double duty, testing for arrival and choosing the target that
 * the movement at the end of NpcRoadQuery uses.
 */
#include "customers/NpcController.h"

#include "core/PlayerLink.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/Paint.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

namespace fp {

namespace {

// Standing on a waypoint: the walk lands exactly on it, so this is an equality test.
constexpr float kArrivedSqr = 1e-10f;

int Count(const std::vector<Ref<Transform>>& list) {
  return static_cast<int>(list.size());
}

void Show(const Ref<GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

// The phase is not reset here; NpcRoadQuery sets it to Road while stepRoadID is below the waypoint
// count.
void NpcController::OnStart() {
  stepRoadID = 1;
  move = false;
  coffeStepRoadID = 0;
  coffeStepTableRoadID = 0;
  Show(orderPanel, false);
  Show(orderPanel2, true);
}

void NpcController::Update() {
  NpcRoadQuery(npcCategoryName);
}

void NpcController::OnTriggerEnter(Collider& other) {
  if (!IsPlayer(other)) return;
  move = true;
  Show(orderPanel, false);
}

// This route step comes on top of the one Update runs.
void NpcController::NpcCategorySelect(int categoryID) {
  if (categoryID == 0) npcCategoryName = CoffeShop;
  if (categoryID == 1) npcCategoryName = SnowKits;
  NpcRoadQuery(npcCategoryName);
}

bool NpcController::RoadOpen() const {
  if (!coffeRoad) return false;
  // An empty reference also triggers the lookup, so a destroyed counter is dropped and one added
  // later is found.
  if (roadCounterOf_ != coffeRoad.get() || !roadCounter_) {
    auto* found = coffeRoad->GetComponent<PaintCoverageCounter>();
    roadCounter_ = found ? found->ref<PaintCoverageCounter>() : nullptr;
    roadCounterOf_ = coffeRoad.get();
  }
  const PaintCoverageCounter* counter = roadCounter_.get();
  // A road without a counter or contributions counts as closed.
  if (!counter || counter->contributions.empty()) return false;
  return counter->contributions.front().ratio >= kOpenRatio;
}

// The index must be in range; the callers check it. The waypoint becomes the current target even
// when the answer is false, and the walk depends on that.
bool NpcController::AtWaypoint(const std::vector<Ref<Transform>>& list, int index) {
  NPCRoadTransform = list[static_cast<std::size_t>(index)];
  // An unset waypoint is never reached: the customer waits where it is.
  if (!NPCRoadTransform) return false;
  return (transform().position() - NPCRoadTransform->position()).SqrLength() < kArrivedSqr;
}

void NpcController::NpcRoadQuery(NpcCategory npcCategoryNameSS) {
  const int roadCount = Count(coffeRoadTransform);
  const int tableCount = Count(coffeTableRoadTransform);

  // With 3 waypoints this holds while stepRoadID is 1 or 2. It must have stopped by the third
  // arrival, or it would undo the change to Shop on the next frame.
  if (stepRoadID < roadCount) npcRoadCategoryName = Road;

  if (npcCategoryNameSS == CoffeShop && !move && RoadOpen()) {
    Log::Info("Deger Var Yol Açık");
    transform().SetEulerAngles({0, -90, 0});
    move = true;
  }
  if (!move) return;

  switch (npcRoadCategoryName) {
    case Road:
      // The range check skips an empty or finished list, leaving the current target as it was.
      if (coffeStepRoadID >= 0 && coffeStepRoadID < roadCount &&
          AtWaypoint(coffeRoadTransform, coffeStepRoadID)) {
        // The target is still the waypoint just reached, so the move below goes nowhere this
        // frame; the next index is used once `move` is set again.
        move = false;
        ++coffeStepRoadID;
        ++stepRoadID;
        if (coffeStepRoadID == roadCount) npcRoadCategoryName = Shop;
      }
      break;
    case Shop:
      if (coffeStepTableRoadID >= 0 && coffeStepTableRoadID < tableCount &&
          AtWaypoint(coffeTableRoadTransform, coffeStepTableRoadID)) {
        move = false;
        ++coffeStepTableRoadID;
        if (coffeStepTableRoadID == tableCount) {
          npcRoadCategoryName = Table;
          Show(orderPanel, true);  // at its place: it asks for a table
        }
      }
      break;
    case Table:
      Log::Info("Masama Geçebilirmiyim");
      break;
    case Exit:
      break;
  }

  // At speed 30 and a frame of 0.02 s the step is at most 0.6 units.
  if (NPCRoadTransform)
    transform().SetPosition(
        MoveTowards(transform().position(), NPCRoadTransform->position(), moveSpeed * deltaTime()));

  if (orderPanel2 && orderPanel2->activeSelf()) orderPanel2->SetActive(false);
}

FP_REGISTER_TYPE(NpcController) {
  t.Field("npcCategoryName", &NpcController::npcCategoryName);
  t.Field("npcRoadCategoryName", &NpcController::npcRoadCategoryName);
  t.Field("NPCRoadTransform", &NpcController::NPCRoadTransform);
  t.Field("coffeRoad", &NpcController::coffeRoad);
  t.Field("coffeRoadTransform", &NpcController::coffeRoadTransform);
  t.Field("coffeTableRoadTransform", &NpcController::coffeTableRoadTransform);
  t.Field("coffeStepRoadID", &NpcController::coffeStepRoadID);
  t.Field("coffeStepTableRoadID", &NpcController::coffeStepTableRoadID);
  t.Field("stepRoadID", &NpcController::stepRoadID);
  t.Field("move", &NpcController::move);
  t.Field("moveSpeed", &NpcController::moveSpeed);
  t.Field("orderPanel", &NpcController::orderPanel);
  t.Field("orderPanel2", &NpcController::orderPanel2);
}

}  // namespace fp
