#include "platform/PaintView.h"

#include <cmath>

#include "platform/Graphics.h"
#include "platform/Paint.h"

namespace fp {

bool DescribePaint(PaintSurface& s, PaintQuad& q) {
  const auto* mesh = s.gameObject().GetComponent<MeshRenderer>();
  q.visible = s.isActiveAndEnabled() && (!mesh || mesh->isActiveAndEnabled());
  // A mask is made when it is first needed: painted, counted or, here, first seen.
  if (!s.prepared() && !q.visible) return false;
  if (!s.Prepare() || !s.texels()) return false;
  float half = 0, top = 0;
  s.Face(half, top);
  q.key = &s;
  q.model = s.transform().localToWorld() *
            Mat4::TRS({0, top, 0}, Quat::Identity(), {2 * half, 1, 2 * half});
  q.texels = s.texels();
  q.width = s.width();
  q.height = s.height();
  const PaintRect r = s.TakeDirtyRect();
  q.dirtyX = r.x;
  q.dirtyY = r.y;
  q.dirtyW = r.width;
  q.dirtyH = r.height;
  q.base = s.baseColor;
  q.colors = s.colors.data();
  q.colorCount = static_cast<int>(s.colors.size());
  // Unpainted, the face may leave the box's own top to show where it looks the same.
  auto same = [](float a, float b) { return std::fabs(a - b) <= 0.5f / 255.0f; };
  q.whole = !mesh || !same(mesh->color.r, s.baseColor.r) || !same(mesh->color.g, s.baseColor.g) ||
            !same(mesh->color.b, s.baseColor.b);
  return true;
}

void AddPaintQuads(Scene& scene, std::vector<PaintQuad>& out) {
  for (PaintSurface* s : PaintSurfaces(scene)) {
    PaintQuad q;
    if (DescribePaint(*s, q)) out.push_back(q);
  }
}

}  // namespace fp
