/*
 * Moves ski customers from slot to slot toward the cable car and sells them a kit on the way. The
 * object's name selects one of three handlers for as long as a collider stays inside, so a
 * customer held up by an occupied slot is tried again until the way is free. Occupancy is read
 * from the hierarchy: in the queues a customer becomes a child of the next slot when it is sent
 * there, not when it arrives, which reserves the place.
 */
#include "customers/NpcSki.h"

#include "core/MoneyManager.h"
#include "customers/NpcNavMesh.h"
#include "customers/SnowStack.h"
#include "customers/TeleferikStart.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "player/PlayerMovement.h"
#include "tutorial/TutorialManager.h"

namespace fp {

namespace {

bool Empty(const Ref<Transform>& t) {
  return t->childCount() == 0;
}

}  // namespace

void NpcSki::OnTriggerStay(Collider& other) {
  GameObject& o = other.gameObject();
  const std::string& name = gameObject().name();
  if (name == "Ski1" || name == "Ski2" || name == "Ski3") {
    ShopSlot(o);
  } else if (name == "Ski12" || name == "Ski13") {
    CableQueueSlot(o);
  } else if (name == "Ski11") {
    BoardingSlot(o);
  }
}

void NpcSki::ShopSlot(GameObject& o) {
  const bool holds = transform().childCount() > 0;
  if (o.CompareTag("Npc")) {
    NpcNavMesh* npc = o.GetComponentInParent<NpcNavMesh>();
    // A served customer still crossing the zone is skipped, or it would be registered again or
    // drawn back into the shop queue.
    if (!npc || npc->isObject || !holds) return;
    // A slot with a `target` waits until that one is empty, then passes the customer on and
    // registers it as well. A slot without one registers the customer where it stands.
    if (target) {
      if (!Empty(target)) return;
      npc->target = target;
      npc->transform().SetParent(target.get(), true);
    }
    targetNPC = npc->gameObject().ref();
    handPosition = npc->handTransform;
    return;
  }
  if (!o.CompareTag("Player")) return;
  PlayerMovement* player = o.GetComponentInParent<PlayerMovement>();
  if (!player) return;
  // This runs repeatedly while the player stands here; `isObject` holds it to one hand-over until
  // a customer leaves the zone.
  if (!isObject && !player->handListSnow.empty() && targetNPC) HandOver(*player);
  if (player->handList.empty()) player->handGlass = false;
}

// Relies on ShopSlot having checked that `targetNPC` is set and that the player carries at least
// one kit.
void NpcSki::HandOver(PlayerMovement& player) {
  NpcNavMesh* npc = targetNPC->GetComponent<NpcNavMesh>();
  // A customer already served (by this slot or another one) gets no second kit and pays once.
  if (npc && npc->isObject) return;

  isObject = true;
  hand = player.handListSnow.back();
  if (hand) {
    if (handPosition) {
      hand->transform().SetPosition(handPosition->position());
      hand->transform().SetEulerAngles(handPosition->eulerAngles());
      hand->transform().SetParent(handPosition->parent(), true);
    } else {
      hand->transform().SetParent(&targetNPC->transform(), true);
    }
  }
  player.handListSnow.pop_back();
  Audio::Play("kit_handover");

  if (snowStack) {
    if (snowStack->snowHandTransform) {
      Transform& top = *snowStack->snowHandTransform;
      // Undoes the rise SnowStack adds for each kit. With three settled kits the top is 0.6 above
      // its base, and this brings it down to 0.4, where the next kit belongs.
      top.SetPosition(top.position() - Vec3{0, SnowStack::kKitHeight, 0});
    }
    snowStack->level -= 1;
  }

  if (npc) {
    npc->target = target13;
    npc->isObject = true;
  }
  // Leaving the shop slot's children lets the customer behind move up, and the new parent counts
  // as occupied from now on.
  targetNPC->transform().SetParent(target13.get(), true);

  if (player.handListSnow.empty()) player.handSnow = false;
  if (TutorialManager::Instance) TutorialManager::Instance->SnowAnimGet();
  if (MoneyManager::Instance)
    MoneyManager::Instance->MoneyStack(kPayment, moneyStack,
                                       Ref<Transform>(&transform(), gameObject().token()));
}

void NpcSki::CableQueueSlot(GameObject& o) {
  // Without children the slot has already passed its customer on, so further calls while that
  // customer walks out change nothing.
  if (!o.CompareTag("Npc") || !target || !Empty(target) || transform().childCount() == 0) return;
  NpcNavMesh* npc = o.GetComponentInParent<NpcNavMesh>();
  if (!npc) return;
  npc->target = target;
  npc->transform().SetParent(target.get(), true);
}

void NpcSki::BoardingSlot(GameObject& o) {
  if (!o.CompareTag("Npc") || !target) return;
  if (!TeleferikStart::Instance || !TeleferikStart::Instance->levelBool) return;
  if (!Empty(target) || transform().childCount() == 0) return;
  NpcNavMesh* npc = o.GetComponentInParent<NpcNavMesh>();
  if (!npc) return;
  npc->target = target;
  // Detaching frees this slot for the next in line. The customer has no parent until NpcTeleferik
  // puts it under a cabin.
  npc->transform().SetParent(nullptr, true);
}

void NpcSki::OnTriggerExit(Collider& other) {
  if (other.gameObject().CompareTag("Npc")) isObject = false;
}

FP_REGISTER_TYPE(NpcSki) {
  t.Field("target", &NpcSki::target);
  t.Field("target13", &NpcSki::target13);
  t.Field("snowStack", &NpcSki::snowStack);
  t.Field("moneyStack", &NpcSki::moneyStack);
  t.Field("isObject", &NpcSki::isObject);
  t.Field("targetNPC", &NpcSki::targetNPC);
  t.Field("handPosition", &NpcSki::handPosition);
  t.Field("hand", &NpcSki::hand);
}

}  // namespace fp
