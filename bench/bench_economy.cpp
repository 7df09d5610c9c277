// The economy's hot operations with a counting allocator: a customer's payment into a money pile,
// the collection of a pile, and one paying physics step in a purchase zone. Each reports the heap
// allocations it makes next to those of the objects it creates (pieces, coins, their timed tasks
// and tweens), so that any allocation of its own shows up as a difference.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "core/MoneyManager.h"
#include "core/MoneyStack.h"
#include "core/ObjectControl.h"
#include "core/SaveSystem.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/Storage.h"

#include "../tests/support/CountingAllocator.h"

namespace fp {
namespace {

const char* kScene = R"({
  "assets": [ { "name": "SaveSystem", "components": [ { "type": "SaveSystem", "Money": 0,
      "shops": [ { "ID": 1004, "defaultPrice": 2000000000, "price": 2000000000 } ] } ] } ],
  "templates": [
    { "name": "MoneyPiece", "scale": [0.01, 0.01, 0.01], "components": [ { "type": "MeshRenderer" } ] },
    { "name": "Coin", "components": [ { "type": "MeshRenderer" } ] } ],
  "objects": [
    { "name": "Game", "components": [ { "type": "GameManager", "SaveSystem": "$SaveSystem" } ] },
    { "name": "Label", "components": [ { "type": "UiText" } ] },
    { "name": "Wallet", "components": [ { "type": "MoneyManager", "moneyText": "/Label",
        "moneyPrefabs": "@MoneyPiece" } ] },
    { "name": "Player", "tag": "Player", "position": [0, 2.75, -20],
      "components": [ { "type": "CharacterMover" },
                      { "type": "PlayerMovement", "MoneyPrefab": "@Coin",
                        "moneyTransform": "./CoinPoint", "moneyTransforma": "./CoinPoint" } ],
      "children": [ { "name": "CoinPoint", "position": [0, 1, 0.5] } ] },
    { "name": "Pile", "position": [10, 0, 0],
      "components": [ { "type": "BoxCollider", "isTrigger": true },
        { "type": "MoneyStack", "moneyStacks": ["./S0", "./S1", "./S2", "./S3", "./S4", "./S5", "./S6", "./S7"] } ],
      "children": [ { "name": "S0" }, { "name": "S1" }, { "name": "S2" }, { "name": "S3" },
                    { "name": "S4" }, { "name": "S5" }, { "name": "S6" }, { "name": "S7" } ] },
    { "name": "Zone", "position": [-10, 0, 0],
      "components": [ { "type": "BoxCollider", "isTrigger": true },
        { "type": "ObjectControl", "ID": 1004, "moneyManager": "/Wallet", "playerMovement": "/Player",
          "sellPriceText": "./Price" } ],
      "children": [ { "name": "Price", "components": [ { "type": "UiText" } ] } ] }
  ] })";

struct Economy {
  Economy() {
    Log::SetStderr(false);
    dir = (std::filesystem::temp_directory_path() /
           ("fp-bench-economy-" + std::to_string(::getpid())))
              .string();
    std::filesystem::create_directories(dir);
    Storage::SetDataDirectory(dir);
    if (!LoadSceneText(kScene, "bench", scene).ok) std::abort();
    scene.Awake();
    scene.Frame(1.0f / 60);
    wallet = scene.Find("/Wallet")->GetComponent<MoneyManager>();
    pileObject = scene.Find("/Pile");
    pile = pileObject->GetComponent<MoneyStack>();
    zone = scene.Find("/Zone")->GetComponent<ObjectControl>();
    playerCollider = scene.Find("/Player")->GetComponent<CharacterMover>();
    piece = scene.FindTemplate("MoneyPiece");
    coin = scene.FindTemplate("Coin");
  }
  ~Economy() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(1.0f / 60);
  }

  std::string dir;
  Scene scene;
  MoneyManager* wallet = nullptr;
  GameObject* pileObject = nullptr;
  MoneyStack* pile = nullptr;
  ObjectControl* zone = nullptr;
  Collider* playerCollider = nullptr;
  GameObject* piece = nullptr;
  GameObject* coin = nullptr;
};

// Allocations of copying a template once, as the operations do for every piece or coin.
double InstantiateAllocs(Economy& e, GameObject& templ) {
  long before = gAllocations;
  GameObject& copy = e.scene.Instantiate(templ);
  long made = gAllocations - before;
  e.scene.Destroy(copy);
  e.Frames(1);
  return static_cast<double>(made);
}

// A customer's payment of 15: three pieces, each with its timed task. Pieces land and are
// collected outside the timed region.
void BM_MoneyStackPayment(benchmark::State& state) {
  Economy e;
  const double perPiece = InstantiateAllocs(e, *e.piece);
  long allocs = 0, calls = 0;
  for (auto _ : state) {
    long before = gAllocations;
    e.wallet->MoneyStack(15, *e.pileObject, e.pileObject->transform());
    allocs += gAllocations - before;
    ++calls;
    state.PauseTiming();
    e.Frames(30);
    e.pile->moneyStackObject.clear();
    for (auto& s : e.pile->moneyStacks) s->transform().SetLocalPosition(Vec3{});
    e.Frames(100);
    state.ResumeTiming();
  }
  state.counters["allocs/payment"] = static_cast<double>(allocs) / static_cast<double>(calls);
  state.counters["allocs/piece copy"] = perPiece;
}
BENCHMARK(BM_MoneyStackPayment)->Iterations(300);

// The frame in which one piece lands (its timed task's step and two tweens), next to an idle
// frame of the same scene.
void BM_PieceLanding(benchmark::State& state) {
  Economy e;
  e.Frames(200);
  long idle = gAllocations;
  e.Frames(100);
  const double idlePerFrame = static_cast<double>(gAllocations - idle) / 100.0;
  long allocs = 0, landed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    e.wallet->MoneyStack(5, *e.pileObject, e.pileObject->transform());
    state.ResumeTiming();
    long before = gAllocations;
    e.scene.Frame(1.0f / 60);  // the task's wait of 0 ends in this frame
    allocs += gAllocations - before;
    ++landed;
    state.PauseTiming();
    if (e.pile->moneyStackObject.size() != 1) {
      state.SkipWithError("the piece did not land");
      break;
    }
    e.Frames(100);
    e.pile->moneyStackObject.clear();
    state.ResumeTiming();
  }
  state.counters["allocs/landing frame"] =
      static_cast<double>(allocs) / static_cast<double>(landed);
  state.counters["allocs/idle frame"] = idlePerFrame;
}
BENCHMARK(BM_PieceLanding)->Iterations(300);

// Collecting a pile of `range(0)` pieces: levelling, crediting, the burst. The save that every
// collection makes is measured on its own (BM_Save).
void BM_Collect(benchmark::State& state) {
  Economy e;
  const int pieces = static_cast<int>(state.range(0));
  long allocs = 0, saveAllocs = 0, runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int k = 0; k < pieces; k += 3) {
      e.wallet->MoneyStack(15, *e.pileObject, e.pileObject->transform());
      e.Frames(30);
    }
    e.Frames(90);
    long s0 = gAllocations;
    e.wallet->MoneySave();
    saveAllocs += gAllocations - s0;
    state.ResumeTiming();
    long before = gAllocations;
    e.pile->OnTriggerEnter(*e.playerCollider);
    allocs += gAllocations - before;
    ++runs;
    state.PauseTiming();
    e.Frames(120);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(runs);
  state.counters["allocs/collection"] = static_cast<double>(allocs) / n;
  state.counters["allocs/save"] = static_cast<double>(saveAllocs) / n;
  state.counters["allocs/collection-save"] = static_cast<double>(allocs - saveAllocs) / n;
}
BENCHMARK(BM_Collect)->Arg(3)->Arg(24)->Iterations(100);

// One paying physics step of a purchase zone. Steps that launch a coin also copy the coin
// template and start its tween; the others must not allocate at all.
void BM_ZonePaymentStep(benchmark::State& state) {
  Economy e;
  const double perCoin = InstantiateAllocs(e, *e.coin);
  e.wallet->MONEY = 2000000000;
  long plainAllocs = 0, plainSteps = 0, coinAllocs = 0, coinSteps = 0, maxPlain = 0;
  int since = 0;
  for (auto _ : state) {
    std::size_t objects = e.scene.objectCount();
    long before = gAllocations;
    e.zone->OnTriggerStay(*e.playerCollider);
    long made = gAllocations - before;
    if (e.scene.objectCount() != objects) {
      coinAllocs += made;
      ++coinSteps;
    } else {
      plainAllocs += made;
      ++plainSteps;
      if (made > maxPlain) maxPlain = made;
    }
    if (++since == 600) {  // let the coins land and go
      since = 0;
      state.PauseTiming();
      e.Frames(70);
      state.ResumeTiming();
    }
  }
  state.counters["allocs/step"] =
      plainSteps ? static_cast<double>(plainAllocs) / static_cast<double>(plainSteps) : 0;
  state.counters["max allocs/step"] = static_cast<double>(maxPlain);
  state.counters["allocs/coin step"] =
      coinSteps ? static_cast<double>(coinAllocs) / static_cast<double>(coinSteps) : 0;
  state.counters["allocs/coin copy"] = perCoin;
}
BENCHMARK(BM_ZonePaymentStep);

// The balance operations themselves.
void BM_BalanceOps(benchmark::State& state) {
  Economy e;
  long before = gAllocations;
  for (auto _ : state) {
    e.wallet->MoneyPlus(5);
    e.wallet->MoneyDecals(3);
    benchmark::DoNotOptimize(e.wallet->MONEY);
  }
  state.counters["allocs"] = static_cast<double>(gAllocations - before);
}
BENCHMARK(BM_BalanceOps);

// A save of the store (every collection, zone exit and purchase makes one).
void BM_Save(benchmark::State& state) {
  Economy e;
  for (auto _ : state) e.wallet->MoneySave();
}
BENCHMARK(BM_Save)->Iterations(200);

}  // namespace
}  // namespace fp

BENCHMARK_MAIN();
