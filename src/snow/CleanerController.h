// The plough's blade: every frame it looks straight down from the plough, and over snow ground
// (any layer but 7) with room left in the load it takes one unit of snow, lays a navigation area
// at the ground point and plays the snow effects.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace fp {

class ObjectPooler;
class SnowSell;
class VehicleContoller;

class CleanerController : public Behaviour {
 public:
  // Ground on this layer is never snow.
  static constexpr int kNoSnowLayer = 7;
  // How far below the plough the blade looks for ground.
  static constexpr float kRayLength = 100.0f;

  Ref<ObjectPooler> objectPooler;
  Ref<VehicleContoller> vehicleContoller;  // told every frame whether snow is being thrown
  Ref<SnowSell> snowSell;                  // the load
  float minDistance = 0.5f;
  float radius = 1.0f;  // blade size 1, 2 or 3 (set by the upgrades), passed to every area
  int colliderControl = 0;
  int mask = 0;  // bit set of the layers the downward ray can hit
  std::vector<Ref<Transform>> cubeSpawner;
  std::vector<Ref<Transform>> frontSpawner;
  Ref<Transform> Vehicle;  // its local rotation turns every placed area

  void Update() override;

 private:
  Task SpawnSnowPool(float time, int i, Ref<Transform> pos);
};

}  // namespace fp
