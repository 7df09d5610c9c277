// The wallet: the player's coin balance while the game runs, its label, its hand-over to the save
// store, and the two money effects (paper money dropped into a pile, a coin icon flying to the
// balance display).
#pragma once

#include "platform/Behaviour.h"
#include "platform/Tween.h"
#include "platform/Ui.h"

namespace fp {

class MoneyStack;

class MoneyManager : public Behaviour {
 public:
  inline static Ref<MoneyManager> Instance;

  int MONEY = 0;                   // the balance in coins; taken from the save store at start
  Ref<UiText> moneyText;           // shows the balance
  Ref<GameObject> moneyUiPrefabs;  // the coin icon of MoneyPlusUI
  Ref<GameObject> moneyPrefabs;    // the paper-money piece dropped into a pile
  Ref<GameObject> moneyCanvas;     // the overlay that receives the coin icons
  Ref<Transform> playerTransform;  // where a coin icon starts (on screen)
  Ref<Transform> moneyTransform;   // where a coin icon ends (the balance display)
  Ease easeType = kDefaultEase;    // ease of the coin icon's flight
  float spawnRan = 50;  // half-width in pixels of the square around the player's screen position

  void OnCreate() override;
  void OnStart() override;

  // Adds coins; the balance saturates at the 32-bit limits instead of wrapping. Does not save.
  void MoneyPlus(int count);
  // Spends coins when the balance allows it, else changes nothing. Does not save.
  void MoneyDecals(int count);
  // Refreshes the label and writes the balance to the save store and its file. Before the wallet
  // has taken its balance from the store (its OnStart), the store's balance is written as loaded:
  // a save that early must not put 0 over the saved coins.
  void MoneySave();
  // Whether OnStart has taken the balance from the save store.
  bool tookBalance() const { return tookBalance_; }
  // Drops count / 5 pieces of paper money into the pile on `moneyStackObject`, 0.2 s apart, into
  // consecutive slots after the pieces already lying there. `spawnTransform` is not used.
  void MoneyStack(int count, GameObject& moneyStackObject, Transform& spawnTransform);
  void MoneyStack(int count, const Ref<GameObject>& moneyStackObject,
                  const Ref<Transform>& spawnTransform);
  // Flies one coin icon from the player's screen position to the balance display.
  void MoneyPlusUI();

  // One piece: waits, lands in slot `slot` of the pile (8..15 stack a second, flatter layer) and
  // joins the pile's list.
  Task MoneySpawnDelay(Ref<GameObject> piece, Ref<::fp::MoneyStack> pile, float delay, int slot);

 private:
  void ShowMoney();
  bool tookBalance_ = false;
};

}  // namespace fp
