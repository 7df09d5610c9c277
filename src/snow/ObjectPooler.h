// The keyed object pool: ready-made scene objects queued under a tag. A spawn takes the oldest
// object of the tag, switches it on, places it, tells it it was spawned and queues it again at the
// back, so every queue works as a ring.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace fp {

// Implemented by behaviours that dress their object again whenever the pool hands it out.
class IPooledObject {
 public:
  virtual ~IPooledObject() = default;
  virtual void OnObjectSpawn() = 0;
};

// One declared pool.
struct Pool {
  std::string tag;
  Ref<GameObject> prefab;
  int size = 0;
};

class ObjectPooler : public Behaviour {
 public:
  inline static Ref<ObjectPooler> Instance;

  std::vector<Pool> pools;  // declared pools; the registry below is not built from them
  std::map<std::string, std::deque<Ref<GameObject>>> poolDictionary;

  void OnCreate() override;
  void OnStart() override;

  // The object handed out, or null (with a warning when the tag has no queue).
  Ref<GameObject> SpawnFromPool(const std::string& tag, Vec3 position, Quat rotation);
};

}  // namespace fp
