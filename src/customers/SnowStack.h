// The ski-kit stack's zone: while the player stands in it a bar fills, and every full bar puts
// one ski kit of a random look on top of the stack in the character's hands, up to three.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace fp {

class UiImage;

class SnowStack : public Behaviour {
 public:
  std::vector<Ref<GameObject>> snowListPrefabs;  // the kit looks; each kit copies one at random
  Ref<Transform> snowHandTransform;  // top of the stack in the hands; 0.2 higher per kit
  Ref<GameObject> sellBarUI;         // the progress bar; hidden at start
  Ref<UiImage> sellBar;              // the bar's fill
  float sellTime = 1;  // remaining progress of the kit being made; falls by 0.1 per physics step
  int level = 0;       // kits in the hands, 0..3

  // How far the stack top moves per kit.
  static constexpr float kKitHeight = 0.2f;

  void OnStart() override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

}  // namespace fp
