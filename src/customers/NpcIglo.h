// The igloo's zone: every arriving customer pays at once and is removed five seconds later,
// which frees the igloo for the spawn director's next customer.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace fp {

class Collider;

class NpcIglo : public Behaviour {
 public:
  Ref<GameObject> moneyStack;  // the igloo's money pile

  static constexpr int kPayment = 15;
  static constexpr float kStay = 5.0f;  // seconds between paying and leaving

  void OnTriggerEnter(Collider& other) override;

  // Waits out the visit, takes the oldest pending igloo customer off the list, removes the guest.
  Task NpcDestroy(Ref<Collider> other);

 private:
  std::vector<Ref<GameObject>> visiting_;  // paid and not yet removed
};

}  // namespace fp
