#include "customers/NpcIglo.h"

#include <algorithm>

#include "core/MoneyManager.h"
#include "customers/SpawnManager.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

namespace fp {

void NpcIglo::OnTriggerEnter(Collider& other) {
  GameObject& o = other.gameObject();
  if (!o.CompareTag("Npc")) return;
  // A guest stepping out of the zone and back in during its visit pays once and is taken off
  // the pending list once.
  std::erase_if(visiting_, [](const Ref<GameObject>& r) { return !r; });
  if (std::find(visiting_.begin(), visiting_.end(), &o) != visiting_.end()) return;
  visiting_.push_back(o.ref());

  StartTask(NpcDestroy(other.ref<Collider>()));
  if (MoneyManager::Instance)
    MoneyManager::Instance->MoneyStack(kPayment, moneyStack,
                                       Ref<Transform>(&transform(), gameObject().token()));
}

Task NpcIglo::NpcDestroy(Ref<Collider> other) {
  co_await Wait(kStay);
  if (SpawnManager::Instance) {
    auto& pending = SpawnManager::Instance->npcIglo1;
    if (!pending.empty()) pending.erase(pending.begin());
  }
  if (other) scene().Destroy(other->gameObject());
}

FP_REGISTER_TYPE(NpcIglo) {
  t.Field("moneyStack", &NpcIglo::moneyStack);
}

}  // namespace fp
