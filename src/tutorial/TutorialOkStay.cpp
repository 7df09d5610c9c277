/*
 * Polls on every trigger-stay call and asks the tutorial for the step once, with `control` as the
 * latch.
 */
#include "tutorial/TutorialOkStay.h"

#include "core/PlayerLink.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "tutorial/TutorialManager.h"

namespace fp {

void TutorialOkStay::OnTriggerStay(Collider& other) {
  // Tested before IsPlayer, so any collider staying inside is enough to remove a zone without a
  // target.
  if (!target) {
    scene().Destroy(gameObject());
    return;
  }
  if (!IsPlayer(other)) return;
  if (!target->activeInHierarchy() || control || level <= 0) return;
  if (TutorialManager::Instance) TutorialManager::Instance->LevelPlus(level);
  control = true;
}

FP_REGISTER_TYPE(TutorialOkStay) {
  t.Field("level", &TutorialOkStay::level);
  t.Field("target", &TutorialOkStay::target);
  t.Field("control", &TutorialOkStay::control);
}

}  // namespace fp
