// Paint masks on screen: each painted surface's top face drawn as a textured quad over its box,
// snow where the mask is unpainted and the painted colour where it is, with a soft bank along
// the edges of what was painted. Where the box's top already looks like the unpainted mask, only
// the parts of the face with paint in or beside them are drawn (in tiles of 8 x 8 texels). The
// renderer draws the quads in a pass of their own right after the opaque meshes, so ground hidden
// behind buildings costs nothing.
//
// One R8 texture per mask holds its colour indices (coded so that its linear filter reads the
// painted share); a 256 x 1 palette texture turns an index into its colour. A mask is uploaded
// whole the first time it is seen (or when its size changes) and after that only the rectangle
// its quad says has changed, from a coded copy of the mask kept with the texture.
// Masks that stop being listed lose their textures at the end of the frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Color.h"

namespace fp {

// One painted face for one frame.
struct PaintQuad {
  const void* key = nullptr;  // the same mask from frame to frame (its surface)
  // Maps the unit square (x and z from -0.5 to 0.5 at y = 0) onto the face in the world. Mask
  // column u runs along +x, row v along +z; texel (0, 0) sits at the (-x, -z) corner.
  Mat4 model;
  const std::uint8_t* texels = nullptr;  // row-major, `width` per row; read during Render only
  int width = 0, height = 0;
  // Texels changed since the last frame: columns [dirtyX, dirtyX + dirtyW), rows likewise.
  int dirtyX = 0, dirtyY = 0, dirtyW = 0, dirtyH = 0;
  Color base;                     // what index 0 (unpainted) shows
  const Color* colors = nullptr;  // index i > 0 shows colors[i - 1]; unknown indices show base
  int colorCount = 0;
  bool visible = true;  // a hidden face still keeps its texture up to date
  // Drawn all over, not only near its paint: the box under it does not look like `base` (a road
  // under snow).
  bool whole = true;
};

struct PaintLight {
  Vec3 toLight{0, 1, 0};
  Color color{1, 1, 1, 1};
  Color ambient{0.4f, 0.4f, 0.4f, 1};
};

class PaintLayer {
 public:
  PaintLayer() = default;
  ~PaintLayer();
  PaintLayer(const PaintLayer&) = delete;
  PaintLayer& operator=(const PaintLayer&) = delete;

  // Compiles the shader on the current GL context; false with a reason in `error`.
  bool Init(std::string& error);
  // Brings every listed mask's texture up to date, whether or not it is drawn this frame, and
  // frees the textures of masks no longer listed.
  void Sync(const std::vector<PaintQuad>& quads);
  // The pass's GL state and program.
  void Enter(const Mat4& viewProj, const PaintLight& light);
  // Draws one quad of the last Sync; false when it has no texture.
  bool DrawQuad(const PaintQuad& q);

  // Mask texels sent to the GPU by the last Sync.
  long uploadedTexels() const { return uploadedTexels_; }
  std::size_t textureCount() const { return textures_.size(); }

 private:
  struct Texture {
    const void* key = nullptr;
    unsigned mask = 0, palette = 0;
    int width = 0, height = 0;
    bool seen = false;
    std::array<std::uint8_t, 256 * 4> colors{};  // the palette last uploaded
    std::vector<std::uint8_t> encoded;           // the mask as the texture holds it
    int tilesX = 0, tilesY = 0;
    std::vector<std::uint8_t> painted;  // per tile of kTile x kTile texels: its bits
  };
  Texture* Find(const void* key);
  void Update(Texture& t, const PaintQuad& q);
  void UpdatePalette(Texture& t, const PaintQuad& q);
  void Retile(Texture& t, const PaintQuad& q, int x0, int y0, int x1, int y1);

  static constexpr int kTile = 8;  // texels along a tile's edge
  // A tile's bits: it holds paint; its paint comes near its low or high u or v edge.
  static constexpr int kPainted = 1, kNearLowU = 2, kNearHighU = 4, kNearLowV = 8, kNearHighV = 16;

  unsigned program_ = 0, vao_ = 0, vbo_ = 0, tileVbo_ = 0;
  int uModel_ = -1, uViewProj_ = -1, uSize_ = -1, uNormal_ = -1, uToLight_ = -1;
  int uAxisU_ = -1, uTileUv_ = -1, uAxisV_ = -1, uLightColor_ = -1, uAmbient_ = -1, uBase_ = -1,
      uMask_ = -1, uPalette_ = -1, uTexel_ = -1;
  std::vector<Texture> textures_;
  std::vector<float> tiles_;  // the drawn tiles of one quad, column and row
  long uploadedTexels_ = 0;
};

}  // namespace fp
