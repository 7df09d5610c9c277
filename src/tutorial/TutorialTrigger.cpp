/*
 * Passes the player's entry on to LevelPlus, which itself ignores repeats, so the zone needs no
 * memory of having fired.
 */
#include "tutorial/TutorialTrigger.h"

#include "core/PlayerLink.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "tutorial/TutorialManager.h"

namespace fp {

void TutorialTrigger::OnTriggerEnter(Collider& other) {
  if (IsPlayer(other) && level > 0 && TutorialManager::Instance)
    TutorialManager::Instance->LevelPlus(level);
}

FP_REGISTER_TYPE(TutorialTrigger) {
  t.Field("level", &TutorialTrigger::level);
}

}  // namespace fp
