// The snow plough's own state: hands the player over to vehicle mode on contact, and plays and
// stops the plough's two snow-spray effects.
#pragma once

#include "platform/Behaviour.h"

namespace fp {

class Animator;
class Collider;
class GameSceneManager;
class PaintCoverageCounter;
class PlayerMovement;

class VehicleContoller : public Behaviour {
 public:
  // The coverage counters of the counted roads the plough clears (read by the scene, not here).
  Ref<PaintCoverageCounter> paintColorCount1;
  Ref<PaintCoverageCounter> paintColorCount2;
  Ref<PaintCoverageCounter> paintColorCount3;
  Ref<GameSceneManager> gameSceneManager;
  Ref<PlayerMovement> playerMovement;  // handed the plough's box collider on contact
  Ref<GameObject> particleSnow;        // snow thrown by the plough (carries a particle effect)
  Ref<GameObject> particleSnowFront;   // snow at the front of the blade
  Ref<GameObject> snowLeft;
  Ref<GameObject> snowRight;
  Ref<GameObject> snowPaint;  // the object of the brush that clears snow under the blade
  Ref<Animator> vehicleAnimator;
  int solid = 0;
  int solidControl = 0;
  int solidValue = 0;
  bool solidBoolControl = false;
  bool animatorBoolControl = false;
  bool spawn = false;

  void OnTriggerEnter(Collider& other) override;

  // With true: plays both snow effects and stops them again a second later. False does nothing.
  void AnimatorControl(bool control);

 private:
  Task SnowParticleStop();
};

}  // namespace fp
