// The game's models as plain CPU data: loaded from binary glTF files (assets/models/<name>.glb)
// written by our Blender scripts, converted into the game's axes, GL-free so tests read them
// without a window.
//
// The file contract: glTF 2.0 binary, no textures, no compression, no quantisation. Meshes carry
// POSITION, NORMAL, optionally COLOR_0 (float, or normalized ubyte/ushort, vec3 or vec4) and
// indices (ubyte, ushort or uint); skinned meshes also JOINTS_0 (ubyte/ushort) and WEIGHTS_0 (float
// or normalized). The material's baseColorFactor times COLOR_0 (either may be missing: white) is
// baked into the vertex colour; alpha is opaque. Several nodes and meshes in a hierarchy (TRS or
// matrix) are flattened into one vertex buffer in the model's space.
//
// Axes: glTF is right-handed with +Y up and our models face glTF +Z; the game is left-handed (x
// right, y up, z forward). Loading mirrors x: positions and normals negate x, rotations (x, y, z,
// w) become (x, -y, -z, w), matrices M become S M S with S = diag(-1, 1, 1), and every triangle's
// winding flips. The model then faces game +z, its right side is +x, 1 unit is 1 metre.
//
// Skinned models: one skin whose joints form a hierarchy (under the armature node), with inverse
// bind matrices; a mesh that is not skinned but hangs under a joint follows that joint rigidly,
// other meshes stay put. Clips (one per Blender action) carry translation, rotation and scale
// channels of joints, LINEAR or STEP. CUBICSPLINE keys are accepted and their values sampled
// linearly (the tangents are dropped). A clip's length is the largest input time of its samplers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace fp {

// Joints a skinned model may have: the vertex shader's joint array holds this many, plus one
// identity slot for the parts that do not move.
constexpr int kMaxModelJoints = 48;

struct ModelVertex {
  float position[3];
  float normal[3];
  float color[4];
  float joints[4];   // joint indices (skinned models; the identity slot for still parts)
  float weights[4];  // sum to 1 on skinned models, heaviest first, unused ones 0
};
static_assert(sizeof(ModelVertex) == 18 * sizeof(float));

struct ModelJoint {
  std::string name;
  int parent = -1;  // index among the joints, -1 for a root
  // What lies between the parent joint (or the model's origin, for a root) and this joint's own
  // transform: the non-joint nodes on the way (the armature), as one fixed matrix.
  Mat4 base;
  Vec3 translation;  // the rest pose
  Quat rotation;
  Vec3 scale{1, 1, 1};
  Mat4 inverseBind;
};

enum class ChannelPath : std::uint8_t { Translation, Rotation, Scale };

struct ModelChannel {
  int joint = 0;
  ChannelPath path = ChannelPath::Translation;
  bool step = false;          // STEP interpolation; else linear (slerp for rotations)
  std::vector<float> times;   // ascending
  std::vector<float> values;  // 3 (translation, scale) or 4 (rotation x, y, z, w) per key
};

struct ModelClip {
  std::string name;
  float length = 0;  // seconds
  std::vector<ModelChannel> channels;
};

struct ModelData {
  std::string name;
  std::uint32_t id = 0;  // the cache's id of the model (platform/Models.h)
  std::vector<ModelVertex> vertices;
  std::vector<std::uint32_t> indices;  // triangles, wound for the game's axes
  std::vector<ModelJoint> joints;      // empty for a static model
  std::vector<int> jointOrder;         // joint indices, every parent before its children
  std::vector<ModelClip> clips;
  Vec3 boundsMin, boundsMax;  // of the vertices, in the model's space, at rest
  // The most joints any one vertex follows (1, 2, 3 or 4; 0 for a static model): a model whose
  // parts each follow one joint is skinned with one matrix a vertex rather than four.
  int influences = 0;

  bool skinned() const { return !joints.empty(); }
  // The slot after the joints, always the identity: the still parts of a skinned model.
  int stillSlot() const { return static_cast<int>(joints.size()); }
  // Index of the clip called `name`, or -1.
  int FindClip(std::string_view name) const;
};

// Parses a .glb held in memory into `out`. `file` names the source in errors. On failure returns
// false with `error` naming the file and the mesh, node or accessor at fault and what is wrong.
bool ParseModel(const std::vector<std::uint8_t>& bytes, const std::string& file, ModelData& out,
                std::string& error);
// Reads and parses a .glb file.
bool LoadModelFile(const std::string& path, ModelData& out, std::string& error);

// What the JSON chunk alone tells of a model: its clips' names and lengths (from the animation
// inputs' `max`), without reading any geometry. For headless runs and scene checks.
struct ModelClipInfo {
  std::string name;
  float length = 0;
};
struct ModelInfo {
  std::vector<ModelClipInfo> clips;
  const ModelClipInfo* FindClip(std::string_view name) const;
};
bool ReadModelInfo(const std::string& path, ModelInfo& out, std::string& error);
bool ParseModelInfo(const std::vector<std::uint8_t>& bytes, const std::string& file, ModelInfo& out,
                    std::string& error);

}  // namespace fp
