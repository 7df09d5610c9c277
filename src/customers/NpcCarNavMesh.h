// The customer car: drives its agent to `target` every frame, picks a random body on every
// enable and is removed at an "NpcFinish" exit.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Navigation.h"

namespace fp {

class Collider;

class NpcCarNavMesh : public Behaviour {
 public:
  std::vector<Ref<GameObject>> skin;  // alternative bodies; exactly one is shown
  Ref<Transform> target;              // set by the spawn director, then by the parking lot
  bool isObject = false;              // never moved along the parking queue
  int ID = 0;
  Ref<NavMeshAgent> nMesh;

  void OnEnable() override;
  void OnStart() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace fp
