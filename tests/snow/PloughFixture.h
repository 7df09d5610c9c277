// A small yard for the plough tests: snow ground (layer 0) and a rock slab that is never snow
// (layer 7) side by side, a plough standing above the snow, the snow load, the ring of
// navigation areas and a player on foot behind the plough.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../support/Harness.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "player/PlayerMovement.h"
#include "snow/CleanerController.h"
#include "snow/NavMeshController.h"
#include "snow/SnowSell.h"
#include "snow/VehicleContoller.h"

namespace fp::test::plough {

using ::fp::test::kFrame;
constexpr float kRockX = 40;  // centre of the layer-7 slab

inline void Steps(Scene& scene, int frames) {
  Frames(scene, frames);
}

// `ploughPosition` and `ploughRotation` are JSON arrays; `cleanerExtra` is spliced into the
// CleanerController component (e.g. "\"radius\": 2,").
inline std::string PloughYardJson(const std::string& ploughPosition = "[0, 3, 0]",
                                  const std::string& cleanerExtra = "",
                                  const std::string& ploughRotation = "[0, 0, 0]") {
  return R"({
  "templates": [ { "name": "Area", "components": [ { "type": "MeshRenderer" } ] } ],
  "objects": [
    { "name": "NavAreas", "components": [
      { "type": "NavMeshController", "circlePrefab": "@Area", "maxCount": 3, "posY": 2.4 } ] },
    { "name": "Snow", "components": [ { "type": "SnowSell" } ] },
    { "name": "Ground", "layer": 0, "position": [0, -0.5, 0],
      "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
    { "name": "Rock", "layer": 7, "position": [40, -0.5, 0],
      "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
    { "name": "Player", "tag": "Player", "position": [0, 2.75, -10],
      "components": [
        { "type": "CharacterMover", "radius": 0.4, "height": 1.8 },
        { "type": "PlayerMovement" } ] },
    { "name": "Walker", "tag": "Npc", "position": [10, 3, -10],
      "components": [ { "type": "Rigidbody" }, { "type": "BoxCollider", "size": [1, 2, 1] } ] },
    { "name": "Plough", "tag": "Vehicle", "layer": 8, "position": )" +
         ploughPosition + R"(, "rotation": )" + ploughRotation + R"(,
      "components": [
        { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 3] },
        { "type": "VehicleContoller", "playerMovement": "/Player",
          "particleSnow": "./Spray", "particleSnowFront": "./Front" },
        { "type": "CleanerController", )" +
         cleanerExtra + R"(
          "vehicleContoller": ".", "snowSell": "/Snow", "mask": 129, "Vehicle": "." } ],
      "children": [
        { "name": "Spray", "components": [ { "type": "ParticleSystem" } ] },
        { "name": "Front", "components": [ { "type": "ParticleSystem" } ] } ] }
  ]
})";
}

// One loaded and started yard, in a data directory of its own.
struct PloughYard : Harness {
  explicit PloughYard(const std::string& json) : Harness("fp-plough") {
    if (!Load(json)) return;
    plough = scene.Find("/Plough");
    cleaner = plough->GetComponent<CleanerController>();
    snow = scene.Find("/Snow")->GetComponent<SnowSell>();
    areas = scene.Find("/NavAreas")->GetComponent<NavMeshController>();
    spray = scene.Find("/Plough/Spray")->GetComponent<ParticleSystem>();
    front = scene.Find("/Plough/Front")->GetComponent<ParticleSystem>();
    player = scene.Find("/Player")->GetComponent<PlayerMovement>();
  }

  int ActiveAreas() const {
    int n = 0;
    for (auto& a : areas->circleAreas)
      if (a && a->activeSelf()) ++n;
    return n;
  }
  bool EffectsPlaying() const { return spray->isPlaying() || front->isPlaying(); }
  // Runs the first frames (the first physics step places the colliders), then empties the
  // load and hides the areas so that a test counts from zero.
  void WarmUp() {
    Steps(scene, 2);
    snow->snowCount = 0;
    for (auto& a : areas->circleAreas)
      if (a) a->SetActive(false);
  }

  GameObject* plough = nullptr;
  CleanerController* cleaner = nullptr;
  SnowSell* snow = nullptr;
  NavMeshController* areas = nullptr;
  ParticleSystem* spray = nullptr;
  ParticleSystem* front = nullptr;
  PlayerMovement* player = nullptr;
};

}  // namespace fp::test::plough
