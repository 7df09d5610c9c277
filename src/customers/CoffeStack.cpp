/*
 * Turns the time a player spends in the trigger into cups on the carried tray. OnTriggerStay
 * advances sellTime through AdvanceProductionBar; once it has run out and there is room, a cup is
 * made, sent to its slot and added to the player's handList. The shared level is both the slot
 * index of the next cup and the limit on their number.
 */
#include "customers/CoffeStack.h"

#include <string>

#include "core/ProductionBar.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "player/PlayerMovement.h"

namespace fp {

namespace {

// Tray slot `i`, empty when the list is too short or the slot unset.
Ref<Transform> Slot(const std::vector<Ref<Transform>>& slots, int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= slots.size()) return {};
  return slots[static_cast<std::size_t>(i)];
}

}  // namespace

void CoffeStack::OnStart() {
  if (sellBarUI) sellBarUI->SetActive(false);
  sellTime = 1;
}

void CoffeStack::OnTriggerStay(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  PlayerMovement* player = other.gameObject().GetComponentInParent<PlayerMovement>();
  if (!player) return;

  AdvanceProductionBar(sellBarUI, sellBar, sellTime);
  // At level 3 the call ends here, before sellTime is set back to 1 and before a cup is made.
  if (sellTime > 0 || level > 2) return;

  sellTime = 1;
  if (sellBarUI) sellBarUI->SetActive(false);
  if (!coffePrefab) return;

  const Vec3 at = coffePrefabSpawn ? coffePrefabSpawn->position() : transform().position();
  GameObject& cup = scene().Instantiate(*coffePrefab, at, coffePrefab->transform().rotation());
  Log::Info("level 1: " + std::to_string(level));

  if (Ref<Transform> slot = Slot(targetPosition, level)) {
    // The callback runs after this call has returned, so it captures Refs and tests them before
    // use, as either object may be gone by then.
    Ref<CoffeStack> self = ref<CoffeStack>();
    Ref<GameObject> cupRef = cup.ref();
    scene().tweens().Move(cup.transform(), slot->position(), 0.1f).OnComplete([self, cupRef] {
      if (!self) return;
      // level was raised after the tween was set up, hence the level - 1 below: for the first cup
      // level is now 1 and the slot is 0.
      Log::Info("level2: " + std::to_string(self->level));
      // The slot the cup aimed at has moved with the player meanwhile.
      Ref<Transform> aimed = Slot(self->targetPosition, self->level - 1);
      if (cupRef && aimed) cupRef->transform().SetPosition(aimed->position());
    });
  }

  cup.transform().SetParent(target.get());
  player->handList.push_back(cup.ref());
  Audio::Play("cup_fill");
  ++level;
  player->handGlass = true;
}

void CoffeStack::OnTriggerExit(Collider& /*other*/) {
  if (sellBarUI && sellBarUI->activeSelf()) sellBarUI->SetActive(false);
}

FP_REGISTER_TYPE(CoffeStack) {
  t.Field("coffePrefab", &CoffeStack::coffePrefab);
  t.Field("coffePrefabSpawn", &CoffeStack::coffePrefabSpawn);
  t.Field("target", &CoffeStack::target);
  t.Field("targetPosition", &CoffeStack::targetPosition);
  t.Field("sellBarUI", &CoffeStack::sellBarUI);
  t.Field("sellBar", &CoffeStack::sellBar);
  t.Field("sellTime", &CoffeStack::sellTime);
  t.Field("level", &CoffeStack::level);
}

}  // namespace fp
