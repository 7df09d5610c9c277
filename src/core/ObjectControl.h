// A purchase zone in front of a locked business: while the player stands in it, one coin per
// physics step goes from the wallet into the zone's price and coins fly into the zone; at price 0
// the business is shown, the zone removes itself, the purchase is saved and customers start coming.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Ui.h"

namespace fp {

class MoneyManager;
class PlayerLink;

class ObjectControl : public Behaviour {
 public:
  int ID = 0;                      // the shop record of the save store
  Ref<MoneyManager> moneyManager;  // balance test and spending
  Ref<PlayerLink> playerMovement;  // makes the flying coins
  bool objectSell = false;         // bought: takes no more coins
  Ref<GameObject> sellBarUI;       // hidden at start and at purchase
  Ref<GameObject> spawnObject;     // the business this zone unlocks
  Ref<UiImage> sellBar;            // nothing reads it
  int sellPrice = 0;               // still to pay; from the shop record at start
  Ref<UiText> sellPriceText;       // shows sellPrice
  float _time = 0;                 // seconds to the next flying coin
  float sellTime = 0;              // sellPrice at start; nothing reads it

  static constexpr float kCoinInterval = 0.15f;

  // Restores the remaining price, or shows the business and removes the zone when bought earlier.
  void OnStart() override;
  // One coin per physics step while the player stands here and a price is left to pay.
  void OnTriggerStay(Collider& other) override;
  // Saves the remaining price together with the balance.
  void OnTriggerExit(Collider& other) override;
  // Sets the remaining price and its label (the save store was cleared); does not save.
  void RestorePrice(int price);

 private:
  void ShowPrice();
  void Purchase();
  void SaveProgress();
};

}  // namespace fp
