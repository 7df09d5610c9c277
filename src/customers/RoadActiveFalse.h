// A road gate's flags: which business the plough opens by driving through it.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class NavMeshObstacle;
class NavMeshManager;

class RoadActiveFalse : public Behaviour {
 public:
  bool gate = false;   // a live gate; others are ignored by the gate opener
  bool coffe = false;  // sends three coffee customers
  bool snow = false;   // starts three ski customers
  bool igloo = false;
  bool parking = false;  // starts car spawning
  int gateID = 0;        // handed to SpawnManager::GateControl
  Ref<NavMeshObstacle> nMeshObstacle;
  Ref<NavMeshManager> navMeshManager;

  void OnStart() override;
};

}  // namespace fp
