/*
 * Restores both upgrade tracks from the preference store and sells their next levels. A purchase
 * goes through Pay first; only when that succeeds do the level, its stored value, the labels and
 * the blade change. OnStart builds the same view from the stored levels, so the level-to-price,
 * level-to-model and level-to-radius rules appear in both places and must agree. Update keeps the
 * price colours in step with the wallet and times out the refusal notice.
 */
#include "snow/UpgradeManager.h"

#include "core/MoneyManager.h"
#include "platform/Audio.h"
#include "platform/Registry.h"
#include "platform/Storage.h"
#include "platform/Ui.h"
#include "snow/CleanerController.h"
#include "snow/NavMeshController.h"

namespace fp {

namespace {

void Show(const Ref<UiText>& label, const std::string& text) {
  if (label) label->text = text;
}

// A price missing from the table gives an empty label, matching Pay, which refuses to sell at such
// an index.
std::string Price(const std::vector<int>& prices, std::size_t index) {
  return index < prices.size() ? std::to_string(prices[index]) : std::string();
}

void Disable(const Ref<UiButton>& button) {
  if (button) button->interactable = false;
}

// The cast drops the decimals that to_string would print for a float, giving "Speed: 9" and not
// "Speed: 9.000000".
std::string SpeedLabel(float speed) {
  return "Speed: " + std::to_string(static_cast<int>(speed));
}
std::string ScaleLabel(int scale) {
  return "Scale: " + std::to_string(scale);
}

}  // namespace

void UpgradeManager::OnStart() {
  speed = Prefs::GetFloat(speedSave);
  scale = Prefs::GetInt(scaleSave);
  // A stored speed of 7 or less is lifted to the first level, 8, and written back, so the store
  // and the view start from the same value.
  if (speed <= 7) {
    speed = 8;
    Prefs::SetFloat(speedSave, speed);
  }
  // Exact float comparison works because the levels are small whole numbers. Level minus 8 is the
  // price index: at level 9 the label shows speedMoney[1]. Any value outside the listed levels
  // leaves the labels and button untouched.
  if (speed == 8 || speed == 9 || speed == 10) {
    Show(speedMoneyText, Price(speedMoney, static_cast<std::size_t>(speed) - 8));
    Show(speedText, SpeedLabel(speed));
  } else if (speed == 11) {
    Show(speedMoneyText, "Full");
    Disable(speedMoneyButton);
    Show(speedText, SpeedLabel(speed));
  }
  switch (scale) {
    case 0:
      Prefs::SetInt(scaleSave, 0);
      Show(scaleMoneyText, Price(scaleMoney, 0));
      Show(scaleText, ScaleLabel(0));
      ShowBlade(0);
      // The radius is the blade level plus one, here and in UpgradeScale.
      SetRadius(1);
      break;
    case 1:
      Show(scaleMoneyText, Price(scaleMoney, 1));
      Show(scaleText, ScaleLabel(1));
      ShowBlade(1);
      SetRadius(2);
      break;
    case 2:
      Show(scaleMoneyText, "Full");
      Disable(scaleMoneyButton);
      Show(scaleText, ScaleLabel(2));
      ShowBlade(2);
      SetRadius(3);
      break;
    default:
      break;
  }
}

// Takes the price at `index` when the wallet holds it; a missing price or wallet buys nothing.
bool UpgradeManager::Pay(const std::vector<int>& prices, std::size_t index) {
  MoneyManager* wallet = MoneyManager::Instance.get();
  if (!wallet || index >= prices.size()) return false;
  const int price = prices[index];
  // Negative prices are refused because paying one would not take coins; the price lookups also
  // use -1 to mean that nothing is for sale.
  if (price < 0) return false;
  if (wallet->MONEY < price) {
    // Nothing of the upgrade changes; the player is only told why.
    if (noticeText) noticeText->text = "Not enough coins";
    // Each refused press restarts the full countdown, so the notice stays up while the player
    // keeps pressing.
    noticeLeft_ = noticeTime;
    return false;
  }
  wallet->MoneyDecals(price);
  Audio::Play("upgrade");
  wallet->MoneySave();
  return true;
}

int UpgradeManager::NextSpeedPrice() const {
  // This guard keeps the subtraction below from producing an index for a level that has no next
  // purchase.
  if (speed != 8 && speed != 9 && speed != 10) return -1;
  const auto i = static_cast<std::size_t>(speed) - 8;
  return i < speedMoney.size() ? speedMoney[i] : -1;
}

int UpgradeManager::NextScalePrice() const {
  if (scale != 0 && scale != 1) return -1;
  const auto i = static_cast<std::size_t>(scale);
  return i < scaleMoney.size() ? scaleMoney[i] : -1;
}

void UpgradeManager::Tint(const Ref<UiText>& label, int price) const {
  if (!label) return;
  const MoneyManager* wallet = MoneyManager::Instance.get();
  // The strict comparison matches Pay: a wallet holding exactly the price can buy. With no price
  // or no wallet the label keeps its normal colour.
  const bool cannotPay = price >= 0 && wallet && wallet->MONEY < price;
  label->color = cannotPay ? shortColor : priceColor;
}

void UpgradeManager::Update() {
  // Recomputed every frame, so the colours follow coins earned or spent elsewhere without any
  // notification.
  Tint(speedMoneyText, NextSpeedPrice());
  Tint(scaleMoneyText, NextScalePrice());
  if (noticeLeft_ > 0) {
    noticeLeft_ -= deltaTime();
    // The outer test fails once the time has run out, so the text is cleared a single time per
    // countdown.
    if (noticeLeft_ <= 0 && noticeText) noticeText->text.clear();
  }
}

void UpgradeManager::ShowBlade(std::size_t level) {
  // All models are hidden before one is shown, so no two blade levels are visible together. A
  // level without a model leaves them all hidden.
  for (auto& model : upgradeScaleObjects)
    if (model) model->SetActive(false);
  if (level < upgradeScaleObjects.size() && upgradeScaleObjects[level])
    upgradeScaleObjects[level]->SetActive(true);
}

void UpgradeManager::SetRadius(float radius) {
  if (cleanerController) cleanerController->radius = radius;
}

void UpgradeManager::UpgradeSpeed() {
  // One press buys at most one level, as the branches exclude each other. From level 9 it pays
  // speedMoney[1], shows speedMoney[2] as the next price and moves to 10. At level 11 nothing is
  // bought.
  if (speed == 10) {
    if (!Pay(speedMoney, 2)) return;
    Show(speedMoneyText, "Full");
    Disable(speedMoneyButton);
    speed = 11;
  } else if (speed == 9) {
    if (!Pay(speedMoney, 1)) return;
    Show(speedMoneyText, Price(speedMoney, 2));
    speed = 10;
  } else if (speed == 8) {
    if (!Pay(speedMoney, 0)) return;
    Show(speedMoneyText, Price(speedMoney, 1));
    speed = 9;
  } else {
    return;
  }
  // Reached only after a successful payment; refusals and levels with nothing to buy have already
  // returned.
  Prefs::SetFloat(speedSave, speed);
  Show(speedText, SpeedLabel(speed));
}

void UpgradeManager::UpgradeScale() {
  if (scale == 1) {
    if (!Pay(scaleMoney, 1)) return;
    Show(scaleMoneyText, "Full");
    Disable(scaleMoneyButton);
    scale = 2;
  } else if (scale == 0) {
    if (!Pay(scaleMoney, 0)) return;
    Show(scaleMoneyText, Price(scaleMoney, 1));
    scale = 1;
  } else {
    return;
  }
  const std::size_t level = static_cast<std::size_t>(scale);
  Prefs::SetInt(scaleSave, scale);
  Show(scaleText, ScaleLabel(scale));
  ShowBlade(level);
  // The navigation side keeps its current template when the list has none for the new level.
  if (navMeshController && level < upgradeScalePrefabs.size())
    navMeshController->circlePrefab = upgradeScalePrefabs[level];
  SetRadius(scale == 2 ? 3.0f : 2.0f);
}

FP_REGISTER_TYPE(UpgradeManager) {
  t.Field("navMeshController", &UpgradeManager::navMeshController);
  t.Field("cleanerController", &UpgradeManager::cleanerController);
  t.Field("speed", &UpgradeManager::speed);
  t.Field("speedSave", &UpgradeManager::speedSave);
  t.Field("scale", &UpgradeManager::scale);
  t.Field("scaleSave", &UpgradeManager::scaleSave);
  t.Field("speedText", &UpgradeManager::speedText);
  t.Field("scaleText", &UpgradeManager::scaleText);
  t.Field("speedMoneyText", &UpgradeManager::speedMoneyText);
  t.Field("scaleMoneyText", &UpgradeManager::scaleMoneyText);
  t.Field("speedMoney", &UpgradeManager::speedMoney);
  t.Field("scaleMoney", &UpgradeManager::scaleMoney);
  t.Field("speedMoneyButton", &UpgradeManager::speedMoneyButton);
  t.Field("scaleMoneyButton", &UpgradeManager::scaleMoneyButton);
  t.Field("upgradeScaleObjects", &UpgradeManager::upgradeScaleObjects);
  t.Field("upgradeScalePrefabs", &UpgradeManager::upgradeScalePrefabs);
  t.Field("priceColor", &UpgradeManager::priceColor);
  t.Field("shortColor", &UpgradeManager::shortColor);
  t.Field("noticeText", &UpgradeManager::noticeText);
  t.Field("noticeTime", &UpgradeManager::noticeTime);
  t.Op("UpgradeSpeed", &UpgradeManager::UpgradeSpeed);
  t.Op("UpgradeScale", &UpgradeManager::UpgradeScale);
}

}  // namespace fp
