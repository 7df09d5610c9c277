#include "core/ObjectControl.h"

#include <cstdio>
#include <string>

#include "core/BusinessEvents.h"
#include "core/GameManager.h"
#include "core/MoneyManager.h"
#include "core/PlayerLink.h"
#include "core/SaveSystem.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

namespace fp {

namespace {

SaveSystem* Store() {
  return GameManager::Instance && GameManager::Instance->SaveSystem
             ? GameManager::Instance->SaveSystem.get()
             : nullptr;
}

void SetShown(const Ref<GameObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}

}  // namespace

void ObjectControl::ShowPrice() {
  if (sellPriceText) sellPriceText->text = std::to_string(sellPrice);
}

void ObjectControl::RestorePrice(int price) {
  sellPrice = price;
  ShowPrice();
}

void ObjectControl::OnStart() {
  sellTime = static_cast<float>(sellPrice);
  SetShown(sellBarUI, false);
  SetShown(spawnObject, false);
  char number[16];
  std::snprintf(number, sizeof number, "%d", ID);
  Log::Info(number);
  SaveSystem* store = Store();
  if (!store) return;
  for (const ShopDatas& shop : store->shops) {
    if (shop.ID != ID) continue;
    if (shop.price != 0) {
      sellPrice = shop.price;
      ShowPrice();
    } else {
      // Bought in an earlier session: the business stands, the zone goes. The spawn director is
      // not told; the business's customers come back once the plough reopens its road.
      SetShown(spawnObject, true);
      scene().Destroy(gameObject());
    }
  }
}

void ObjectControl::OnTriggerStay(Collider& other) {
  if (!IsPlayer(other) || objectSell || !moneyManager || moneyManager->MONEY <= 0) return;
  // Only a zone with something left to pay takes coins. A zone without a shop record keeps
  // price 0, and a damaged record may restore a price below 0: neither has anything to sell,
  // and buying one for a coin would save nothing and lock the business again next launch.
  if (sellPrice <= 0) return;
  Log::Info("Girdi");
  --sellPrice;
  Audio::Play("zone_coin", 1.0f + 1.0f / (1.0f + 0.05f * static_cast<float>(sellPrice)));
  ShowPrice();
  moneyManager->MoneyDecals(1);
  _time -= deltaTime();
  if (_time <= 0) {
    if (playerMovement) playerMovement->MoneyMoveSell(transform());
    _time = kCoinInterval;
  }
  if (sellPrice > 0) return;
  Purchase();
}

void ObjectControl::Purchase() {
  SetShown(sellBarUI, false);
  objectSell = true;
  Log::Info("Satın Aldık");
  Audio::Play("business_open");
  SetShown(spawnObject, true);
  scene().Destroy(gameObject());
  SaveProgress();

  // The business's customers start coming (the spawn director listens).
  BusinessEvents::Of(scene()).BusinessBought(ID);
}

void ObjectControl::SaveProgress() {
  SaveSystem* store = Store();
  if (!store) return;
  // One save per matching record, as the records are walked; ShopMoney sets every match at once.
  for (std::size_t i = 0; i < store->shops.size(); ++i) {
    if (store->shops[i].ID != ID) continue;
    store->ShopMoney(ID, sellPrice);
    if (MoneyManager::Instance) MoneyManager::Instance->MoneySave();
  }
}

void ObjectControl::OnTriggerExit(Collider& other) {
  if (!IsPlayer(other)) return;
  SaveProgress();
}

FP_REGISTER_TYPE(ObjectControl) {
  t.Field("ID", &ObjectControl::ID);
  t.Field("moneyManager", &ObjectControl::moneyManager);
  t.Field("playerMovement", &ObjectControl::playerMovement);
  t.Field("sellBarUI", &ObjectControl::sellBarUI);
  t.Field("spawnObject", &ObjectControl::spawnObject);
  t.Field("sellBar", &ObjectControl::sellBar);
  t.Field("sellPriceText", &ObjectControl::sellPriceText);
  // A zone must find its shop record in the store the start-up object opens.
  t.Check([](const ObjectControl& self, const SceneCheckContext& ctx, Warnings& out) {
    const SaveSystem* store = ctx.Once([](const SceneCheckContext& c) {
      const SaveSystem* found = nullptr;
      c.ForEachObject([&](GameObject& o) {
        if (found) return;
        if (auto* gm = o.GetComponent<GameManager>(); gm && gm->SaveSystem)
          found = gm->SaveSystem.get();
      });
      return found;
    });
    bool known = false;
    if (store)
      for (const ShopDatas& s : store->shops) known = known || s.ID == self.ID;
    if (!known)
      out.push_back(ctx.path() + ": ObjectControl.ID " + std::to_string(self.ID) +
                    " matches no shop record of the save store; the zone has no price, "
                    "takes no coin and its business stays locked");
  });
}

}  // namespace fp
