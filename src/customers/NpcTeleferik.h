// The cable car's boarding zone: every customer that walks in gets a cabin of its own at the
// bottom station, sits in it, rides to the top station and is removed there with the cabin; the
// spawn director then sends the next ski customer.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class Collider;

class NpcTeleferik : public Behaviour {
 public:
  Ref<GameObject> teleferikPrefab;    // one cabin
  Ref<Transform> teleferikTransform;  // where cabins are made (bottom station)
  Ref<Transform> teleferikFinish;     // where cabins go (top station)
  float teleferikTime = 0;            // seconds of a ride

  static constexpr float kSeatHeight = 0.6f;  // the rider sits this far above the cabin's origin

  void OnTriggerEnter(Collider& other) override;

  // Seats the rider, then sends the cabin up.
  Task TeleferikGogo(Ref<GameObject> cabin, Ref<Collider> rider);
  // The ride is over: the pending list loses its oldest entry, the next ski customer is sent and
  // the cabin goes with its rider and everything the rider holds.
  void TeleferikDestroy(GameObject& cabin);
};

}  // namespace fp
