// The plan of one frame: everything the renderer will send to the GPU, worked out on the CPU in
// the order it will be drawn. Planning needs no GL context, so tests read a plan without a window;
// the renderer only uploads its buffers and issues its batches one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/FontAtlas.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShadowFit.h"
#include "platform/render/StillTracker.h"

namespace fp {

// The passes of a frame, in drawing order. A new kind of drawable (e.g. a textured surface) gets a
// pass of its own here, with its data in the DrawList.
enum class DrawPass : uint8_t {
  ShadowCasters,        // depth only, into the sun's shadow map's still layer (`casterInstances`)
  MovingShadowCasters,  // the same, for casters that moved lately: drawn over the still layer
  OpaqueMeshes,         // depth-tested and written, near first
  MirroredMeshes,       // the same, for models whose matrix mirrors them (other winding)
  Models,               // the frame's models (FrameDesc::models), one batch drawn by the model pass
  Sky,                  // one full-screen triangle behind everything drawn so far
  PaintMasks,     // painted faces over their boxes, one batch each (`first` is the quad's index)
  Shadows,        // blob shadows on the ground, blended
  BlendedMeshes,  // alpha below 1, far first, depth-tested but not written
  BlendedMirroredMeshes,
  Particles,  // camera-facing billboards, blended, depth-tested
  UiShapes,   // screen space from here on: no depth test
  Text,
};

// One draw call: `count` records from `first` of its pass's buffer (instances for meshes,
// shadows, particles and UI shapes; vertices for text).
// The shader a mesh batch draws with: plain, one per ground pattern (SurfacePattern), or faded.
// Each is its own program, as a software rasteriser runs every branch of a shader for every
// pixel, and a shader that may discard loses the early depth test.
constexpr int kMeshLooks = 7;
constexpr uint8_t kFadedLook = 6;

struct DrawBatch {
  DrawPass pass = DrawPass::OpaqueMeshes;
  Primitive mesh = Primitive::Box;  // mesh passes
  uint8_t look = 0;                 // mesh passes: the pattern, or kFadedLook
  UiLayer layer = UiLayer::World;   // UiShapes and Text
  std::size_t first = 0, count = 0;
};

constexpr int kMeshInstanceFloats = 28;  // model (16), colour (4), emission (4), pattern, fade,
                                         // two spare
constexpr int kCasterFloats = 16;        // model
constexpr int kShadowFloats = 4;         // x, z, radius, strength
constexpr int kParticleFloats = 8;       // position (3), size (1), colour (4)
constexpr int kUiFloats = 13;            // rect (4), params (4), colour (4), fill mode (1)
constexpr int kTextVertexFloats = 8;     // position (2), uv (2), colour (4)

struct DrawList {
  Mat4 viewProj;
  // Where the sun's shadow map lies this frame (when `shadowed`).
  bool shadowed = false;
  ShadowFit shadow;
  std::vector<DrawBatch> batches;  // in drawing order
  std::vector<float> meshInstances, casterInstances, shadows, particles, uiShapes, textVertices;
  // The still casters' instances come first in `casterInstances`: this many floats of it.
  std::size_t stillCasterFloats = 0;
  // A sphere round each moving caster (x, y, z, radius): where it can cast into the map.
  std::vector<float> movingCasterSpheres;
  RenderStats stats;  // what the batches draw (draw calls, instances, glyphs)

  // Empties the plan, keeping its storage.
  void Clear();
};

// Plans frames; keeps its scratch lists between frames so that steady frames allocate nothing.
class FramePlanner {
 public:
  // Plans `frame` for a width x height drawable into `out`. Text is laid out with `font`; without
  // a loaded font no text is planned.
  void Plan(const FrameDesc& frame, int width, int height, const FontAtlas* font, DrawList& out);

 private:
  struct Queued {
    const DrawItem* item;
    float depth;   // along the view direction
    uint8_t look;  // DrawBatch::look
  };
  static constexpr std::size_t kMeshPasses = 4;  // opaque, mirrored, blended, blended mirrored

  void ReserveLike(const FrameDesc& frame, DrawList& out);
  void FitShadowMap(const FrameDesc& frame, float aspect, DrawList& out);
  void QueueMeshes(const FrameDesc& frame, DrawList& out);
  void AddCasterBatches(DrawList& out);
  void AddCasterBatches(const std::vector<const DrawItem*> (&casters)[kPrimitiveCount],
                        DrawPass pass, DrawList& out);
  void AddSkyBatch(const FrameDesc& frame, DrawList& out);
  void SortQueues();
  void AddMeshBatches(std::size_t pass, DrawList& out);
  void AddModelBatch(const FrameDesc& frame, DrawList& out);
  void AddMeshBatch(std::size_t pass, Primitive kind, const Queued* queue, std::size_t count,
                    DrawList& out);
  void AddPaintBatches(const FrameDesc& frame, DrawList& out);
  void AddShadowBatch(DrawList& out);
  void AddParticleBatch(const FrameDesc& frame, DrawList& out);
  void AddLayer(const FrameDesc& frame, UiLayer layer, int width, int height, DrawList& out);
  void AddShapes(const FrameDesc& frame, UiLayer layer, DrawList& out);
  void AddText(const FrameDesc& frame, UiLayer layer, int width, int height, DrawList& out);
  void AppendGlyphs(const TextItem& t, float x, float y, Color color, bool shadow, DrawList& out);

  const FontAtlas* font_ = nullptr;
  std::vector<Queued> queues_[kPrimitiveCount][kMeshPasses];
  // The casters of each mesh kind that stood still for kStillFrames frames, and the rest.
  std::vector<const DrawItem*> casters_[kPrimitiveCount], movingCasters_[kPrimitiveCount];
  StillTracker stillness_;
  struct Placed {
    const TextItem* item;
    float x, y;  // top-left corner of the line box
  };
  std::vector<Placed> placed_;
  std::vector<FontAtlas::GlyphQuad> glyphs_;
};

}  // namespace fp
