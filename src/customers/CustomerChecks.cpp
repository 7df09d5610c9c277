// Scene checks for the spawn director's authored content: every target entry a spawn uses must be
// set, and the templates must carry their walking behaviours, or the spawns quietly make nobody.
#include <string>
#include <vector>

#include "customers/NpcCarNavMesh.h"
#include "customers/NpcNavMesh.h"
#include "customers/SpawnManager.h"
#include "platform/SceneFile.h"

namespace fp {

namespace {

void CheckTargets(const GameObject& o, const char* field, const std::vector<Ref<Transform>>& list,
                  std::size_t needed, std::vector<std::string>& warnings) {
  std::size_t set = 0;
  for (std::size_t i = 0; i < needed && i < list.size(); ++i) set += list[i] ? 1 : 0;
  if (set < needed)
    warnings.push_back(o.path() + ": SpawnManager." + field + " sets " + std::to_string(set) +
                       " of the first " + std::to_string(needed) +
                       " entries; spawns to a missing entry make nobody");
}

void CheckSpawnDirector(Scene& scene, std::vector<std::string>& warnings) {
  auto check = [&](GameObject& o) {
    const auto* d = o.GetComponent<SpawnManager>();
    if (!d) return;
    CheckTargets(o, "coffeTransform", d->coffeTransform, 3, warnings);
    CheckTargets(o, "skiTransform", d->skiTransform, 3, warnings);
    CheckTargets(o, "Iglo1Transform", d->Iglo1Transform, 1, warnings);
    CheckTargets(o, "parkingTransform", d->parkingTransform, 3, warnings);
    if (d->parkingObject && d->parkingObject->transform().childCount() != 0)
      warnings.push_back(o.path() + ": SpawnManager.parkingObject " + d->parkingObject->path() +
                         " has child objects in the scene; cars come only while it has none");
    if (!d->spawnPoint) warnings.push_back(o.path() + ": SpawnManager.spawnPoint is not set");
    if (!d->NpcPrefabs || !d->NpcPrefabs->GetComponent<NpcNavMesh>())
      warnings.push_back(o.path() + ": SpawnManager.NpcPrefabs does not carry NpcNavMesh");
    if (!d->NpcCarPrefabs || !d->NpcCarPrefabs->GetComponent<NpcCarNavMesh>())
      warnings.push_back(o.path() + ": SpawnManager.NpcCarPrefabs does not carry NpcCarNavMesh");
  };
  ForEachSceneObject(scene, check);
}

const bool kRegistered = [] {
  RegisterSceneCheck(CheckSpawnDirector);
  return true;
}();

}  // namespace

}  // namespace fp
