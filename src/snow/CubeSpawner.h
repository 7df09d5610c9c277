// The plough's gate opener: driving into a live road gate removes the gate and has the spawn
// director open the business behind it and send its first customers or cars.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class CubeSpawner : public Behaviour {
 public:
  void OnTriggerEnter(Collider& other) override;

 private:
  // Three ski customers, two seconds apart.
  Task SpawnSnow();
  // The first car after two seconds, then car spawning stays on.
  Task SpawnCar();
};

}  // namespace fp
