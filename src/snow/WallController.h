// Hides the walls (tagged "Duvar") that come inside its volume and shows them again when they
// leave it.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class WallController : public Behaviour {
 public:
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

}  // namespace fp
