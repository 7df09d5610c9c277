// A tutorial zone: the player walking in asks the tutorial for the step it carries.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class TutorialTrigger : public Behaviour {
 public:
  int level = 0;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace fp
