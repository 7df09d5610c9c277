// A painted object made in code for the paint tests: a box (or a plane) at `position`, posed by
// `rotation` and `scale`, with a paint surface at `density` texels per metre.
#pragma once

#include "platform/Graphics.h"
#include "platform/Paint.h"
#include "platform/Scene.h"

namespace fp {

inline PaintSurface& MakeSurface(Scene& scene, Vec3 position, Vec3 rotation, Vec3 scale,
                                 float density = 4, MeshKind kind = MeshKind::Box) {
  GameObject& o = scene.CreateObject("Surface");
  o.transform().SetLocalPosition(position);
  o.transform().SetLocalEulerAngles(rotation);
  o.transform().SetLocalScale(scale);
  o.AddComponent<MeshRenderer>()->mesh = static_cast<int>(kind);
  auto* s = o.AddComponent<PaintSurface>();
  s->density = density;
  return *s;
}

}  // namespace fp
