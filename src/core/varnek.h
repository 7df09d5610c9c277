// Sets up the publisher SDK when the scene loads.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class varnek : public Behaviour {
 public:
  void OnCreate() override;
};

}  // namespace fp
