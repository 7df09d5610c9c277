// A small scene behaviour with one log operation for scene-authored controls.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class GameSceneManager : public Behaviour {
 public:
  Ref<GameObject> Player;  // authored; nothing reads it
  // Writes "Boyuyoruz" to the log.
  void Deneme();
};

}  // namespace fp
