// The start-up behaviour: fixes the frame rate, opens the save store, answers the debug keys.
#pragma once

#include "core/SaveSystem.h"
#include "platform/Behaviour.h"

namespace fp {

class GameManager : public Behaviour {
 public:
  inline static Ref<GameManager> Instance;
  Ref<::fp::SaveSystem> SaveSystem;

  void OnCreate() override;
  // K clears the store and writes it, M writes it; both may act in one frame. Debug keys only.
  void Update() override;
};

}  // namespace fp
