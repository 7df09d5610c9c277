#include "core/GameManager.h"

#include "core/MoneyManager.h"
#include "core/ObjectControl.h"
#include "platform/Keyboard.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

namespace fp {

void GameManager::OnCreate() {
  Instance = ref<GameManager>();
  scene().SetTargetFrameRate(60);
  if (SaveSystem) SaveSystem->Open();
}

void GameManager::Update() {
  if (!DebugKeys::enabled || !SaveSystem) return;
  if (GetKeyDown(scene(), Key::K)) {
    SaveSystem->ClearData();
    // What the running game holds only in memory follows the clear; else the next quit or pause
    // would write it back over the cleared save.
    if (MoneyManager::Instance && MoneyManager::Instance->tookBalance())
      MoneyManager::Instance->MONEY = SaveSystem->Money;
    for (ObjectControl* zone : scene().FindObjectsOfType<ObjectControl>())
      for (const ShopDatas& shop : SaveSystem->shops)
        if (shop.ID == zone->ID && !zone->objectSell) zone->RestorePrice(shop.price);
  }
  if (GetKeyDown(scene(), Key::M)) SaveSystem->Save();
}

bool SaveProgressNow() {
  GameManager* game = GameManager::Instance.get();
  if (!game || !game->SaveSystem || !game->SaveSystem->opened()) return true;
  ::fp::SaveSystem& store = *game->SaveSystem;
  // A zone hands its price over only when the player leaves it; the coins already taken from the
  // wallet must not vanish with a quit while standing in it. A zone that has not started yet
  // holds no price of its own, and a bought business (price 0 on record) stays bought.
  auto bought = [&](int id) {
    for (const ShopDatas& shop : store.shops)
      if (shop.ID == id && shop.price == 0) return true;
    return false;
  };
  for (ObjectControl* zone : game->scene().FindObjectsOfType<ObjectControl>())
    if (zone->started() && !zone->objectSell && !bought(zone->ID))
      store.ShopMoney(zone->ID, zone->sellPrice);
  if (MoneyManager::Instance)
    MoneyManager::Instance->MoneySave();
  else
    store.Save();
  return !store.lastSaveFailed();
}

FP_REGISTER_TYPE(GameManager) {
  t.Field("SaveSystem", &GameManager::SaveSystem);
}

}  // namespace fp
