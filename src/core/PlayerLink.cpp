/*
 * Tests for the player's tag in one place; colliders defer to their object.
 */
#include "core/PlayerLink.h"

#include "platform/Physics.h"

namespace fp {

bool IsPlayer(const GameObject& object) {
  return object.CompareTag("Player");
}

bool IsPlayer(const Collider& other) {
  return IsPlayer(other.gameObject());
}

}  // namespace fp
