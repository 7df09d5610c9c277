#include "customers/CusmtomerManager.h"

#include "customers/NpcController.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

namespace fp {

void CusmtomerManager::OnStart() {
  const int tables = static_cast<int>(coffeTableTransform.size());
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
  npc->coffeRoadTransform.insert(npc->coffeRoadTransform.end(), coffeRoadTransform.begin(),
                                 coffeRoadTransform.end());
  npc->coffeTableRoadTransform.insert(npc->coffeTableRoadTransform.end(),
                                      coffeTableRoadTransform.begin(),
                                      coffeTableRoadTransform.end());
}

FP_REGISTER_TYPE(CusmtomerManager) {
  t.Field("customerPrefab", &CusmtomerManager::customerPrefab);
  t.Field("coffeTransformSpawn", &CusmtomerManager::coffeTransformSpawn);
  t.Field("coffeRoad", &CusmtomerManager::coffeRoad);
  t.Field("coffeRoadTransform", &CusmtomerManager::coffeRoadTransform);
  t.Field("coffeTableRoadTransform", &CusmtomerManager::coffeTableRoadTransform);
  t.Field("coffeTableTransform", &CusmtomerManager::coffeTableTransform);
}

}  // namespace fp
