// The coffee machine's zone: while the player stands in it a bar fills, and every full bar puts
// one cup on the tray in the character's hands, up to three.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace fp {

class UiImage;

class CoffeStack : public Behaviour {
 public:
  Ref<GameObject> coffePrefab;                 // one coffee cup
  Ref<Transform> coffePrefabSpawn;             // where a new cup is made
  Ref<Transform> target;                       // carry point in the hands; cups become its children
  std::vector<Ref<Transform>> targetPosition;  // tray slots 0, 1, 2, filled in that order
  Ref<GameObject> sellBarUI;                   // the progress bar; hidden at start
  Ref<UiImage> sellBar;                        // the bar's fill
  float sellTime = 1;  // remaining progress of the cup being made; falls by 0.1 per physics step
  int level = 0;       // cups in the hands, 0..3; also the next free tray slot

  void OnStart() override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

}  // namespace fp
