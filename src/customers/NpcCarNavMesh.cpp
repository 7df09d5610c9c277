/*
 * Shows one random body on a car and steers it until it touches an exit. OnStart looks up the
 * agent that Update drives; while the agent or target is unset, Update does nothing. The
 * destination is sent again every frame, so a changed or moving target is followed.
 */
#include "customers/NpcCarNavMesh.h"

#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

namespace fp {

void NpcCarNavMesh::OnEnable() {
  for (const auto& s : skin)
    if (s) s->SetActive(false);
  if (skin.empty()) return;
  // r is used as an index, so with 3 bodies it has to be 0, 1 or 2.
  const int r = Random::Range(0, static_cast<int>(skin.size()));
  if (const auto& chosen = skin[static_cast<std::size_t>(r)]) chosen->SetActive(true);
}

void NpcCarNavMesh::OnStart() {
  if (auto* agent = gameObject().GetComponent<NavMeshAgent>()) nMesh = agent->ref<NavMeshAgent>();
}

void NpcCarNavMesh::Update() {
  if (target && nMesh) nMesh->SetDestination(target->position());
}

void NpcCarNavMesh::OnTriggerEnter(Collider& other) {
  if (other.gameObject().CompareTag("NpcFinish")) scene().Destroy(gameObject());
}

FP_REGISTER_TYPE(NpcCarNavMesh) {
  t.Field("skin", &NpcCarNavMesh::skin);
  t.Field("target", &NpcCarNavMesh::target);
  t.Field("isObject", &NpcCarNavMesh::isObject);
  t.Field("ID", &NpcCarNavMesh::ID);
  t.Field("nMesh", &NpcCarNavMesh::nMesh);
}

}  // namespace fp
