#include "snow/ParkingStack.h"

#include "core/MoneyManager.h"
#include "core/PlayerLink.h"
#include "core/ProductionBar.h"
#include "customers/NpcCarNavMesh.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Ui.h"
#include "snow/ParkingTrig.h"

#include <algorithm>

namespace fp {

namespace {

constexpr float kNextCycle = 5.0f;  // countdown after each completed cycle
constexpr int kCarPayment = 15;

// The car waiting at `head`: its first child, when that is a car.
NpcCarNavMesh* WaitingCar(const Ref<Transform>& head) {
  if (!head) return nullptr;
  Transform* first = head->GetChild(0);
  return first ? first->gameObject().GetComponent<NpcCarNavMesh>() : nullptr;
}

}  // namespace

void ParkingStack::OnStart() {
  sellTime = 1;
  if (sellBarUI) sellBarUI->SetActive(false);
}

void ParkingStack::ShowBar(bool on) {
  if (sellBarUI && sellBarUI->activeSelf() != on) sellBarUI->SetActive(on);
}

void ParkingStack::OnTriggerStay(Collider& other) {
  if (!IsPlayer(other)) return;
  if (!target || target->childCount() == 0) return;
  AdvanceProductionBar(sellBarUI, sellBar, sellTime);
  if (sellTime > 0) return;

  sellTime = kNextCycle;
  ShowBar(false);
  for (std::size_t i = 0; i < targetPosition.size(); ++i) {
    const Ref<Transform>& place = targetPosition[i];
    auto* trig = place ? place->gameObject().GetComponent<ParkingTrig>() : nullptr;
    if (!trig || !trig->clearBool || trig->isBool) continue;
    // A place already promised to the car before is not free either, even though its car has not
    // been sent yet.
    const int index = static_cast<int>(i);
    if (std::find(sending_.begin(), sending_.end(), index) != sending_.end()) continue;
    NpcCarNavMesh* car = WaitingCar(target);
    if (car && car->target && car->target->gameObject().name() == "Parking1")
      StartTask(CarGo(index));
    return;
  }
}

void ParkingStack::OnTriggerExit(Collider&) {
  ShowBar(false);
}

Task ParkingStack::CarGo(int i) {
  sending_.push_back(i);
  co_await Wait(1);
  std::erase(sending_, i);
  if (static_cast<std::size_t>(i) >= targetPosition.size()) co_return;
  const Ref<Transform> place = targetPosition[static_cast<std::size_t>(i)];
  NpcCarNavMesh* car = WaitingCar(target);
  // The place may be gone, or the car with it; then nothing is sent and nothing is paid.
  if (!place || !car) co_return;
  car->target = place;
  car->transform().SetParent(place.get());
  if (auto* trig = place->gameObject().GetComponent<ParkingTrig>()) trig->isBool = true;
  if (MoneyManager::Instance && moneyStack)
    MoneyManager::Instance->MoneyStack(kCarPayment, *moneyStack, transform());
}

FP_REGISTER_TYPE(ParkingStack) {
  t.Field("target", &ParkingStack::target);
  t.Field("targetPosition", &ParkingStack::targetPosition);
  t.Field("sellBarUI", &ParkingStack::sellBarUI);
  t.Field("sellBar", &ParkingStack::sellBar);
  t.Field("moneyStack", &ParkingStack::moneyStack);
  t.Field("sellTime", &ParkingStack::sellTime);
}

}  // namespace fp
