/*
 * Turns cleared snow into a load and the load into coins. SnowPlus raises snowCount and SnowDecal
 * lowers it; both then bring the gauge, the full-load notice and the heap into line.
 * SnowSellGarage drives the selling: contact with the plough calls SnowDecal again and again, and
 * leaving the zone asks the wallet to save. OnCreate publishes Instance, through which code such
 * as the parking places reads the load.
 */
#include "snow/SnowSell.h"

#include <cstdint>
#include <limits>

#include "core/MoneyManager.h"
#include "platform/Audio.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace fp {

namespace {

constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr float kGaugeFull = 100.0f;  // the gauge shows the load out of 100 units
constexpr float kColourTime = 1.0f;   // seconds of the gauge's colour change while filling

// The load is a 32-bit count; sums saturate instead of wrapping.
int AddClamped(int a, std::int64_t b) {
  // Added in 64 bits so the range can be tested before narrowing: 2147483647 + 1 stays 2147483647.
  std::int64_t v = static_cast<std::int64_t>(a) + b;
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Grows the list with zeros up to `index`, so a shape with fewer weights can still be written. A
// later growth may move the storage, so use the reference at once and don't keep it.
float& Weight(ShapeLook& shape, std::size_t index) {
  std::vector<float>& w = shape.blendShapeWeights();
  if (w.size() <= index) w.resize(index + 1, 0.0f);
  return w[index];
}

}  // namespace

void SnowSell::OnCreate() {
  Instance = ref<SnowSell>();
}

void SnowSell::OnStart() {
  snowCount = 0;
  maxSnowCount = 100;
  if (snowCanvas) snowCanvas->SetFillAmount(0.0f);
  if (snowText2) snowText2->gameObject().SetActive(false);
}

void SnowSell::SnowPlus(int snowValue) {
  Log::Info("Kar Miktarı Arttı");
  if (snowCount >= maxSnowCount) return;
  snowCount = AddClamped(snowCount, snowValue);
  // Reached only by the call that fills the load, as later ones return above, so the sound plays
  // once per filling.
  if (snowCount >= maxSnowCount) Audio::Play("load_full");
  if (snowCanvas) {
    snowCanvas->SetFillAmount(static_cast<float>(snowCount) / kGaugeFull);
    auto colourTween = [this](Color to) {
      // The tween runs on after this call, so its callbacks hold their own Ref and test it each
      // time.
      Ref<UiImage> gauge = snowCanvas;
      scene().tweens().ColorTo(
          gauge->gameObject(), [gauge] { return gauge ? gauge->color : Color{}; },
          [gauge](Color c) {
            if (gauge) gauge->color = c;
          },
          to, kColourTime);
    };
    if (snowCount <= 50)
      snowCanvas->color = kGreen;
    else if (snowCount < 100)
      colourTween(colorOrange);
    else
      colourTween(kRed);
  }
  if (snowCount >= 100 && snowText2) snowText2->gameObject().SetActive(true);
  // The heap grows by 1 per call whatever `snowValue` is, which matches the count while the plough
  // passes 1.
  if (blendShape1) Weight(*blendShape1, 0) += 1;
  if (blendShape2) {
    ShapeLook& mesh = *blendShape2;
    Weight(mesh, 0) += 1;
    // Shapes 1 and 2 are set from shape 0, not from their own last value: shape 0 going from 4 to
    // 5 sets both to 6.
    Weight(mesh, 1) = Weight(mesh, 0) + 1;
    Weight(mesh, 2) = Weight(mesh, 0) + 1;
  }
}

void SnowSell::SnowDecal(int snowValue) {
  // The garage takes 2 a step, so this keeps its sales from going below 0: a load of 5 goes 5, 3,
  // 1 and the last unit stays.
  if (snowCount < 2) return;
  // The sale is paid into the authored wallet, else the running one; with no wallet at all the
  // snow stays in the plough rather than being taken for nothing.
  MoneyManager* wallet = moneyManager ? moneyManager.get() : MoneyManager::Instance.get();
  if (!wallet) return;
  if (snowText2) snowText2->gameObject().SetActive(false);
  // Widened before the minus sign, as the lowest int has no positive counterpart.
  snowCount = AddClamped(snowCount, -static_cast<std::int64_t>(snowValue));
  if (snowCanvas) {
    snowCanvas->SetFillAmount(static_cast<float>(snowCount) / kGaugeFull);
    if (snowCount <= 50)
      snowCanvas->color = kGreen;
    else if (snowCount < 100)
      snowCanvas->color = colorOrange;
    else
      snowCanvas->color = kRed;
  }
  if (blendShape1) Weight(*blendShape1, 0) -= 2;
  if (blendShape2) {
    ShapeLook& mesh = *blendShape2;
    Weight(mesh, 0) -= 2;
    Weight(mesh, 1) = Weight(mesh, 0) - 1;
    Weight(mesh, 2) = Weight(mesh, 0) - 1;
  }
  // One coin per step, not per unit: a load of 100 sold by twos pays 50.
  wallet->MoneyPlus(1);
  Audio::Play("sell_coin");
}

void SnowSell::SnowPlusUI() {}

void SnowSell::SnowRoadActiveToEnable() {
  for (auto& road : snowActiveRoadList)
    if (road)
      if (auto* obstacle = road->GetComponent<NavMeshObstacle>()) obstacle->SetEnabled(true);
  snowActiveRoadList.clear();
}

void SnowSellGarage::OnTriggerStay(Collider& other) {
  if (!other.gameObject().CompareTag("Vehicle")) return;
  if (snowSell) snowSell->SnowDecal(2);
}

void SnowSellGarage::OnTriggerExit(Collider&) {
  // SnowDecal asks for no save itself; the balance is saved on leaving the zone.
  if (MoneyManager::Instance) MoneyManager::Instance->MoneySave();
}

FP_REGISTER_TYPE(SnowSell) {
  t.Field("moneyManager", &SnowSell::moneyManager);
  t.Field("snowCount", &SnowSell::snowCount);
  t.Field("maxSnowCount", &SnowSell::maxSnowCount);
  t.Field("snowActiveRoadList", &SnowSell::snowActiveRoadList);
  t.Field("blendShape1", &SnowSell::blendShape1);
  t.Field("blendShape2", &SnowSell::blendShape2);
  t.Field("snowText2", &SnowSell::snowText2);
  t.Field("snowCanvas", &SnowSell::snowCanvas);
  t.Field("playerTransform", &SnowSell::playerTransform);
  t.Field("snowTransform", &SnowSell::snowTransform);
  t.Field("easeType", &SnowSell::easeType);
  t.Field("vehicleFront", &SnowSell::vehicleFront);
  t.Field("vehicleBack", &SnowSell::vehicleBack);
  t.Field("colorOrange", &SnowSell::colorOrange);
  t.Op("SnowPlusUI", &SnowSell::SnowPlusUI);
  t.Op("SnowRoadActiveToEnable", &SnowSell::SnowRoadActiveToEnable);
}

FP_REGISTER_TYPE(SnowSellGarage) {
  t.Field("snowSell", &SnowSellGarage::snowSell);
  t.Field("targetTransform", &SnowSellGarage::targetTransform);
}

}  // namespace fp
