// A particle effect that plays as soon as its object starts.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace fp {

class ParticleSystem;

class ParticleStart : public Behaviour {
 public:
  Ref<ParticleSystem> thisParticle;  // the effect on our own object, found at start
  // People raised into a little column at start (entry i rises i units). Not authored: the
  // resort leaves it empty; code may fill it before the object starts.
  std::vector<Ref<GameObject>> Insanlar;

  void OnStart() override;
};

// The character's animation helper; it has nothing to do.
class aniamtor : public Behaviour {};

}  // namespace fp
