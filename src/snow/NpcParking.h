// A waypoint of the parking queue ("Parking1" is the head): moves a waiting car on to the next
// waypoint as soon as that one is empty.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class NpcParking : public Behaviour {
 public:
  Ref<Transform> target;  // the next waypoint towards the desk; unassigned on the head

  void OnTriggerStay(Collider& other) override;
};

}  // namespace fp
