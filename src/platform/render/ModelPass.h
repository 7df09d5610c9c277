// The renderer's model pass: the frame's ModelDraws (FrameDesc::models). Each model's vertices
// and indices go up to the GPU once per renderer, the first time a frame shows it. Static models
// are drawn instanced, one draw per model and winding; skinned ones too, skinned in the vertex
// shader from a buffer texture of every skinned draw's joint matrices (kMaxModelJoints + the
// still slot each), an instance's start in its per-instance data.
//
// The lighting is the world's (render/Shading.h: the sun with its shadow map, the sky and snow
// ambient, contact darkening, fog), with smooth normals from the file and the shadow map's point
// worked out per vertex. A draw whose `fade` is below 1 drops its fragments in a 4 x 4 ordered
// dither, drawn by programs of their own (the others never discard). `DrawDepth` draws every shadow
// caster of the prepared frame into the bound depth target; `casterMatrices()` tells the shadow map
// when they moved.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/ImpostorPass.h"
#include "platform/render/ModelData.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shading.h"
#include "platform/render/StillTracker.h"

namespace fp {

// The model a draw shows from `eye`: its `distant` model once `eye` is beyond its
// distantDistance (from the draw's origin), else its `far` model beyond its farDistance, else its
// own. A twin of a skinned model must be on the same rig (as many joints, posed by the same
// matrices); one that is not is never used.
const ModelData& ViewModel(const ModelDraw& d, Vec3 eye);
// The model a draw casts its shadow with: beyond its distantDistance from `eye` and not `still`
// (not kept in the shadow map's still layer, which must not change as the camera moves) its
// distant one; else its shadow model, else its far one, else its own.
const ModelData& CasterModel(const ModelDraw& d, Vec3 eye, bool still);

class ModelPass {
 public:
  ModelPass() = default;
  ModelPass(const ModelPass&) = delete;
  ModelPass& operator=(const ModelPass&) = delete;
  ~ModelPass();

  // Compiles the programs on the current GL context; false with the driver's message.
  bool Init(std::string& error);
  // Takes the frame's models for this frame: uploads any model not seen before, culls to the
  // view (and the casters to the sides of the sun's shadow box, `lightViewProj`; none without
  // one), groups the static ones by model and uploads their instances. Call once a frame,
  // before Draw or DrawDepth; `frame` must outlive them.
  void Prepare(const FrameDesc& frame, const Mat4& viewProj, const Mat4* lightViewProj);
  // Draws the prepared models, depth-tested and written.
  void Draw(const ShadingState& shading);
  // The shadow casters come in two layers: the still ones (unskinned, standing exactly where
  // they stood for the last kStillFrames frames, known by ModelDraw::id; all of them, wherever
  // the map lies) and the moving ones (the rest, culled to the sides of the map). The shadow
  // map keeps its still layer while that layer's casters and its own place stay the same.
  enum class Layer { Still, Moving };
  // Draws the prepared shadow casters of one layer, or of both, into the bound depth target;
  // with `parts`, only part `part` of them (the still layer can be drawn over a few frames).
  void DrawDepth(const Mat4& lightViewProj, Layer layer, int part = 0, int parts = 1);
  void DrawDepth(const Mat4& lightViewProj);

  // A layer's casters as the shadow map sees them: per caster its model's id and its matrix
  // (17 floats), in order. The layer is drawn again when this changes (an idle person's
  // breathing alone does not change it).
  const std::vector<float>& casterSignature(Layer layer) const {
    return layer == Layer::Still ? still_.signature : moving_.signature;
  }
  // A sphere round each moving caster (x, y, z, radius), as DrawList::movingCasterSpheres.
  const std::vector<float>& movingCasterSpheres() const { return moving_.spheres; }
  int drawCalls() const { return drawCalls_; }
  int instances() const { return instances_; }
  long triangles() const { return triangles_; }  // of the view's models, as drawn by Draw

 private:
  struct Gpu {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indices = 0;
  };
  struct Program {
    GLuint id = 0;
    GLint viewProj = -1;
  };
  struct Entry {
    std::uint32_t index;     // into frame->models
    const ModelData* model;  // the draw's own or its twin
    bool faded;              // its fade below 1: dithered
  };
  struct Group {
    std::uint32_t model;  // index into gpu_ by model id
    bool mirrored;        // the instances' matrices mirror them: the other winding faces out
    bool faded;
    int slot;  // the program for its vertices (SlotFor)
    std::size_t first, count;
  };
  // A program for each kind of vertex: static, then skinned by one joint, two, or up to four.
  static constexpr int kProgramSlots = 4;
  static constexpr int kFourJoints = 3;  // the slot linked when a model first needs it
  struct Programs {
    Program slot[kProgramSlots];
  };
  // What a program draws: lit, lit and dithered by the draw's fade (a shader that may discard
  // loses a software rasteriser's early depth write, so whole draws go without), or depth alone.
  enum class Look { Lit, Faded, Depth };

  Gpu& Buffers(const ModelData& m);
  void InstanceAttribs(std::size_t first);
  // `influences` 0: a static program; else a skinned one for that many joints a vertex.
  bool Link(Program& p, int influences, Look look, std::string& error);
  // A slot's three programs (lit, faded, depth).
  bool LinkSlot(int slot, std::string& error);
  // The slot model `m` draws with, its programs linked.
  int SlotFor(const ModelData& m);
  // Draws `groups` with `programs` (the faded ones with `faded`, when given).
  void DrawAll(Programs& programs, Programs* faded, const Mat4& viewProj,
               const std::vector<Group>& groups, const ShadingState* light, int part = 0,
               int parts = 1);
  int JointsOf(const FrameDesc& frame, std::uint32_t index);

  Programs lit_, faded_, depth_;
  bool fourJointsFailed_ = false;  // the four-joint programs would not link
  // Which slots' lit and faded programs have both drawn (see DrawAll).
  bool pairDrawn_[kProgramSlots] = {};
  std::vector<Gpu> gpu_;  // by model id
  GLuint instanceVbo_ = 0;
  bool baseInstance_ = false;  // draws name their first instance (glDrawElements...BaseInstance)
  const FrameDesc* frame_ = nullptr;
  Mat4 viewProj_;
  // Every skinned draw's joint matrices this frame (16 floats each), in a buffer texture the
  // skinned programs read by instance, so that each model's skinned copies go in one draw; and
  // where each draw's start (by its index in the frame's models, -1 not yet).
  GLuint jointBuffer_ = 0, jointTexture_ = 0;
  std::vector<float> joints_data_;
  std::vector<int> jointFirst_;
  // Casters of one layer, their groups of instances and their signature.
  struct Casters {
    std::vector<Entry> list;
    std::vector<Group> groups;
    std::vector<float> signature;
    std::vector<float> spheres;  // the moving layer's only
    void Clear() {
      list.clear();
      groups.clear();
      signature.clear();
      spheres.clear();
    }
  };
  ImpostorPass impostors_;  // the view's models beyond their impostorDistance
  std::vector<Entry> visible_;
  std::vector<float> instances_data_;
  Casters still_, moving_;
  StillTracker stillness_;  // of the unskinned casters
  std::vector<Group> groups_;
  int drawCalls_ = 0, instances_ = 0;
  long triangles_ = 0;
};

}  // namespace fp
