/*
 * Finds and plays the particle effect on its own object at start, then tweens the listed people
 * upwards.
 */
#include "player/ParticleStart.h"

#include "platform/Graphics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

namespace fp {

void ParticleStart::OnStart() {
  ParticleSystem* effect = gameObject().GetComponent<ParticleSystem>();
  thisParticle = effect ? effect->ref<ParticleSystem>() : Ref<ParticleSystem>();
  if (thisParticle) thisParticle->Play();
  for (std::size_t i = 0; i < Insanlar.size(); ++i) {
    if (!Insanlar[i]) continue;
    Transform& t = Insanlar[i]->transform();
    // The index counts empty entries too, so entry 3 rises 3 units even if entry 2 is null.
    scene().tweens().Move(t, t.position() + Vec3{0, static_cast<float>(i), 0}, 0.5f);
  }
}

FP_REGISTER_TYPE(ParticleStart) {
  t.Field("thisParticle", &ParticleStart::thisParticle);
}

FP_REGISTER_TYPE(aniamtor) {}

}  // namespace fp
