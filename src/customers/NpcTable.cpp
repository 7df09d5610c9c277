/*
 * Serves a coffee at one table and collects the payment after a delay. Customers entering the zone
 * are listed in inside_ and made children of the table's group, where WaitingCustomer looks for
 * them when the player arrives with a cup. Serve then sets `control`, which starts the countdown
 * in Update; when it ends, Update pays, sends the customer off and frees the table. Until then
 * isObject blocks a second serving.
 */
#include "customers/NpcTable.h"

#include <algorithm>

#include "core/MoneyManager.h"
#include "core/PlayerLink.h"
#include "customers/CoffeStack.h"
#include "customers/NpcNavMesh.h"
#include "customers/SpawnManager.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "player/PlayerMovement.h"
#include "tutorial/TutorialManager.h"

namespace fp {

void NpcTable::OnStart() {
  time = kPaymentDelay;
}

void NpcTable::Update() {
  // The countdown stands still unless a customer has been served.
  if (!control) return;
  time -= deltaTime();
  if (time > 0) return;

  if (MoneyManager::Instance)
    MoneyManager::Instance->MoneyStack(kPayment, moneyStack,
                                       Ref<Transform>(&transform(), gameObject().token()));

  // The served customer stands up and walks to the exit; the one seated after it stays.
  if (served_) {
    // The payment above does not depend on the customer still existing. The exit target also makes
    // WaitingCustomer pass over this customer from now on.
    if (auto* npc = served_->GetComponent<NpcNavMesh>()) {
      npc->target = npcCoffeFinishTarget;
      if (npc->_animator) npc->_animator->SetBool("Sit", false);
      npc->sitBool = false;
    }
  }
  served_ = {};
  // Finds the cup by position: first child of the group's second child. To reach the cup Serve
  // attached, this object must be that second child and the cup its first child.
  if (Transform* group = transform().parent())
    if (Transform* zone = group->GetChild(1))
      if (Transform* cup = zone->GetChild(0)) scene().Destroy(cup->gameObject());

  // Both flags fall together, so the table accepts a new serving only when the old one is paid and
  // cleared.
  control = false;
  isObject = false;
  time = kPaymentDelay;
}

void NpcTable::OnTriggerEnter(Collider& other) {
  GameObject& o = other.gameObject();
  if (o.CompareTag("Npc")) {
    inside_.push_back(o.ref());
    npcControl = true;
    o.transform().SetParent(transform().parent(), true);
    return;
  }
  if (!IsPlayer(o)) return;
  PlayerMovement* player = o.GetComponentInParent<PlayerMovement>();
  if (!player) return;

  // npcControl only says that some customer is in the zone, perhaps one passing through.
  // WaitingCustomer decides, and when it finds nobody the player keeps the cup.
  if (!isObject && !player->handList.empty() && npcControl)
    if (GameObject* customer = WaitingCustomer()) Serve(*player, *customer);
  // Checked after Serve, so handing over the last cup clears the flag too.
  if (player->handList.empty()) player->handGlass = false;
}

GameObject* NpcTable::WaitingCustomer() const {
  const Transform* group = transform().parent();
  if (!group) return nullptr;
  // This table's seat, where the director sends its customers.
  const Transform* seat = nullptr;
  // Without a director or with an ID outside its list there is no seat, and the seat test below is
  // skipped.
  if (spawnManager && ID >= 0 && static_cast<std::size_t>(ID) < spawnManager->coffeTransform.size())
    seat = spawnManager->coffeTransform[static_cast<std::size_t>(ID)].get();
  GameObject* waiting = nullptr;
  // The first two children are passed over. A seated customer wins over an earlier one still
  // walking: with child 2 walking and child 3 seated, child 3 is returned; with nobody seated,
  // child 2.
  for (std::size_t i = 2; i < group->childCount(); ++i) {
    GameObject& o = group->GetChild(i)->gameObject();
    const auto* npc = o.GetComponent<NpcNavMesh>();
    // A paid customer, of this table or one passing from another, is no longer waiting; nor is
    // a customer passing on its way to another table.
    if (npc && npc->target && npc->target == npcCoffeFinishTarget) continue;
    if (npc && npc->ID != ID) continue;
    // Only a customer on its way to this table's seat sits here: a customer of another business
    // (a ski customer's ID may be this table's number) is never served a coffee.
    if (seat && (!npc || npc->target.get() != seat)) continue;
    if (npc && npc->sitBool) return &o;
    if (!waiting) waiting = &o;
  }
  return waiting;
}

// The caller must make sure handList is not empty, since the last cup is taken without a check.
void NpcTable::Serve(PlayerMovement& player, GameObject& customer) {
  isObject = true;
  control = true;
  served_ = customer.ref();
  hand = player.handList.back();
  player.handList.pop_back();
  Audio::Play("cup_serve");
  if (hand) {
    if (target) scene().tweens().Move(hand->transform(), target->position(), 0.1f);
    hand->transform().SetParent(&transform());
  }
  // `level` is also the next free tray slot: going from 3 to 2 lets the next cup take slot 2.
  if (coffeStack) coffeStack->level -= 1;

  if (TutorialManager::Instance) TutorialManager::Instance->CoffeAnimGet();

  if (spawnManager) {
    auto& pending = spawnManager->npcCoffe;
    // Removes every pending customer with this table's ID before a new one is requested for it.
    // Empty references stay in the list.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [this](const Ref<GameObject>& npc) {
                                   const NpcNavMesh* walker =
                                       npc ? npc->GetComponent<NpcNavMesh>() : nullptr;
                                   return walker && walker->ID == ID;
                                 }),
                  pending.end());
  }
  if (SpawnManager::Instance) SpawnManager::Instance->NpcSpawnCoffe(ID);
}

void NpcTable::OnTriggerExit(Collider& other) {
  GameObject& o = other.gameObject();
  if (!o.CompareTag("Npc")) return;
  // Destroyed customers are dropped here as well, so they cannot keep npcControl true. With two
  // inside and one leaving, it stays true.
  std::erase_if(inside_, [&o](const Ref<GameObject>& r) { return !r || r.get() == &o; });
  npcControl = !inside_.empty();
}

// inside_ and served_ are not registered. A value given for `time` is replaced in OnStart.
FP_REGISTER_TYPE(NpcTable) {
  t.Field("spawnManager", &NpcTable::spawnManager);
  t.Field("coffeStack", &NpcTable::coffeStack);
  t.Field("isObject", &NpcTable::isObject);
  t.Field("target", &NpcTable::target);
  t.Field("npcCoffeFinishTarget", &NpcTable::npcCoffeFinishTarget);
  t.Field("hand", &NpcTable::hand);
  t.Field("moneyStack", &NpcTable::moneyStack);
  t.Field("time", &NpcTable::time);
  t.Field("control", &NpcTable::control);
  t.Field("npcControl", &NpcTable::npcControl);
  t.Field("ID", &NpcTable::ID);
}

}  // namespace fp
