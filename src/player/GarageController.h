// The garage: the first thing that enters it after start-up only arms it; from then on the plough
// driving in is parked there and the player steps out at the exit point.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class Collider;
class GameSceneManager;
class PlayerMovement;

class GarageController : public Behaviour {
 public:
  Ref<GameSceneManager> gameSceneManager;
  Ref<PlayerMovement> playerMovement;  // receives VehicleExit
  Ref<Transform> exitTransform;        // where the character stands after leaving the plough
  bool startControlBool = false;       // armed by the first trigger enter

  void OnTriggerEnter(Collider& other) override;
};

}  // namespace fp
