/*
 * Walks one customer toward whatever `target` holds at the moment, so other classes redirect it
 * just by rewriting that field. The agent fetched at start is steered by the per-frame update, and
 * the trigger handler sets `sitBool`, which the update reads to end the walking animation. Nothing
 * here clears the seated state again; NpcTable does that when the customer has paid.
 */
#include "customers/NpcNavMesh.h"

#include "platform/Animator.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

namespace fp {

namespace {

// Hides every look and shows one picked at random.
void PickLook(const std::vector<Ref<GameObject>>& skin) {
  for (const auto& s : skin)
    if (s) s->SetActive(false);
  // The draw below needs at least one entry to pick from. If the entry drawn is unset, every look
  // stays hidden.
  if (skin.empty()) return;
  const int r = Random::Range(0, static_cast<int>(skin.size()));
  if (const auto& chosen = skin[static_cast<std::size_t>(r)]) chosen->SetActive(true);
}

}  // namespace

void NpcNavMesh::OnEnable() {
  PickLook(skin);
}

void NpcNavMesh::OnStart() {
  if (auto* agent = gameObject().GetComponent<NavMeshAgent>()) nMesh = agent->ref<NavMeshAgent>();
}

void NpcNavMesh::Update() {
  if (target && nMesh) nMesh->SetDestination(target->position());
  // The destination is still set while the customer sits, so having a path does not prove that it
  // walks.
  if (_animator) _animator->SetBool("Move", nMesh && nMesh->hasPath() && !sitBool);
}

void NpcNavMesh::OnTriggerEnter(Collider& other) {
  if (other.gameObject().CompareTag("NpcFinish")) {
    scene().Destroy(gameObject());
    return;
  }
  if (other.gameObject().CompareTag("Chair")) {
    Transform& seat = other.gameObject().transform();
    Tweens& tweens = scene().tweens();
    tweens.Move(transform(), seat.position(), 0.3f);
    tweens.Rotate(transform(), Quat::Euler(seat.eulerAngles()), 0.3f);
    if (_animator) _animator->SetBool("Sit", true);
    sitBool = true;
  }
}

FP_REGISTER_TYPE(NpcNavMesh) {
  t.Field("_animator", &NpcNavMesh::_animator);
  t.Field("skin", &NpcNavMesh::skin);
  t.Field("target", &NpcNavMesh::target);
  t.Field("handTransform", &NpcNavMesh::handTransform);
  t.Field("isObject", &NpcNavMesh::isObject);
  t.Field("sitBool", &NpcNavMesh::sitBool);
  t.Field("ID", &NpcNavMesh::ID);
  t.Field("nMesh", &NpcNavMesh::nMesh);
}

}  // namespace fp
