// Sits on a snow chunk beside its Cube: hides the chunk's models when it touches something tagged
// "PoolDestroy" or a customer car.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class CubeTrigger : public Behaviour {
 public:
  void OnStart() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace fp
