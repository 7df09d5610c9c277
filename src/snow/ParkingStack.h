// The parking desk: while the player stands in its zone and a car waits at the head of the queue,
// a fill bar runs down; at its end the waiting car is sent to the first cleared, free place and
// the lot pays into its money pile.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace fp {

class UiImage;

class ParkingStack : public Behaviour {
 public:
  Ref<Transform> target;                       // the head waypoint; its first child waits
  std::vector<Ref<Transform>> targetPosition;  // the places (ParkingTrig), in filling order
  Ref<GameObject> sellBarUI;                   // the fill bar's panel
  Ref<UiImage> sellBar;
  Ref<GameObject> moneyStack;  // the lot's money pile
  float sellTime = 1;          // the bar's countdown

  void OnStart() override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  void ShowBar(bool on);
  // Sends the waiting car to place `i` after a second and takes the payment.
  Task CarGo(int i);

  std::vector<int> sending_;  // places a car is on its way to being sent to
};

}  // namespace fp
