// A tutorial marker zone: on the player's touch, level 0 hides the zone's own object (a marker
// that disappears when touched); a positive level asks the tutorial for that step.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class TutorialOk : public Behaviour {
 public:
  int level = 0;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace fp
