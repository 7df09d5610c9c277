/*
 * Routes both trigger events through one helper, which ignores colliders without the "Duvar" tag
 * and switches the shapes of the others off on entry and on again on exit.
 */
#include "snow/WallController.h"

#include "platform/Graphics.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace fp {

namespace {

void ShowWall(Collider& other, bool on) {
  if (!other.gameObject().CompareTag("Duvar")) return;
  SetShapesEnabled(other.gameObject(), on);
}

}  // namespace

void WallController::OnTriggerEnter(Collider& other) {
  ShowWall(other, false);
}

void WallController::OnTriggerExit(Collider& other) {
  ShowWall(other, true);
}

FP_REGISTER_TYPE(WallController) {}

}  // namespace fp
