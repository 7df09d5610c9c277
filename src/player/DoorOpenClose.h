// Double doors that open while the player is near and close behind.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class Animator;
class BoxCollider;
class Collider;

class DoorOpenClose : public Behaviour {
 public:
  Ref<Animator> Door1;
  Ref<Animator> Door2;
  Ref<BoxCollider> Collider;  // blocks the doorway while the doors are closed

  void OnStart() override;
  void OnTriggerEnter(::fp::Collider& other) override;
  void OnTriggerExit(::fp::Collider& other) override;

 private:
  void Open();
  void Close();
};

}  // namespace fp
