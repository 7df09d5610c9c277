// A money pile beside a business: paying customers leave paper money in its eight slots (through
// the wallet); the player walking in collects every piece at once and the pieces fly to the player.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Tween.h"

namespace fp {

class MoneyStack : public Behaviour {
 public:
  std::vector<Ref<GameObject>> moneyStacks;       // the eight slot markers
  std::vector<Ref<GameObject>> moneyStackObject;  // pieces lying in the pile, oldest first
  Ref<Transform> player;                          // where collected money flies; found at start
  Ease easeType = kDefaultEase;                   // ease of both flights of a collected piece

  // Each piece is worth this many coins when collected.
  static constexpr int kPieceValue = 5;
  // At most this many collected pieces fly; the rest vanish at once.
  static constexpr std::size_t kMaxFlying = 20;

  void OnStart() override;
  void OnTriggerEnter(Collider& other) override;
};

}  // namespace fp
