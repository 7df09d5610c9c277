/*
 * Creates one walking customer per entry of coffeTableTransform and hands it the road and both
 * waypoint lists, after which NpcController does the walking. Only the length of
 * coffeTableTransform matters here; the position comes from coffeTransformSpawn at the same index.
 * The scene check reads the same fields and reports the gaps that CustomerSpawn passes over
 * without a word.
 */
#include "customers/CusmtomerManager.h"

#include "customers/NpcController.h"
#include "platform/Paint.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

namespace fp {

void CusmtomerManager::OnStart() {
  const int tables = static_cast<int>(coffeTableTransform.size());
  // A table without a start position is skipped inside CustomerSpawn, so the tables after it still
  // get their customers.
  for (int ID = 0; ID < tables; ++ID) CustomerSpawn(ID, 0);
}

void CusmtomerManager::CustomerSpawn(int ID, float /*_time*/) {
  if (!customerPrefab || ID < 0 || static_cast<std::size_t>(ID) >= coffeTransformSpawn.size())
    return;
  const Ref<Transform>& start = coffeTransformSpawn[static_cast<std::size_t>(ID)];
  if (!start) return;

  GameObject& customer = scene().Instantiate(*customerPrefab, start->position(),
                                             customerPrefab->transform().rotation());
  auto* npc = customer.GetComponent<NpcController>();
  if (!npc) return;
  // The first step runs before the routes are handed over and before the customer starts.
  npc->NpcCategorySelect(0);
  npc->coffeRoad = coffeRoad;
  // The waypoints are appended, so those already authored in the template are walked before the
  // manager's.
  npc->coffeRoadTransform.insert(npc->coffeRoadTransform.end(), coffeRoadTransform.begin(),
                                 coffeRoadTransform.end());
  npc->coffeTableRoadTransform.insert(npc->coffeTableRoadTransform.end(),
                                      coffeTableRoadTransform.begin(),
                                      coffeTableRoadTransform.end());
}

namespace {

// Counts the entries that are set; a result below the list's size means a gap.
std::size_t SetEntries(const std::vector<Ref<Transform>>& list) {
  std::size_t set = 0;
  for (const auto& t : list) set += t ? 1 : 0;
  return set;
}

// The route customers of the coffee road: one per table, each needing a start position, a
// template that walks, and a road whose paint coverage opens the way.
void CheckRouteCustomers(const CusmtomerManager& m, const SceneCheckContext& ctx, Warnings& out) {
  const std::string at = ctx.path() + ": CusmtomerManager.";
  const std::size_t tables = m.coffeTableTransform.size();
  std::size_t starts = 0;
  // Only positions that have a table count. With 4 tables and positions {set, unset, set}, starts
  // is 2 and the warning reports 2 of the 4.
  for (std::size_t i = 0; i < tables && i < m.coffeTransformSpawn.size(); ++i)
    starts += m.coffeTransformSpawn[i] ? 1 : 0;
  if (starts < tables)
    out.push_back(at + "coffeTransformSpawn sets " + std::to_string(starts) + " of the " +
                  std::to_string(tables) +
                  " start positions coffeTableTransform asks for; a table without one "
                  "gets no customer");
  if (!m.customerPrefab || !m.customerPrefab->GetComponent<NpcController>())
    out.push_back(at + "customerPrefab does not carry NpcController");
  // Without a road or a counter NpcController::RoadOpen returns false, which leaves the player's
  // touch as the one thing that sets a customer going.
  if (!m.coffeRoad)
    out.push_back(at + "coffeRoad is not set; its customers walk only when touched");
  else if (!m.coffeRoad->GetComponent<PaintCoverageCounter>())
    out.push_back(at + "coffeRoad " + m.coffeRoad->path() +
                  " carries no PaintCoverageCounter; its customers walk only when touched");
  // The loop runs over pointers to the two members, so comparing the address tells which field
  // name belongs in the message.
  for (const auto* list : {&m.coffeRoadTransform, &m.coffeTableRoadTransform}) {
    const std::size_t set = SetEntries(*list);
    if (set < list->size())
      out.push_back(
          at + (list == &m.coffeRoadTransform ? "coffeRoadTransform" : "coffeTableRoadTransform") +
          " sets " + std::to_string(set) + " of its " + std::to_string(list->size()) +
          " waypoints; a customer stops for good before an unset one");
  }
}

}  // namespace

FP_REGISTER_TYPE(CusmtomerManager) {
  t.Field("customerPrefab", &CusmtomerManager::customerPrefab);
  t.Field("coffeTransformSpawn", &CusmtomerManager::coffeTransformSpawn);
  t.Field("coffeRoad", &CusmtomerManager::coffeRoad);
  t.Field("coffeRoadTransform", &CusmtomerManager::coffeRoadTransform);
  t.Field("coffeTableRoadTransform", &CusmtomerManager::coffeTableRoadTransform);
  t.Field("coffeTableTransform", &CusmtomerManager::coffeTableTransform);
  t.Check(CheckRouteCustomers);
}

}  // namespace fp
