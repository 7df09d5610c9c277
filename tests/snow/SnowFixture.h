// Small scenes for the snow-clearing tests: the ring controller with its two area templates, the
// plough's load with its gauge, notice and heap meshes, the garage's unloading zone, and the
// upgrade view, on top of the core tests' economy scene (save store, wallet, player).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../core/EconomyFixture.h"
#include "platform/Graphics.h"
#include "platform/Navigation.h"
#include "platform/Ui.h"
#include "snow/NavMeshController.h"
#include "snow/SnowSell.h"

namespace fp::test {

// The ring controller alone, with circle and square templates (`maxCount` areas per ring) and a
// stand-in plough whose local rotation the placements copy.
inline std::string NavAreaSceneJson(int maxCount, const std::string& extra = "") {
  return R"({
  "templates": [
    { "name": "Circle", "scale": [0.5, 0.5, 0.5], "components": [ { "type": "MeshRenderer" } ] },
    { "name": "BigCircle", "scale": [3, 3, 3], "components": [ { "type": "MeshRenderer" } ] },
    { "name": "Square", "components": [ { "type": "MeshRenderer" } ] }
  ],
  "objects": [
    { "name": "Areas", "components": [ { "type": "NavMeshController", "circlePrefab": "@Circle",
        "squarePrefab": "@Square", "maxCount": )" +
         std::to_string(maxCount) + R"( } ] },
    { "name": "Plough", "position": [5, 0.7, 5], "rotation": [0, 90, 0] })" +
         extra + R"(
  ]
})";
}

// A scene woken up and stepped at 60 frames per second, over the data directory the test has set.
struct Stage : Harness {
  explicit Stage(const std::string& json) : Harness(CurrentDataDir{}) { (void)Load(json); }
  template <typename T>
  T& Get(const std::string& path) {
    GameObject* o = scene.Find(path);
    EXPECT_NE(o, nullptr) << path;
    T* c = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
};

// The plough's load: gauge, notice, two heap meshes with authored weights, the wallet of the
// economy scene; the garage's unloading zone at `kGarage` and a plough tagged "Vehicle" waiting
// at `kParked`.
inline const Vec3 kGarage{30, 2, 0};
inline const Vec3 kParked{30, 2, -30};

inline std::string SnowLoadObjects() {
  return R"({ "name": "Hud", "children": [
      { "name": "Gauge", "components": [ { "type": "Canvas" },
          { "type": "UiImage", "color": [0.2, 0.3, 0.4, 1] } ] },
      { "name": "Full", "components": [ { "type": "Canvas" },
          { "type": "UiText", "text": "FULL" } ] } ] },
    { "name": "Heap1", "components": [ { "type": "MeshRenderer", "blendShapes": [10] } ] },
    { "name": "Heap2", "components": [ { "type": "MeshRenderer", "blendShapes": [20, -5, 7] } ] },
    { "name": "Load", "components": [ { "type": "SnowSell", "moneyManager": "/Wallet",
        "snowCount": 42, "maxSnowCount": 7,
        "blendShape1": "/Heap1", "blendShape2": "/Heap2", "snowText2": "/Hud/Full",
        "snowCanvas": "/Hud/Gauge", "colorOrange": [1, 0.5, 0, 1] } ] },
    { "name": "Unload", "position": [30, 2, 0], "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4] },
        { "type": "SnowSellGarage", "snowSell": "/Load" } ] },
    { "name": "Plough", "tag": "Vehicle", "position": [30, 2, -30], "components": [
        { "type": "BoxCollider", "size": [1, 1, 1] }, { "type": "Rigidbody" } ] })";
}

}  // namespace fp::test

namespace fp::test {

// The upgrade view with its labels, buttons and three blade models, the plough's blade and the
// ring controller; `speedMoney` 100, 200, 300 and `scaleMoney` 400, 800 unless given.
inline std::string UpgradeObjects(const std::string& speedMoney = "[100, 200, 300]",
                                  const std::string& scaleMoney = "[400, 800]") {
  return R"({ "name": "View", "children": [
      { "name": "Speed", "components": [ { "type": "Canvas" }, { "type": "UiText", "text": "s?" } ] },
      { "name": "Scale", "components": [ { "type": "Canvas" }, { "type": "UiText", "text": "b?" } ] },
      { "name": "SpeedPrice", "components": [ { "type": "Canvas" }, { "type": "UiText", "text": "sp?" } ] },
      { "name": "ScalePrice", "components": [ { "type": "Canvas" }, { "type": "UiText", "text": "bp?" } ] },
      { "name": "SpeedBuy", "components": [ { "type": "Canvas" },
          { "type": "UiButton", "target": "/Upgrades", "op": "UpgradeSpeed" } ] },
      { "name": "ScaleBuy", "components": [ { "type": "Canvas" },
          { "type": "UiButton", "target": "/Upgrades", "op": "UpgradeScale" } ] } ] },
    { "name": "Blades", "children": [ { "name": "B0" }, { "name": "B1", "active": false },
                                      { "name": "B2" } ] },
    { "name": "Blade", "components": [ { "type": "CleanerController", "radius": 9 } ] },
    { "name": "Areas", "components": [ { "type": "NavMeshController", "circlePrefab": "@Circle0",
        "squarePrefab": "@Circle0", "maxCount": 1 } ] },
    { "name": "Upgrades", "components": [ { "type": "UpgradeManager",
        "navMeshController": "/Areas", "cleanerController": "/Blade",
        "speedText": "/View/Speed", "scaleText": "/View/Scale",
        "speedMoneyText": "/View/SpeedPrice", "scaleMoneyText": "/View/ScalePrice",
        "speedMoney": )" +
         speedMoney + R"(, "scaleMoney": )" + scaleMoney + R"(,
        "speedMoneyButton": "/View/SpeedBuy", "scaleMoneyButton": "/View/ScaleBuy",
        "upgradeScaleObjects": ["/Blades/B0", "/Blades/B1", "/Blades/B2"],
        "upgradeScalePrefabs": ["@Circle0", "@Circle1", "@Circle2"] } ] })";
}

}  // namespace fp::test

namespace fp::test {

// The economy scene with `money` coins, the upgrade objects and three circle-area templates.
inline std::string UpgradeSceneJson(int money, const std::string& objects = UpgradeObjects()) {
  std::string json = EconomySceneJson(StoreAsset(money, {}), objects);
  const std::string anchor = R"("templates": [)";
  json.insert(json.find(anchor) + anchor.size(), R"(
    { "name": "Circle0" }, { "name": "Circle1" }, { "name": "Circle2" },)");
  return json;
}

}  // namespace fp::test
