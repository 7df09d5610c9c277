#include "snow/ParkingTrig.h"

#include "core/PlayerLink.h"
#include "customers/NpcCarNavMesh.h"
#include "platform/Graphics.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "player/PlayerMovement.h"
#include "snow/SnowSell.h"

#include <vector>

namespace fp {

namespace {

constexpr float kParkingStay = 50.0f;  // seconds a car stays on its place

}  // namespace

void ParkingTrig::OnStart() {
  SetMarking(ParkRedMaterial);
}

void ParkingTrig::SetMarking(Color c) {
  Transform* marking = transform().GetChild(0);
  if (!marking) return;
  if (auto* mesh = marking->gameObject().GetComponent<MeshRenderer>()) mesh->color = c;
}

void ParkingTrig::OnTriggerEnter(Collider& other) {
  GameObject& obj = other.gameObject();
  if (IsPlayer(obj)) {
    auto* player = obj.GetComponentInParent<PlayerMovement>();
    if (!player) player = PlayerMovement::Instance.get();
    const SnowSell* load = SnowSell::Instance.get();
    if (load && load->snowCount < load->maxSnowCount && player && player->vehicleBool) {
      clearBool = true;
      SetMarking(ParkGreenMaterial);
    }
    return;
  }
  if (obj.CompareTag("NpcCar")) {
    auto* car = obj.GetComponentInParent<NpcCarNavMesh>();
    if (!car || car->transform().parent() != &transform()) return;
    // Only a car that is parking here: one already sent to the exit may cross the place again on
    // its way out, and must not free the place under the next car.
    if (car->target.get() != &transform()) return;
    Ref<GameObject> carObject = car->gameObject().ref();
    // A car that slips out of the volume and back while parked keeps its first stay.
    for (const auto& c : staying_)
      if (c == carObject) return;
    staying_.push_back(carObject);
    StartTask(FinishCarParking(car->gameObject().ref()));
  }
}

Task ParkingTrig::FinishCarParking(Ref<GameObject> car) {
  co_await Wait(kParkingStay);
  if (car) {
    if (auto* driver = car->GetComponent<NpcCarNavMesh>()) driver->target = finishTarget;
  }
  isBool = false;
  std::erase_if(staying_, [&](const Ref<GameObject>& c) { return !c || c == car; });
}

FP_REGISTER_TYPE(ParkingTrig) {
  t.Field("finishTarget", &ParkingTrig::finishTarget);
  t.Field("ParkRedMaterial", &ParkingTrig::ParkRedMaterial);
  t.Field("ParkGreenMaterial", &ParkingTrig::ParkGreenMaterial);
  t.Field("clearBool", &ParkingTrig::clearBool);
  t.Field("isBool", &ParkingTrig::isBool);
  // A place that cannot send its car off or show its marking never frees up.
  t.Check([](const ParkingTrig& place, const SceneCheckContext& ctx, Warnings& out) {
    if (!place.finishTarget)
      out.push_back(ctx.path() + ": ParkingTrig.finishTarget is not set; parked cars never leave");
    Transform* marking = ctx.object().transform().GetChild(0);
    if (!marking || !marking->gameObject().GetComponent<MeshRenderer>())
      out.push_back(ctx.path() + ": ParkingTrig needs its marking (a MeshRenderer) as child 0");
  });
}

}  // namespace fp
