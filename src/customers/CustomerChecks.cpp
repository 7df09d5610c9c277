// Scene checks for the spawn director's authored content: every target entry a spawn uses must be
// set, and the templates must carry their walking behaviours, or the spawns quietly make nobody.
// Likewise for the route customers of the coffee road and their manager.
// The cable car's station must have its lamp and its own light, or it never shows whether it
// takes riders.
#include <string>
#include <vector>

#include "customers/CusmtomerManager.h"
#include "customers/NpcCarNavMesh.h"
#include "customers/NpcController.h"
#include "customers/NpcNavMesh.h"
#include "customers/SpawnManager.h"
#include "customers/TeleferikStart.h"
#include "platform/Graphics.h"
#include "platform/Paint.h"
#include "platform/SceneFile.h"

namespace fp {

namespace {

// Counts the set entries among the first `needed`, treating a list that is too short like one with
// unset entries. With needed 3 and a list {set, unset}, set is 1 and the warning says 1 of the
// first 3. Entries beyond `needed` are ignored.
void CheckTargets(const GameObject& o, const char* field, const std::vector<Ref<Transform>>& list,
                  std::size_t needed, std::vector<std::string>& warnings) {
  std::size_t set = 0;
  for (std::size_t i = 0; i < needed && i < list.size(); ++i) set += list[i] ? 1 : 0;
  if (set < needed)
    warnings.push_back(o.path() + ": SpawnManager." + field + " sets " + std::to_string(set) +
                       " of the first " + std::to_string(needed) +
                       " entries; spawns to a missing entry make nobody");
}

// Tests the station's light and its lamp separately, so one station can give two warnings. The two
// light conditions exclude each other: an unset light is reported as such, and only a set one is
// compared with the scene's light.
void CheckStation(const GameObject& o, const TeleferikStart& station, const Light* sceneLight,
                  std::vector<std::string>& warnings) {
  if (!station.telLight)
    warnings.push_back(o.path() +
                       ": TeleferikStart.telLight is not set; the station light never shows "
                       "whether the cable car takes riders");
  else if (station.telLight.get() == sceneLight)
    warnings.push_back(o.path() + ": TeleferikStart.telLight " +
                       station.telLight->gameObject().path() +
                       " is the light the whole scene is lit by; give the station its own");
  if (!station.telLightObject || !station.telLightObject->GetComponent<MeshRenderer>())
    warnings.push_back(o.path() +
                       ": TeleferikStart.telLightObject is not set or has no MeshRenderer; the "
                       "station lamp never shows whether the cable car takes riders");
}

void CheckCustomerContent(Scene& scene, std::vector<std::string>& warnings) {
  // The renderer lights the scene with its first light.
  const Light* sceneLight = scene.FindObjectOfType<Light>();
  // One walk over the scene covers both stations and spawn managers. The lambda returns early on
  // an object without SpawnManager, so the station test has to stand before that return.
  auto check = [&](GameObject& o) {
    if (const auto* station = o.GetComponent<TeleferikStart>())
      CheckStation(o, *station, sceneLight, warnings);
    const auto* d = o.GetComponent<SpawnManager>();
    if (!d) return;
    // The number is how many leading entries must be set: one for Iglo1Transform, three for each
    // of the other lists.
    CheckTargets(o, "coffeTransform", d->coffeTransform, 3, warnings);
    CheckTargets(o, "skiTransform", d->skiTransform, 3, warnings);
    CheckTargets(o, "Iglo1Transform", d->Iglo1Transform, 1, warnings);
    CheckTargets(o, "parkingTransform", d->parkingTransform, 3, warnings);
    if (d->parkingObject && d->parkingObject->transform().childCount() != 0)
      warnings.push_back(o.path() + ": SpawnManager.parkingObject " + d->parkingObject->path() +
                         " has child objects in the scene; cars come only while it has none");
    if (!d->spawnPoint) warnings.push_back(o.path() + ": SpawnManager.spawnPoint is not set");
    // The test for an unset template comes first, so GetComponent is not reached through an empty
    // Ref; both cases share one message.
    if (!d->NpcPrefabs || !d->NpcPrefabs->GetComponent<NpcNavMesh>())
      warnings.push_back(o.path() + ": SpawnManager.NpcPrefabs does not carry NpcNavMesh");
    if (!d->NpcCarPrefabs || !d->NpcCarPrefabs->GetComponent<NpcCarNavMesh>())
      warnings.push_back(o.path() + ": SpawnManager.NpcCarPrefabs does not carry NpcCarNavMesh");
  };
  ForEachSceneObject(scene, check);
}

// Counts the entries that are set, so that a difference from the list's size gives away an unset
// waypoint.
std::size_t SetEntries(const std::vector<Ref<Transform>>& list) {
  std::size_t set = 0;
  for (const auto& t : list) set += t ? 1 : 0;
  return set;
}

// The route customers of the coffee road: one per table, each needing a start position, a
// template that walks, and a road whose paint coverage opens the way.
void CheckRouteCustomers(Scene& scene, std::vector<std::string>& warnings) {
  auto check = [&](GameObject& o) {
    const auto* m = o.GetComponent<CusmtomerManager>();
    if (!m) return;
    // Each message starts with the object's path, so several managers in one scene can be told
    // apart.
    const std::string at = o.path() + ": CusmtomerManager.";
    const std::size_t tables = m->coffeTableTransform.size();
    std::size_t starts = 0;
    // Positions are paired with tables by index, so surplus positions are not counted and a short
    // list leaves the last tables without one. With 3 tables and positions {set, set}, starts is 2
    // and the warning reports 2 of the 3.
    for (std::size_t i = 0; i < tables && i < m->coffeTransformSpawn.size(); ++i)
      starts += m->coffeTransformSpawn[i] ? 1 : 0;
    if (starts < tables)
      warnings.push_back(at + "coffeTransformSpawn sets " + std::to_string(starts) + " of the " +
                         std::to_string(tables) +
                         " start positions coffeTableTransform asks for; a table without one "
                         "gets no customer");
    if (!m->customerPrefab || !m->customerPrefab->GetComponent<NpcController>())
      warnings.push_back(at + "customerPrefab does not carry NpcController");
    // Both cases have the same effect: NpcController::RoadOpen returns false, so a customer's move
    // flag is set by the player's touch alone.
    if (!m->coffeRoad)
      warnings.push_back(at + "coffeRoad is not set; its customers walk only when touched");
    else if (!m->coffeRoad->GetComponent<PaintCoverageCounter>())
      warnings.push_back(at + "coffeRoad " + m->coffeRoad->path() +
                         " carries no PaintCoverageCounter; its customers walk only when touched");
    // Pointers to the two members let one loop serve both lists and name the right field by
    // address. An empty list passes, since zero set entries equal its size.
    for (const auto* list : {&m->coffeRoadTransform, &m->coffeTableRoadTransform}) {
      const std::size_t set = SetEntries(*list);
      if (set < list->size())
        warnings.push_back(
            at +
            (list == &m->coffeRoadTransform ? "coffeRoadTransform" : "coffeTableRoadTransform") +
            " sets " + std::to_string(set) + " of its " + std::to_string(list->size()) +
            " waypoints; a customer stops for good before an unset one");
    }
  };
  ForEachSceneObject(scene, check);
}

// The initialiser runs during static initialisation and registers both checks without a call from
// elsewhere; the bool is there to give it something to initialise. No other file can refer to
// these names, so a linker may drop this object file if it is taken from a static library.
const bool kRegistered = [] {
  RegisterSceneCheck(CheckCustomerContent);
  RegisterSceneCheck(CheckRouteCustomers);
  return true;
}();

}  // namespace

}  // namespace fp
