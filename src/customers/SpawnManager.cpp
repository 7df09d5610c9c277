/*
 * Makes customers and cars at one spawn point and sends each to a target from an authored list.
 * Coffee and ski customers come on request, after a purchase or when other classes have finished
 * with an earlier customer, while Update tries the igloo and the parking on timers. The pending
 * lists cap the customers of each business, so whoever finishes with one must take its entry off
 * before asking for the next.
 */
#include "customers/SpawnManager.h"

#include <string>

#include "customers/NpcCarNavMesh.h"
#include "customers/NpcNavMesh.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

namespace fp {

namespace {

// The shop records' IDs of the businesses whose purchase starts customers coming.
constexpr int kSkiShop = 1001;
constexpr int kCoffeeShop = 1002;
constexpr int kIgloo = 1003;

// Entry `i` of an authored target array; empty when the array is too short or the entry unset.
Ref<Transform> Entry(const std::vector<Ref<Transform>>& list, int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return {};
  return list[static_cast<std::size_t>(i)];
}

}  // namespace

void SpawnManager::OnCreate() {
  // SpawnSnow and other classes reach the director through `Instance`, so it is set before this
  // object starts to listen for purchases.
  Instance = ref<SpawnManager>();
  BusinessEvents::Of(scene()).Listen(ref<SpawnManager>());
}

void SpawnManager::OnBusinessBought(int id) {
  // Buying the ski or coffee business sends its first customers from here. The igloo needs just
  // its flag, because the timer in Update then makes its customers.
  switch (id) {
    case kSkiShop:
      skiController = true;
      scene().tasks().Start(SpawnSnow(), token());
      break;
    case kCoffeeShop:
      coffeController = true;
      // One customer for each of tables 0 to 2 fills an empty pending list to its cap of three;
      // later ones are requested by NpcTable as it serves.
      NpcSpawnCoffe(0);
      NpcSpawnCoffe(1);
      NpcSpawnCoffe(2);
      break;
    case kIgloo:
      iglo1Controller = true;
      break;
    default:
      break;
  }
}

void SpawnManager::OnStart() {
  if (snowObject) snowObject->SetActive(false);
  // Overrides any value the field held before the start.
  snowTime = 300;
}

void SpawnManager::Update() {
  const float dt = deltaTime();
  if (iglo1Controller) {
    igloo1Time -= dt;
    if (igloo1Time <= 0) {
      NpcSpawnIglo1(0);
      // Rearmed whether or not a customer was made, so a refused attempt is repeated ten seconds
      // later.
      igloo1Time = 10;
    }
  }
  if (carController) {
    parkingTime -= dt;
    // Unlike the igloo's timer, this one keeps falling while the parking object has children. If
    // it has reached -4 when the last child goes, the next update sends a car without another
    // ten-second wait.
    if (parkingTime <= 0 && parkingObject && parkingObject->transform().childCount() == 0) {
      NpcCarSpawnParking(0);
      parkingTime = 10;
    }
  }
}

// Returns null when the template or the spawn point is unset, and callers then stop before they
// touch a list. The position comes from the spawn point, the rotation from the template.
GameObject* SpawnManager::MakeAtSpawn(const Ref<GameObject>& templ) {
  if (!templ || !spawnPoint) return nullptr;
  return &scene().Instantiate(*templ, spawnPoint->position(), templ->transform().rotation());
}

// `id` is both the index of the seat and the customer's `ID`, by which NpcTable later tells its
// own customers from others and takes them off `npcCoffe`.
void SpawnManager::NpcSpawnCoffe(int id) {
  if (npcCoffe.size() > 2) return;
  // A table number without a seat would send the customer nowhere and never free the slot.
  Ref<Transform> seat = Entry(coffeTransform, id);
  if (!seat) return;
  GameObject* npc = MakeAtSpawn(NpcPrefabs);
  if (!npc) return;
  npcCoffe.push_back(npc->ref());
  if (auto* walker = npc->GetComponent<NpcNavMesh>()) {
    walker->target = seat;
    walker->ID = id;
  }
  Log::Info("CCC: " + seat->gameObject().name());
}

// The argument is ignored: ski customers start at entry 2 of `skiTransform`. The new customer
// becomes a child of that slot at once, because NpcSki passes on or registers customers only while
// its slot has a child.
void SpawnManager::NpcSpawnSki(int /*id*/) {
  if (npcSki.size() > 2) return;
  Ref<Transform> slot = Entry(skiTransform, 2);
  if (!slot) return;
  GameObject* npc = MakeAtSpawn(NpcPrefabs);
  if (!npc) return;
  npcSki.push_back(npc->ref());
  auto* walker = npc->GetComponent<NpcNavMesh>();
  if (walker) walker->target = slot;
  npc->transform().SetParent(slot.get());
  if (walker) walker->ID = 2;
}

// A new customer enters both the pending list and the igloo's children, and either one is enough
// to hold back the next.
void SpawnManager::NpcSpawnIglo1(int /*_count*/) {
  if (!npcIglo1.empty()) return;
  Ref<Transform> igloo = Entry(Iglo1Transform, 0);
  if (!igloo) return;
  const std::size_t children = igloo->childCount();
  Log::Info(std::to_string(children));
  if (children != 0) return;
  GameObject* npc = MakeAtSpawn(NpcPrefabs);
  if (!npc) return;
  npcIglo1.push_back(npc->ref());
  auto* walker = npc->GetComponent<NpcNavMesh>();
  if (walker) walker->target = igloo;
  npc->transform().SetParent(igloo.get());
  if (walker) walker->ID = 0;
}

// No pending list limits the cars. The timer and the test for a free parking object are in Update,
// so a direct call skips both.
void SpawnManager::NpcCarSpawnParking(int /*id*/) {
  Ref<Transform> slot = Entry(parkingTransform, 2);
  if (!slot) return;
  GameObject* car = MakeAtSpawn(NpcCarPrefabs);
  if (!car) return;
  auto* driver = car->GetComponent<NpcCarNavMesh>();
  if (driver) driver->target = slot;
  car->transform().SetParent(slot.get());
  if (driver) driver->ID = 2;
}

// Gate numbers differ from the shop IDs above: 0 is coffee, 1 ski, 2 the igloo. The ski and coffee
// flags are set here without sending anyone, whereas the igloo flag starts its timer in Update.
void SpawnManager::GateControl(int id) {
  Log::Info("GateControll");
  if (id == 2) iglo1Controller = true;
  if (id == 1) skiController = true;
  if (id == 0) coffeController = true;
}

// The three customers share one spawn point and one first slot, and the waits space them two
// seconds apart. Three also fills an empty ski list to its cap.
Task SpawnManager::SpawnSnow() {
  // Each step goes through Instance, the director the game talks to.
  if (Instance) Instance->NpcSpawnSki(2);
  co_await Wait(2);
  if (Instance) Instance->NpcSpawnSki(2);
  co_await Wait(2);
  if (Instance) Instance->NpcSpawnSki(2);
}

void SpawnManager::SpawnSnowa() {
  StartTask(SpawnSnow());
}

void SpawnManager::SnowObjectControll() {
  // With `snowTime` at 300, the object is hidden from 150 on; at 300 the ski flag is cleared as
  // well and the count starts again from zero.
  if (skiTimeControl >= snowTime / 2 && snowObject) snowObject->SetActive(false);
  if (skiTimeControl >= snowTime) {
    skiController = false;
    skiTimeControl = 0;
    Log::Info("Ski Süre bitti spawn olamaz artık yollar kapandı");
  }
}

namespace {

// Every target entry a spawn uses must be set, or the spawn quietly makes nobody.
void CheckTargets(const SceneCheckContext& ctx, const char* field,
                  const std::vector<Ref<Transform>>& list, std::size_t needed, Warnings& out) {
  // With `needed` 3 and a list of two entries, the second unset, the loop ends after index 1 with
  // `set` at 1, and the warning reports 1 of the first 3.
  std::size_t set = 0;
  for (std::size_t i = 0; i < needed && i < list.size(); ++i) set += list[i] ? 1 : 0;
  if (set < needed)
    out.push_back(ctx.path() + ": SpawnManager." + field + " sets " + std::to_string(set) +
                  " of the first " + std::to_string(needed) +
                  " entries; spawns to a missing entry make nobody");
}

void CheckDirector(const SpawnManager& d, const SceneCheckContext& ctx, Warnings& out) {
  // The counts reach the highest index a spawn uses: entry 2 for coffee, ski and cars, entry 0 for
  // the igloo. Raise them together with those indexes.
  CheckTargets(ctx, "coffeTransform", d.coffeTransform, 3, out);
  CheckTargets(ctx, "skiTransform", d.skiTransform, 3, out);
  CheckTargets(ctx, "Iglo1Transform", d.Iglo1Transform, 1, out);
  CheckTargets(ctx, "parkingTransform", d.parkingTransform, 3, out);
  if (d.parkingObject && d.parkingObject->transform().childCount() != 0)
    out.push_back(ctx.path() + ": SpawnManager.parkingObject " + d.parkingObject->path() +
                  " has child objects in the scene; cars come only while it has none");
  if (!d.spawnPoint) out.push_back(ctx.path() + ": SpawnManager.spawnPoint is not set");
  // The templates must carry their walking behaviours.
  if (!d.NpcPrefabs || !d.NpcPrefabs->GetComponent<NpcNavMesh>())
    out.push_back(ctx.path() + ": SpawnManager.NpcPrefabs does not carry NpcNavMesh");
  if (!d.NpcCarPrefabs || !d.NpcCarPrefabs->GetComponent<NpcCarNavMesh>())
    out.push_back(ctx.path() + ": SpawnManager.NpcCarPrefabs does not carry NpcCarNavMesh");
}

}  // namespace

FP_REGISTER_TYPE(SpawnManager) {
  t.Field("npcCoffe", &SpawnManager::npcCoffe);
  t.Field("npcSki", &SpawnManager::npcSki);
  t.Field("npcIglo1", &SpawnManager::npcIglo1);
  t.Field("NpcPrefabs", &SpawnManager::NpcPrefabs);
  t.Field("NpcCarPrefabs", &SpawnManager::NpcCarPrefabs);
  t.Field("spawnPoint", &SpawnManager::spawnPoint);
  t.Field("igloo1Time", &SpawnManager::igloo1Time);
  t.Field("parkingTime", &SpawnManager::parkingTime);
  t.Field("snowTime", &SpawnManager::snowTime);
  t.Field("skiTimeControl", &SpawnManager::skiTimeControl);
  t.Field("snowObject", &SpawnManager::snowObject);
  t.Field("parkingObject", &SpawnManager::parkingObject);
  t.Field("coffeTransform", &SpawnManager::coffeTransform);
  t.Field("skiTransform", &SpawnManager::skiTransform);
  t.Field("Iglo1Transform", &SpawnManager::Iglo1Transform);
  t.Field("parkingTransform", &SpawnManager::parkingTransform);
  t.Field("coffeController", &SpawnManager::coffeController);
  t.Field("skiController", &SpawnManager::skiController);
  t.Field("iglo1Controller", &SpawnManager::iglo1Controller);
  t.Field("carController", &SpawnManager::carController);
  t.Op("SpawnSnowa", &SpawnManager::SpawnSnowa);
  t.Op("SnowObjectControll", &SpawnManager::SnowObjectControll);
  t.Check(CheckDirector);
}

}  // namespace fp
