// One coffee table's zone. A customer walking in joins the table group; the player walking in
// with cups serves the seated customer the top cup, the tutorial counts the delivery, and the
// table's next customer is sent for at once. Five seconds later the customer pays into the
// table's pile and walks to the exit, and the cup is removed.
//
// The table group (this object's parent) holds, in child order: 0 the table, 1 this zone (whose
// only children are served cups), 2 the seated customer once one has arrived. A paid customer
// stays in the group until it is removed at the exit, and the next customer may sit down
// before that, so the table remembers whom it served and releases that customer on payment.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace fp {

class CoffeStack;
class PlayerMovement;
class SpawnManager;

class NpcTable : public Behaviour {
 public:
  Ref<SpawnManager> spawnManager;       // whose pending coffee customers the table edits
  Ref<CoffeStack> coffeStack;           // the machine whose cup count falls when a cup is served
  bool isObject = false;                // a cup stands on the table
  Ref<Transform> target;                // where a served cup is put
  Ref<Transform> npcCoffeFinishTarget;  // the exit a paid customer walks to
  Ref<GameObject> hand;                 // the last cup taken
  Ref<GameObject> moneyStack;           // the table's money pile
  float time = 5;                       // payment countdown, seconds
  bool control = false;                 // the payment countdown runs
  bool npcControl = false;              // a customer is inside the zone
  int ID = 0;                           // table number, index into the director's coffeTransform

  static constexpr int kPayment = 15;
  static constexpr float kPaymentDelay = 5;

  void OnStart() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  void Serve(PlayerMovement& player, GameObject& customer);
  // The customer in the group still waiting for a cup (seated first), or null when every one
  // there is on its way to the exit. Only a customer whose target is this table's seat (the
  // director's coffeTransform[ID]) counts.
  GameObject* WaitingCustomer() const;
  Ref<GameObject> served_;  // the customer whose payment is counting down
  // Customers inside the zone. A paid customer may walk out after the table's next customer
  // has already come in; the zone stays occupied while anyone is still inside.
  std::vector<Ref<GameObject>> inside_;
};

}  // namespace fp
