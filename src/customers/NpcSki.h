// One slot of the ski queues, told apart by its object's name: "Ski3", "Ski2", "Ski1" are the
// shop queue and its counter, "Ski13", "Ski12", "Ski11" the cable-car queue. A customer belongs to
// a slot while it is a child of the slot's object; a slot passes it on to `target` as soon as that
// slot is empty. The shop slots hand the player's top kit to the customer they registered, who
// pays at once and leaves for the cable-car queue.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class PlayerMovement;
class SnowStack;

class NpcSki : public Behaviour {
 public:
  Ref<Transform> target;        // next slot; for "Ski11" the boarding point; may be unset
  Ref<Transform> target13;      // where a served customer goes: first slot of the cable-car queue
  Ref<SnowStack> snowStack;     // whose stack top and level fall on a hand-over
  Ref<GameObject> moneyStack;   // the shop's money pile
  bool isObject = false;        // a hand-over was made; cleared when a customer leaves the zone
  Ref<GameObject> targetNPC;    // the customer this slot serves next
  Ref<Transform> handPosition;  // the registered customer's handTransform
  Ref<GameObject> hand;         // the last kit handed over

  static constexpr int kPayment = 15;

  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  void ShopSlot(GameObject& other);
  void HandOver(PlayerMovement& player);
  void CableQueueSlot(GameObject& other);
  void BoardingSlot(GameObject& other);
};

}  // namespace fp
