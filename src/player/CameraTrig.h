// A camera zone: the selector's view `ID` is on while the player is inside.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class CameraTrig : public Behaviour {
 public:
  int ID = 0;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

}  // namespace fp
