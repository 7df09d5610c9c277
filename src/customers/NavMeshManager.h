// Holds a road's start target; copies it into `target` at start.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class NavMeshManager : public Behaviour {
 public:
  Ref<Transform> startTarget;
  Ref<Transform> target;

  void OnStart() override;
};

}  // namespace fp
