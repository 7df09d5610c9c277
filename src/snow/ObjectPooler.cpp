/*
 * Hands out objects without any return call: the one spawned goes straight to the back of its
 * queue. With three objects, the fourth spawn reuses the first, even if it is still in play.
 */
#include "snow/ObjectPooler.h"

#include "platform/Log.h"
#include "platform/Registry.h"

namespace fp {

void ObjectPooler::OnCreate() {
  Instance = ref<ObjectPooler>();
}

void ObjectPooler::OnStart() {}

Ref<GameObject> ObjectPooler::SpawnFromPool(const std::string& tag, Vec3 position, Quat rotation) {
  // Using find keeps an unknown tag from adding an empty queue to the map.
  auto it = poolDictionary.find(tag);
  if (it == poolDictionary.end()) {
    Log::Warning("Pool with tag" + tag + " doesn't excist.");
    return {};
  }
  std::deque<Ref<GameObject>>& queue = it->second;
  // An object destroyed while it was out can never be handed out again: drop it from the ring.
  while (!queue.empty() && !queue.front()) queue.pop_front();
  // A queue whose objects are all destroyed gives null without a warning.
  if (queue.empty()) return {};

  Ref<GameObject> obj = queue.front();
  queue.pop_front();
  obj->SetActive(true);
  obj->transform().SetPosition(position);
  obj->transform().SetRotation(rotation);
  // Called after placement, so the object may override the rotation given here, as Cube does.
  if (auto* pooled = obj->GetComponent<IPooledObject>()) pooled->OnObjectSpawn();
  queue.push_back(obj);
  return obj;
}

FP_REGISTER_TYPE(ObjectPooler) {
  t.Records("pools", &ObjectPooler::pools, [](FieldBuilder<Pool>& r) {
    r.Field("tag", &Pool::tag);
    r.Field("prefab", &Pool::prefab);
    r.Field("size", &Pool::size);
  });
}

}  // namespace fp
