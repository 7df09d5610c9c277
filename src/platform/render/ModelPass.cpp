#include "platform/render/ModelPass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>

#include "platform/render/GlProgram.h"
#include "platform/render/ModelData.h"
#include "platform/render/Shading.h"

namespace fp {
namespace {

// Per instance: model (16; unused when skinned), colour (4), emission (4), params (4: fade,
// receive shadow, the first of a skinned draw's joints in the joint buffer, 0).
constexpr int kInstanceFloats = 28;
constexpr int kJointSlots = kMaxModelJoints + 1;
constexpr int kJointTextureUnit = 5;  // beside the shading's units
// A lit pass hands what it has set up to the rasteriser's threads after this many triangles, so
// that they shade the first models while this thread sets up the rest, as long as this many
// more are still to come (a scene of its own costs the threads a start and a finish: a small
// rest is not worth one, and a view of the resort in play, ten to twelve thousand triangles,
// goes whole).
constexpr long kFlushTriangles = 10000;
constexpr long kFlushRest = 4000;

constexpr const char* kModelVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iEmission;
layout(location = 11) in vec4 iParams;
#ifdef SKINNED
// Every skinned draw's joints, joint space to world (the draw's matrix times the pose), one
// matrix in four texels; an instance's start at iParams.z.
uniform samplerBuffer uJoints;
mat4 Joint(float j) {
  int at = (int(iParams.z + 0.5) + int(j + 0.5)) * 4;
  return mat4(texelFetch(uJoints, at), texelFetch(uJoints, at + 1), texelFetch(uJoints, at + 2),
              texelFetch(uJoints, at + 3));
}
#else
layout(location = 5) in vec4 iM0;
layout(location = 6) in vec4 iM1;
layout(location = 7) in vec4 iM2;
layout(location = 8) in vec4 iM3;
#endif
uniform mat4 uViewProj;
#ifndef DEPTH
out vec3 vNormal;
out vec3 vWorld;
out vec3 vShadow;  // where the point lies in the sun's shadow map
out vec4 vColor;
flat out vec3 vEmission;
flat out vec4 vParams;  // fade, receive shadow
#endif
void main() {
#ifdef SKINNED
  // As many joints as the model's vertices follow at most (INFLUENCES), heaviest first: a
  // software rasteriser pays for every matrix read, weighted or not.
#if INFLUENCES == 1
  mat4 m = Joint(aJoints.x);
#elif INFLUENCES == 2
  mat4 m = aWeights.x * Joint(aJoints.x) + aWeights.y * Joint(aJoints.y);
#else
  mat4 m = aWeights.x * Joint(aJoints.x) + aWeights.y * Joint(aJoints.y) +
           aWeights.z * Joint(aJoints.z) + aWeights.w * Joint(aJoints.w);
#endif
#else
  mat4 m = mat4(iM0, iM1, iM2, iM3);
#endif
#ifdef DEPTH  // the shadow map's pass: the place alone
  gl_Position = uViewProj * (m * vec4(aPos, 1.0));
#else
  vec4 tint = iColor;
  vec4 emission = iEmission;
  vParams = iParams;
  vec3 c0 = m[0].xyz, c1 = m[1].xyz, c2 = m[2].xyz;
  // The cofactor matrix is the inverse transpose up to scale: normals stay right under stretch.
  mat3 cof = mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1));
  float det = dot(c0, cross(c1, c2));
  vNormal = cof * aNormal * (det < 0.0 ? -1.0 : 1.0);
  vec4 world = m * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vShadow = ShadowCoord(world.xyz, normalize(vNormal));
  vColor = aColor * tint;
  vEmission = emission.rgb * emission.a;
  gl_Position = uViewProj * world;
#endif
}
)";

constexpr const char* kModelFs = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec3 vShadow;
in vec4 vColor;
flat in vec3 vEmission;
flat in vec4 vParams;
out vec4 oColor;

// The world's light (Shading.h), with the shadow map's point from the vertices; a model that
// does not receive shadows (vParams.y 0) stands in full sun.
void main() {
#ifdef FADED
  if (Dithered(1.0 - vParams.x)) discard;
#endif
  vec3 n = normalize(vNormal);
  float facing = dot(n, uToLight);
  float sun = max(facing, 0.0) * (facing > 0.0 && vParams.y > 0.5 ? SunVisibleAt(vShadow) : 1.0);
  vec3 lit = vColor.rgb * (Ambient(n) * Contact(n, vWorld.y) + uLightColor * sun);
  oColor = vec4(Fog(lit, vWorld) + vEmission, 1.0);
}
)";

constexpr const char* kDepthFs = R"(
void main() {}
)";

const void* Offset(std::size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

void VertexAttrib(GLuint loc, int n, int at) {
  glEnableVertexAttribArray(loc);
  glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(sizeof(ModelVertex)),
                        Offset(static_cast<std::size_t>(at) * sizeof(float)));
  glVertexAttribDivisor(loc, 0);
}

struct Frustum {
  float p[6][4];
  explicit Frustum(const Mat4& vp) {
    for (int i = 0; i < 3; ++i)
      for (int sgn = 0; sgn < 2; ++sgn) {
        float* q = p[i * 2 + sgn];
        for (int c = 0; c < 4; ++c) q[c] = vp.at(3, c) + (sgn ? -vp.at(i, c) : vp.at(i, c));
        float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        if (len > 0)
          for (float& v : std::span<float, 4>(q, 4)) v /= len;
      }
  }
  // `planes` 6: the whole frustum; 4: its sides only (a shadow caster beyond the light's near
  // or far plane still throws its shadow into the box).
  bool SphereVisible(Vec3 c, float r, int planes = 6) const {
    for (int i = 0; i < planes; ++i)
      if (p[i][0] * c.x + p[i][1] * c.y + p[i][2] * c.z + p[i][3] < -r) return false;
    return true;
  }
};

bool Mirrored(const Mat4& m) {
  return Dot(m.Column(0), Cross(m.Column(1), m.Column(2))) < 0;
}

// A sphere in the world round draw `d` showing model `m` (its own or its twin).
void Bounds(const ModelDraw& d, const ModelData& m, Vec3& centre, float& radius) {
  float r = (m.boundsMax - m.boundsMin).Length() * 0.5f;
  // Skinned limbs may reach past their rest bounds: allow for it.
  if (m.skinned()) r *= 1.5f;
  const float scale = std::max(
      {d.matrix.Column(0).Length(), d.matrix.Column(1).Length(), d.matrix.Column(2).Length()});
  centre = d.matrix.TransformPoint((m.boundsMin + m.boundsMax) * 0.5f);
  radius = r * scale;
}

bool Visible(const Frustum& f, const ModelDraw& d, int planes = 6) {
  Vec3 centre;
  float r = 0;
  Bounds(d, *d.model, centre, r);
  return f.SphereVisible(centre, r, planes);
}

// A digest of draw `d`'s pose: its joint matrices' bits (0 for a model without joints, or in its
// rest pose), so that a skinned model holding one pose counts as standing still.
std::uint64_t PoseDigest(const FrameDesc& frame, const ModelDraw& d) {
  if (!d.model->skinned() || d.jointFirst < 0) return 0;
  const std::size_t first = static_cast<std::size_t>(d.jointFirst);
  const std::size_t slots = d.model->joints.size() + 1;
  if (first + slots > frame.joints.size()) return 0;
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (std::size_t j = first; j < first + slots; ++j) {
    unsigned char bytes[sizeof(Mat4::m)];
    std::memcpy(bytes, frame.joints[j].m, sizeof bytes);
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  }
  return h;
}

// A twin stands in only on the same rig: as many joints (none for a still model).
bool OnRig(const ModelData* twin, const ModelDraw& d) {
  return twin && twin->joints.size() == d.model->joints.size();
}
bool HasTwin(const ModelDraw& d) {
  return OnRig(d.far, d);
}

// The programs' slot for a model: 0 static; skinned, by the joints its vertices follow at most
// (one, two, or three or four).
int ProgramSlot(int influences) {
  return influences <= 0 ? 0 : influences == 1 ? 1 : influences == 2 ? 2 : 3;
}
constexpr int kSlotInfluences[] = {0, 1, 2, 4};

}  // namespace

const ModelData& ViewModel(const ModelDraw& d, Vec3 eye) {
  const float distance = (eye - d.matrix.Column(3)).Length();
  if (OnRig(d.distant, d) && distance > d.distantDistance) return *d.distant;
  if (HasTwin(d) && distance > d.farDistance) return *d.far;
  return *d.model;
}

const ModelData& CasterModel(const ModelDraw& d, Vec3 eye, bool still) {
  if (!still && OnRig(d.distant, d) && (eye - d.matrix.Column(3)).Length() > d.distantDistance)
    return OnRig(d.distantShadow, d) ? *d.distantShadow : *d.distant;
  if (OnRig(d.shadow, d)) return *d.shadow;
  return HasTwin(d) ? *d.far : *d.model;
}

ModelPass::~ModelPass() {
  for (Programs* set : {&lit_, &faded_, &depth_})
    for (Program& p : set->slot)
      if (p.id) glDeleteProgram(p.id);
  for (Gpu& g : gpu_) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    GLuint b[] = {g.vbo, g.ibo};
    glDeleteBuffers(2, b);
  }
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (jointBuffer_) glDeleteBuffers(1, &jointBuffer_);
  if (jointTexture_) glDeleteTextures(1, &jointTexture_);
}

bool ModelPass::Link(Program& p, int influences, Look look, std::string& error) {
  const bool skinned = influences > 0, depth = look == Look::Depth;
  std::string head =
      std::string("#version 330 core\n") +
      (skinned ? "#define SKINNED\n#define INFLUENCES " + std::to_string(influences) + "\n"
               : std::string()) +
      (depth ? "#define DEPTH\n" : "");
  std::string vs = head + kShadingVertexGlsl + kModelVs;
  std::string fs = std::string("#version 330 core\n") +
                   (look == Look::Faded ? "#define FADED\n" : "") +
                   (depth ? std::string(kDepthFs) : std::string(kShadingGlsl) + kModelFs);
  p.id = LinkProgram(vs.c_str(), fs.c_str(), error);
  if (!p.id) {
    error = "model pass: " + error;
    return false;
  }
  p.viewProj = glGetUniformLocation(p.id, "uViewProj");
  if (skinned) {
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "uJoints"), kJointTextureUnit);
    glUseProgram(0);
  }
  return true;
}

bool ModelPass::LinkSlot(int slot, std::string& error) {
  const int influences = kSlotInfluences[slot];
  return Link(lit_.slot[slot], influences, Look::Lit, error) &&
         Link(faded_.slot[slot], influences, Look::Faded, error) &&
         Link(depth_.slot[slot], influences, Look::Depth, error);
}

int ModelPass::SlotFor(const ModelData& m) {
  const int slot = ProgramSlot(m.influences);
  if (slot < kFourJoints || lit_.slot[slot].id) return slot;
  // The first model whose vertices follow more than two joints links their programs (the
  // resort's follow one or two, and programs cost memory whether they draw or not). They differ
  // from the two-joint ones in one line, so they should link; if they do not, such models are
  // skinned by their two heaviest joints.
  if (!fourJointsFailed_) {
    std::string error;
    if (LinkSlot(slot, error)) return slot;
    fourJointsFailed_ = true;
    for (Programs* set : {&lit_, &faded_, &depth_}) {
      if (set->slot[slot].id) glDeleteProgram(set->slot[slot].id);
      set->slot[slot] = {};
    }
  }
  return kFourJoints - 1;
}

bool ModelPass::Init(std::string& error) {
  for (int slot = 0; slot < kFourJoints; ++slot)
    if (!LinkSlot(slot, error)) return false;
  if (!impostors_.Init(error)) return false;
  baseInstance_ = HasBaseInstance();
  glGenBuffers(1, &instanceVbo_);
  glGenBuffers(1, &jointBuffer_);
  glGenTextures(1, &jointTexture_);
  glBindBuffer(GL_TEXTURE_BUFFER, jointBuffer_);
  glBindTexture(GL_TEXTURE_BUFFER, jointTexture_);
  glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, jointBuffer_);
  glBindTexture(GL_TEXTURE_BUFFER, 0);
  glBindBuffer(GL_TEXTURE_BUFFER, 0);
  joints_data_.reserve(64 * kJointSlots * 16);
  visible_.reserve(256);
  for (Casters* c : {&still_, &moving_}) {
    c->list.reserve(256);
    c->groups.reserve(64);
    c->signature.reserve(256 * 17);
    c->spheres.reserve(256 * 4);
  }
  groups_.reserve(64);
  return true;
}

// The bound model's per-instance attributes (5..11), from instance `first` of the instance
// buffer.
void ModelPass::InstanceAttribs(std::size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const std::size_t base = first * kInstanceFloats * sizeof(float);
  for (GLuint a = 0; a < 7; ++a) {
    glEnableVertexAttribArray(5 + a);
    glVertexAttribPointer(5 + a, 4, GL_FLOAT, GL_FALSE, kInstanceFloats * sizeof(float),
                          Offset(base + a * 4 * sizeof(float)));
    glVertexAttribDivisor(5 + a, 1);
  }
}

ModelPass::Gpu& ModelPass::Buffers(const ModelData& m) {
  if (gpu_.size() <= m.id) gpu_.resize(m.id + 1);
  Gpu& g = gpu_[m.id];
  if (g.vao) return g;
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ibo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(ModelVertex)),
               m.vertices.data(), GL_STATIC_DRAW);
  VertexAttrib(0, 3, 0);
  VertexAttrib(1, 3, 3);
  VertexAttrib(2, 4, 6);
  VertexAttrib(3, 4, 10);
  VertexAttrib(4, 4, 14);
  if (baseInstance_) InstanceAttribs(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)), m.indices.data(),
               GL_STATIC_DRAW);
  g.indices = static_cast<GLsizei>(m.indices.size());
  glBindVertexArray(0);
  return g;
}

void ModelPass::Prepare(const FrameDesc& frame, const Mat4& viewProj, const Mat4* lightViewProj) {
  frame_ = &frame;
  viewProj_ = viewProj;
  drawCalls_ = instances_ = 0;
  triangles_ = 0;
  visible_.clear();
  still_.Clear();
  moving_.Clear();
  groups_.clear();
  instances_data_.clear();
  joints_data_.clear();
  jointFirst_.assign(frame.models.size(), -1);
  impostors_.Clear();
  stillness_.Reserve(frame.models.capacity());
  const Frustum frustum(viewProj);
  const Frustum light(lightViewProj ? *lightViewProj : viewProj);
  for (std::size_t i = 0; i < frame.models.size(); ++i) {
    const ModelDraw& d = frame.models[i];
    if (!d.model || d.model->vertices.empty() || !(d.fade > 0)) continue;
    if ((d.far && d.far->vertices.empty()) || (d.distant && d.distant->vertices.empty()) ||
        (d.distantShadow && d.distantShadow->vertices.empty()))
      continue;
    const auto index = static_cast<std::uint32_t>(i);
    // The still layer takes every still caster, wherever the map lies (so that the map moving
    // on does not change it); the moving one those that reach into the map.
    const std::uint64_t pose = PoseDigest(frame, d);
    const bool still =
        d.castShadow && lightViewProj && stillness_.Frames(d.id, d.matrix, pose) >= kStillFrames;
    if (still || (d.castShadow && lightViewProj && Visible(light, d, 4))) {
      const ModelData& m = CasterModel(d, frame.camera.position, still);
      Buffers(m);
      Casters& layer = still ? still_ : moving_;
      layer.list.push_back({index, &m, false});
      layer.signature.push_back(static_cast<float>(m.id));
      layer.signature.insert(layer.signature.end(), d.matrix.m, d.matrix.m + 16);
      if (!still) {
        Vec3 c;
        float r = 0;
        Bounds(d, m, c, r);
        moving_.spheres.insert(moving_.spheres.end(), {c.x, c.y, c.z, r});
      }
    }
    if (Visible(frustum, d)) {
      const Vec3 eye = frame.camera.position;
      // A picture of the model the view shows there (its far twin, say): a card changes nothing
      // but the triangles.
      const ModelData& m = ViewModel(d, eye);
      const Gpu& g = Buffers(m);
      const bool card = d.impostorDistance > 0 && !m.skinned() &&
                        (eye - d.matrix.Column(3)).Length() > d.impostorDistance;
      if (!card || !impostors_.Add(d, m, g.vao, g.indices))
        visible_.push_back({index, &m, d.fade < 1});
    }
  }
  // Static models first, then skinned ones, grouped by model, fade and winding.
  auto order = [&](const Entry& a, const Entry& b) {
    const ModelData& ma = *a.model;
    const ModelData& mb = *b.model;
    if (ma.skinned() != mb.skinned()) return !ma.skinned();
    if (ma.id != mb.id) return ma.id < mb.id;
    if (a.faded != b.faded) return b.faded;
    bool fa = Mirrored(frame.models[a.index].matrix), fb = Mirrored(frame.models[b.index].matrix);
    if (fa != fb) return fb;
    return a.index < b.index;
  };
  stillness_.EndFrame();
  std::sort(visible_.begin(), visible_.end(), order);
  for (Casters* c : {&still_, &moving_}) std::sort(c->list.begin(), c->list.end(), order);
  auto group = [&](const std::vector<Entry>& list, std::vector<Group>& out) {
    for (const Entry& e : list) {
      const ModelDraw& d = frame.models[e.index];
      const bool skinned = e.model->skinned();
      std::size_t at = instances_data_.size() / kInstanceFloats;
      bool mirrored = Mirrored(d.matrix);
      if (out.empty() || out.back().model != e.model->id || out.back().mirrored != mirrored ||
          out.back().faded != e.faded)
        out.push_back({e.model->id, mirrored, e.faded, SlotFor(*e.model), at, 0});
      ++out.back().count;
      instances_data_.insert(instances_data_.end(), d.matrix.m, d.matrix.m + 16);
      const float joints = skinned ? static_cast<float>(JointsOf(frame, e.index)) : 0.0f;
      instances_data_.insert(
          instances_data_.end(),
          {d.color.r, d.color.g, d.color.b, d.color.a, d.emission.r, d.emission.g, d.emission.b,
           d.emission.a, d.fade, d.receiveShadow ? 1.0f : 0.0f, joints, 0});
    }
  };
  group(visible_, groups_);
  for (Casters* c : {&still_, &moving_}) group(c->list, c->groups);
  if (!instances_data_.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    auto bytes = static_cast<GLsizeiptr>(instances_data_.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_data_.data());
  }
  impostors_.Upload();
  if (!joints_data_.empty()) {
    glBindBuffer(GL_TEXTURE_BUFFER, jointBuffer_);
    auto bytes = static_cast<GLsizeiptr>(joints_data_.size() * sizeof(float));
    glBufferData(GL_TEXTURE_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_TEXTURE_BUFFER, 0, bytes, joints_data_.data());
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
  }
}

// Where draw `index`'s joints start in the joint buffer (in matrices), put there the first time
// a pass asks: the draw's matrix times each joint's, once per joint rather than once per vertex.
// No pose: the rest pose, where every joint's matrix is the identity.
int ModelPass::JointsOf(const FrameDesc& frame, std::uint32_t index) {
  int& first = jointFirst_[index];
  if (first >= 0) return first;
  const ModelDraw& d = frame.models[index];
  const std::size_t slots = d.model->joints.size() + 1;
  const bool posed =
      d.jointFirst >= 0 && static_cast<std::size_t>(d.jointFirst) + slots <= frame.joints.size();
  first = static_cast<int>(joints_data_.size() / 16);
  for (std::size_t j = 0; j < slots; ++j) {
    const Mat4 m =
        posed ? d.matrix * frame.joints[static_cast<std::size_t>(d.jointFirst) + j] : d.matrix;
    joints_data_.insert(joints_data_.end(), m.m, m.m + 16);
  }
  return first;
}

void ModelPass::Draw(const ShadingState& shading) {
  if (!frame_) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  DrawAll(lit_, &faded_, viewProj_, groups_, &shading);
  if (const int cards = impostors_.cards()) {
    impostors_.Draw(viewProj_, shading);
    ++drawCalls_;
    instances_ += cards;
    triangles_ += 2L * cards;
  }
  glFrontFace(GL_CCW);
}

void ModelPass::DrawDepth(const Mat4& lightViewProj) {
  DrawDepth(lightViewProj, Layer::Still);
  DrawDepth(lightViewProj, Layer::Moving);
}

void ModelPass::DrawDepth(const Mat4& lightViewProj, Layer layer, int part, int parts) {
  if (!frame_) return;
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  // The models are closed towards the sun, so the faces turned to it are the nearest and the
  // only ones that matter: culling the others halves the triangles the map sets up.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  const Casters& c = layer == Layer::Still ? still_ : moving_;
  DrawAll(depth_, nullptr, lightViewProj, c.groups, nullptr, part, parts);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
}

void ModelPass::DrawAll(Programs& programs, Programs* faded, const Mat4& viewProj,
                        const std::vector<Group>& groups, const ShadingState* light, int part,
                        int parts) {
  long unflushed = 0, rest = 0;
  if (light)
    for (const Group& g : groups)
      rest += static_cast<long>(gpu_[g.model].indices / 3) * static_cast<long>(g.count);
  auto drawn = [&](long triangles) {
    if (!light) return;
    triangles_ += triangles;
    unflushed += triangles;
    rest -= triangles;
    if (unflushed < kFlushTriangles || rest < kFlushRest) return;
    glFlush();
    unflushed = 0;
  };
  auto use = [&](const Program& p) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
    if (light) SetShading(p.id, *light);
  };
  const Program* inUse = nullptr;
  for (const Group& g : groups) {
    const bool skinned = g.slot > 0;
    // Skinned models go whole with the first part.
    if (skinned && part != 0) break;
    // Part `part` of `parts`: that share of each group's instances.
    const auto [from, count] = ShareOf(g.count, part, skinned ? 1 : parts);
    if (count == 0) continue;
    Programs& set = g.faded && faded ? *faded : programs;
    const Program& p = set.slot[g.slot];
    if (inUse != &p) {
      use(p);
      inUse = &p;
      if (skinned) {
        glActiveTexture(GL_TEXTURE0 + kJointTextureUnit);
        glBindTexture(GL_TEXTURE_BUFFER, jointTexture_);
        glActiveTexture(GL_TEXTURE0);
      }
    }
    // Wound for the game's left-handed axes, as the primitives are; mirrored, the other way.
    glFrontFace(g.mirrored ? GL_CCW : GL_CW);
    const Gpu& gpu = gpu_[g.model];
    glBindVertexArray(gpu.vao);
    const std::size_t first = g.first + from;
    if (!baseInstance_) InstanceAttribs(first);
    auto draw = [&](std::size_t instances) {
      if (baseInstance_)
        glDrawElementsInstancedBaseInstance(GL_TRIANGLES, gpu.indices, GL_UNSIGNED_INT, nullptr,
                                            static_cast<GLsizei>(instances),
                                            static_cast<GLuint>(first));
      else
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indices, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(instances));
    };
    draw(count);
    // A driver builds a program's shader for the state it first draws in, which takes a while
    // and allocates: the first time a kind of vertex draws lit, its other program (faded, or
    // not) draws the same once, onto one point, so that a fade beginning mid-play finds it
    // built.
    if (faded && !pairDrawn_[g.slot]) {
      pairDrawn_[g.slot] = true;
      const Program& other = (&set == faded ? programs : *faded).slot[g.slot];
      use(other);
      inUse = &other;
      const Mat4 nowhere = Mat4::TRS({0, 0, 0}, Quat::Identity(), {0, 0, 0});
      glUniformMatrix4fv(other.viewProj, 1, GL_FALSE, nowhere.m);
      draw(1);
    }
    drawn(static_cast<long>(gpu.indices / 3) * static_cast<long>(count));
    if (light) {  // the counts are the view's; the shadow map's draws are its own
      ++drawCalls_;
      instances_ += static_cast<int>(count);
    }
  }
  glBindVertexArray(0);
}

}  // namespace fp
