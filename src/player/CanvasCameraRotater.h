// Keeps a world-space panel turned the way the main camera faces.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class CanvasCameraRotater : public Behaviour {
 public:
  void Update() override;
};

}  // namespace fp
