// Paint masks on screen: each painted surface's top face drawn as a textured quad over its box.
// The texture is the face's look as `PaintLook` works it out on the CPU (snow, the painted colour,
// the lit or shaded bank along the paint's edges), so a pixel costs one filtered read. Where the
// box's top already looks like the unpainted mask, only the rectangles of tiles with paint in or
// beside them are drawn. The renderer draws the quads in a pass of their own right after the
// opaque meshes, so ground hidden behind buildings costs nothing.
//
// A look is uploaded whole the first time its mask is seen (or when its size, colours or the
// light change) and after that only the rectangle that changed. Masks that stop being listed lose
// their textures at the end of the frame.
#pragma once

#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/PaintLook.h"

namespace fp {

struct ShadingState;

class PaintLayer {
 public:
  PaintLayer() = default;
  ~PaintLayer();
  PaintLayer(const PaintLayer&) = delete;
  PaintLayer& operator=(const PaintLayer&) = delete;

  // Compiles the shader on the current GL context; false with a reason in `error`.
  bool Init(std::string& error);
  // Brings every listed mask's texture up to date under this light, whether or not it is drawn
  // this frame, and frees the textures of masks no longer listed.
  void Sync(const std::vector<PaintQuad>& quads, const PaintLight& light);
  // The pass's GL state and program.
  void Enter(const Mat4& viewProj, const ShadingState& shading);
  // Draws one quad of the last Sync; false when it has no texture.
  bool DrawQuad(const PaintQuad& q);

  // Texels sent to the GPU by the last Sync.
  long uploadedTexels() const { return uploadedTexels_; }
  std::size_t textureCount() const { return textures_.size(); }

 private:
  struct Texture {
    const void* key = nullptr;
    unsigned id = 0;
    bool seen = false;
    PaintLook look;
  };
  Texture* Find(const void* key);
  void Upload(Texture& t, const PaintQuad& q, const PaintLight& light);

  unsigned program_ = 0, vao_ = 0, vbo_ = 0;
  int uModel_ = -1, uViewProj_ = -1, uNormal_ = -1, uLook_ = -1, uBase_ = -1;
  std::vector<Texture> textures_;
  std::vector<float> vertices_;  // the drawn rectangles of one face, as triangles
  long uploadedTexels_ = 0;
};

}  // namespace fp
