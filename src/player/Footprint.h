// Footprints in the snow, left by the walking animation's steps while the player is on a road.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class Footprint : public Behaviour {
 public:
  inline static Ref<Footprint> Instance;

  Ref<Transform> player;  // whose heading the prints take
  Ref<Transform> leftFootprintTransform;
  Ref<Transform> rightFootprintTransform;
  Ref<GameObject> leftFootprintPrefab;
  Ref<GameObject> rightFootprintPrefab;
  bool footprintControl = false;  // prints are left only while true (on a road)

  void OnCreate() override;

  // Called by the walking animation, once per step.
  void LeftFootprint();
  void RightFootprint();

 private:
  void Print(const Ref<Transform>& at, const Ref<GameObject>& prefab);
};

}  // namespace fp
