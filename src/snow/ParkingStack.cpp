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
  // A desk that misses its queue head, its places or its pile sends no car or pays nothing.
  t.Check([](const ParkingStack& desk, const SceneCheckContext& ctx, Warnings& out) {
    const std::string at = ctx.path() + ": ParkingStack.";
    if (!desk.target)
      out.push_back(at + "target is not set; no car is ever sent");
    else if (desk.target->gameObject().name() != "Parking1")
      out.push_back(at + "target " + desk.target->gameObject().path() +
                    " is not named \"Parking1\"; no car is ever sent");
    if (desk.targetPosition.empty())
      out.push_back(at + "targetPosition is empty; no car is ever sent");
    for (std::size_t i = 0; i < desk.targetPosition.size(); ++i) {
      const auto& p = desk.targetPosition[i];
      if (!p || !p->gameObject().GetComponent<ParkingTrig>())
        out.push_back(at + "targetPosition[" + std::to_string(i) + "] does not carry ParkingTrig");
    }
    if (!desk.sellBarUI) out.push_back(at + "sellBarUI is not set");
    if (!desk.sellBar) out.push_back(at + "sellBar is not set");
    if (!desk.moneyStack) out.push_back(at + "moneyStack is not set; parking pays nothing");
  });
}

}  // namespace fp
