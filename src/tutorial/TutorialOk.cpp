/*
 * Tells a touch by the player from other colliders and lets `level` choose between hiding the zone
 * and calling LevelPlus; a negative level does nothing.
 */
#include "tutorial/TutorialOk.h"

#include "core/PlayerLink.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "tutorial/TutorialManager.h"

namespace fp {

void TutorialOk::OnTriggerEnter(Collider& other) {
  if (!IsPlayer(other)) return;
  if (level == 0) {
    gameObject().SetActive(false);
  } else if (level > 0 && TutorialManager::Instance) {
    TutorialManager::Instance->LevelPlus(level);
  }
}

FP_REGISTER_TYPE(TutorialOk) {
  t.Field("level", &TutorialOk::level);
}

}  // namespace fp
