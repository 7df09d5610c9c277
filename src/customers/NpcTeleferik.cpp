/*
 * Runs each ride as a chain of delayed steps: the trigger makes a cabin and starts a task, the
 * task seats the rider and launches a tween, and the tween's end removes the cabin and asks the
 * spawn director for a new customer. The cabin travels along the chain as a reference and is
 * tested again after each wait, since it may be gone by then. Rides keep no state in this object,
 * so several can overlap.
 */
#include "customers/NpcTeleferik.h"

#include "customers/NpcNavMesh.h"
#include "customers/SpawnManager.h"
#include "customers/TeleferikStart.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

namespace fp {

void NpcTeleferik::OnTriggerEnter(Collider& other) {
  GameObject& o = other.gameObject();
  if (!o.CompareTag("Npc")) return;
  // A customer already seated in a cabin (its walking switched off) does not board again if its
  // cabin passes through the zone.
  if (const NpcNavMesh* walker = o.GetComponent<NpcNavMesh>(); walker && !walker->enabled()) return;
  if (!teleferikPrefab || !teleferikTransform) return;

  GameObject& cabin = scene().Instantiate(*teleferikPrefab, teleferikTransform->position(),
                                          Quat::Euler(Vec3{-90, -90, 0}));
  StartTask(TeleferikGogo(cabin.ref(), other.ref<Collider>()));
}

Task NpcTeleferik::TeleferikGogo(Ref<GameObject> cabin, Ref<Collider> rider) {
  co_await Wait(0.1f);
  if (!cabin || !rider) co_return;
  GameObject& who = rider->gameObject();
  who.transform().SetParent(&cabin->transform(), true);
  who.transform().SetPosition(cabin->transform().position() + Vec3{0, kSeatHeight, 0});
  // With the agent and the walker switched off, neither steers the rider out of the moving cabin.
  // The disabled walker is also what OnTriggerEnter reads to recognise a seated customer.
  if (auto* agent = who.GetComponent<NavMeshAgent>()) agent->SetEnabled(false);
  if (auto* walker = who.GetComponent<NpcNavMesh>()) walker->SetEnabled(false);
  Log::Info("Girdik Abi teleferige");

  co_await Wait(0.1f);
  if (!cabin) co_return;
  const Vec3 top = teleferikFinish ? teleferikFinish->position() : cabin->transform().position();
  // The callback runs when the ride ends, so it captures references it can test instead of a bare
  // `this`.
  Ref<NpcTeleferik> self = ref<NpcTeleferik>();
  Audio::Play("cablecar");
  scene().tweens().Move(cabin->transform(), top, teleferikTime).OnComplete([self, cabin] {
    if (self && cabin) self->TeleferikDestroy(*cabin);
    if (TeleferikStart::Instance) TeleferikStart::Instance->TeleferikGo();
  });
}

void NpcTeleferik::TeleferikDestroy(GameObject& cabin) {
  if (SpawnManager::Instance) {
    auto& pending = SpawnManager::Instance->npcSki;
    // The oldest entry goes first because NpcSpawnSki refuses while three are pending: three fall
    // to two, and the new customer makes three again.
    if (!pending.empty()) pending.erase(pending.begin());
    SpawnManager::Instance->NpcSpawnSki(2);
  }
  scene().Destroy(cabin);
}

FP_REGISTER_TYPE(NpcTeleferik) {
  t.Field("teleferikPrefab", &NpcTeleferik::teleferikPrefab);
  t.Field("teleferikTransform", &NpcTeleferik::teleferikTransform);
  t.Field("teleferikFinish", &NpcTeleferik::teleferikFinish);
  t.Field("teleferikTime", &NpcTeleferik::teleferikTime);
}

}  // namespace fp
