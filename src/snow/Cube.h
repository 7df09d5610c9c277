// A snow chunk: shows one of its alternative models at random, turned at random and at half size,
// each time it is switched on or handed out by the pool.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "snow/ObjectPooler.h"

namespace fp {

class Cube : public Behaviour, public IPooledObject {
 public:
  std::vector<Ref<GameObject>> snows;  // the alternative chunk models, children of the chunk
  float upForce = 0.01f;
  float sideForce = 0.1f;

  void OnEnable() override;
  void OnObjectSpawn() override;
  // Hides every model; the chunk itself stays active.
  void ObjectFalse();
};

}  // namespace fp
