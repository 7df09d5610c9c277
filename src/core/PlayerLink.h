// What the economy needs of the player, without knowing the player's own behaviour: the purchase
// zones fly coins from the player, the money piles fly collected money to the player, and every
// trigger in the game asks whether it is the player that walked in.
#pragma once

#include "platform/Object.h"

namespace fp {

class Collider;

class PlayerLink {
 public:
  virtual ~PlayerLink() = default;
  // Where money collected from a pile flies to; may be unset.
  virtual Ref<Transform> MoneyTarget() const = 0;
  // One coin flies from the player to `target` (a purchase zone taking the player's coins).
  virtual void MoneyMoveSell(Transform& target) = 0;
};

// The player's object carries the tag "Player"; every trigger that reacts to the player asks here.
bool IsPlayer(const GameObject& object);
bool IsPlayer(const Collider& other);

}  // namespace fp
