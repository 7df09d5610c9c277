// One parking place: snowed in (red marking) until the plough drives into it, then cleared
// (green). A car sent here parks 50 seconds after it arrives and then drives off to the exit.
//
// Layout: child 0 is the place's marking (a mesh); a car sent here becomes the next child.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Color.h"

namespace fp {

class ParkingTrig : public Behaviour {
 public:
  Ref<Transform> finishTarget;  // where a car drives when it leaves the place
  Color ParkRedMaterial{};      // marking colour of a place still under snow
  Color ParkGreenMaterial{};    // marking colour of a cleared place
  bool clearBool = false;       // the place has been cleared
  bool isBool = false;          // a car has been sent here and not sent away

  void OnStart() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  void SetMarking(Color c);
  // Sends `car` (the car that arrived) to the exit after its stay and frees the place.
  Task FinishCarParking(Ref<GameObject> car);

  std::vector<Ref<GameObject>> staying_;  // cars whose stay is being timed
};

}  // namespace fp
