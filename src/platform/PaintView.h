// The scene's paint surfaces as the renderer draws them: one PaintQuad per surface of the live
// scene, placed on its face, pointing at its mask and carrying the rectangle that changed since
// the previous frame (which it takes from the surface, so call this once per drawn frame).
// Surfaces on inactive objects are listed too, hidden, so that their textures stay current.
#pragma once

#include <vector>

#include "platform/render/PaintLook.h"

namespace fp {

class PaintSurface;
class Scene;

// Appends the quads of every surface of `scene` to `out`.
void AddPaintQuads(Scene& scene, std::vector<PaintQuad>& out);
// The quad of one surface; false when it has no mask to show (it cannot be painted).
bool DescribePaint(PaintSurface& surface, PaintQuad& quad);

}  // namespace fp
