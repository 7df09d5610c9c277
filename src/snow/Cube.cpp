/*
 * Both ways of bringing a chunk into play end in OnObjectSpawn. The pool activates an object
 * before calling it, so a chunk that was inactive is dressed twice and the second pick stands; one
 * still active gets only the pool's call.
 */
#include "snow/Cube.h"

#include "platform/Random.h"
#include "platform/Registry.h"

namespace fp {

void Cube::OnEnable() {
  OnObjectSpawn();
}

void Cube::OnObjectSpawn() {
  // Hiding all models first keeps the previous pick from showing beside the new one.
  for (const auto& s : snows)
    if (s) s->SetActive(false);
  if (!snows.empty()) {
    // The upper bound is exclusive: three models give 0, 1 or 2.
    const int pick = Random::Range(0, static_cast<int>(snows.size()));
    if (const auto& shown = snows[static_cast<std::size_t>(pick)]) shown->SetActive(true);
  }
  // Any whole-number angle from -360 to 360 on each axis.
  const Vec3 euler{static_cast<float>(Random::Range(-360, 361)),
                   static_cast<float>(Random::Range(-360, 361)),
                   static_cast<float>(Random::Range(-360, 361))};
  transform().SetEulerAngles(euler);
  transform().SetLocalScale({0.5f, 0.5f, 0.5f});
}

void Cube::ObjectFalse() {
  for (const auto& s : snows)
    if (s) s->SetActive(false);
}

FP_REGISTER_TYPE(Cube) {
  t.Field("snows", &Cube::snows);
  t.Field("upForce", &Cube::upForce);
  t.Field("sideForce", &Cube::sideForce);
  t.Op("OnObjectSpawn", &Cube::OnObjectSpawn);
  t.Op("ObjectFalse", &Cube::ObjectFalse);
}

}  // namespace fp
