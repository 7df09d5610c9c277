// The spawn director: makes every walking customer and customer car, keeps the pending lists that
// cap how many customers of a business are under way, and runs the igloo and parking spawners.
#pragma once

#include <vector>

#include "core/BusinessEvents.h"
#include "platform/Behaviour.h"

namespace fp {

class SpawnManager : public Behaviour, public BusinessListener {
 public:
  enum NpcCategory { CoffeShop = 0, SnowKits = 1 };

  inline static Ref<SpawnManager> Instance;

  // Pending customers per business; the visit's end removes them (coffee table, cable car, igloo).
  std::vector<Ref<GameObject>> npcCoffe;  // at most 3
  std::vector<Ref<GameObject>> npcSki;    // at most 3, oldest first
  std::vector<Ref<GameObject>> npcIglo1;  // at most 1

  Ref<GameObject> NpcPrefabs;     // walking customer template (NpcNavMesh)
  Ref<GameObject> NpcCarPrefabs;  // car template (NpcCarNavMesh)
  Ref<Transform> spawnPoint;

  float igloo1Time = 0;   // seconds to the next igloo attempt
  float parkingTime = 0;  // seconds to the next car attempt
  float snowTime = 300;   // length of the ski season, set again at start
  float skiTimeControl = 0;

  Ref<GameObject> snowObject;
  Ref<GameObject> parkingObject;  // cars come only while it has no children

  std::vector<Ref<Transform>> coffeTransform;    // seat per coffee table 0, 1, 2
  std::vector<Ref<Transform>> skiTransform;      // [2]: entry slot of the ski-shop queue
  std::vector<Ref<Transform>> Iglo1Transform;    // [0]: the igloo customer's target
  std::vector<Ref<Transform>> parkingTransform;  // [2]: entry slot of the parking queue

  bool coffeController = false;
  bool skiController = false;
  bool iglo1Controller = false;
  bool carController = false;

  // Becomes the Instance and listens for the businesses bought in its scene.
  void OnCreate() override;
  void OnStart() override;
  void Update() override;

  // A purchase zone was paid off: the ski-kit shop's queue fills, the coffee shop's three tables
  // get a customer each, the igloo opens for its customer.
  void OnBusinessBought(int id) override;

  void NpcSpawnCoffe(int id);
  void NpcSpawnSki(int id);
  void NpcSpawnIglo1(int _count);
  void NpcCarSpawnParking(int id);
  void GateControl(int id);
  // Tops the ski-shop queue up: three spawns, two seconds apart, each under the cap.
  Task SpawnSnow();
  void SpawnSnowa();
  void SnowObjectControll();

 private:
  // A copy of `templ` at the spawn point, or null when the template or spawn point is missing.
  GameObject* MakeAtSpawn(const Ref<GameObject>& templ);
};

}  // namespace fp
