// The walking customer: steers its agent to `target` every frame, picks a random look on every
// enable, sits down on a "Chair" seat and is removed at an "NpcFinish" exit.
#pragma once

#include <vector>

#include "platform/Animator.h"
#include "platform/Behaviour.h"
#include "platform/Navigation.h"

namespace fp {

class Collider;

class NpcNavMesh : public Behaviour {
 public:
  enum NpcCategory { CoffeShop = 0, SnowKits = 1 };

  Ref<Animator> _animator;            // booleans "Move" and "Sit"
  std::vector<Ref<GameObject>> skin;  // alternative looks; exactly one is shown
  Ref<Transform> target;              // where the customer walks; any business may rewrite it
  Ref<Transform> handTransform;       // where a ski kit sits in the hand
  bool isObject = false;              // served at the ski-kit shop
  bool sitBool = false;               // seated
  int ID = 0;                         // coffee table number; 2 for ski, 0 for the igloo
  Ref<NavMeshAgent> nMesh;            // own agent, taken at start

  void OnEnable() override;
  void OnStart() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace fp
