// A tutorial zone that waits for an object: while the player stands inside it asks the tutorial
// for its step once, as soon as `target` is active; it removes itself when `target` is gone.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class TutorialOkStay : public Behaviour {
 public:
  int level = 0;
  Ref<GameObject> target;  // the zone holds its step back until this object is active
  bool control = false;    // the zone has fired
  void OnTriggerStay(Collider& other) override;
};

}  // namespace fp
