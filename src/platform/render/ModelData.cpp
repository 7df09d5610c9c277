/*
 * Reads binary glTF 2.0 files into vertices, joints and clips in the game's axes, or into a short
 * list of clip names and lengths. ParseModel checks the header, lets tinygltf parse the bytes and
 * hands the result to Builder, whose stages run in a fixed order because each uses tables the
 * earlier ones filled. Builder fetches numbers through Reader, which checks an accessor before its
 * bytes are touched. Problems are thrown as ModelError and become a false return with a message in
 * the two Parse functions. The info path parses only the JSON chunk and so never needs the binary
 * data.
 */
#include "platform/render/ModelData.h"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE_WRITE
#include <tiny_gltf.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <utility>

namespace fp {

// Linear search; when two clips share a name the first one wins, and -1 means there is none.
int ModelData::FindClip(std::string_view name) const {
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer goes into `clips`, so it stays valid only until that vector changes or its owner is
// gone. Null when no clip has the name.
const ModelClipInfo* ModelInfo::FindClip(std::string_view name) const {
  for (const ModelClipInfo& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

namespace {

// A vertex's joints, heaviest first (equal weights keep their order), so that the ones it follows
// come first and a shader may skip the rest.
void SortInfluences(ModelVertex& v) {
  // Insertion sort over four entries; the strict comparison is what keeps equal weights in order.
  // Weights 0.2, 0.5, 0, 0.3 become 0.5, 0.2, 0, 0.3 after the first round and 0.5, 0.3, 0.2, 0
  // after the last.
  for (int i = 1; i < 4; ++i)
    for (int k = i; k > 0 && v.weights[k] > v.weights[k - 1]; --k) {
      // Weight and joint move as a pair; swapping one alone would bind the vertex to the wrong
      // joint.
      std::swap(v.weights[k], v.weights[k - 1]);
      std::swap(v.joints[k], v.joints[k - 1]);
    }
}

namespace tg = tinygltf;

// A failure with its message; thrown inside the parser and turned into `error` at its edge.
struct ModelError {
  // Holds no file name: the catch blocks put it in front.
  std::string what;
};

// Being noreturn, it lets checks be written as plain one-line ifs, with the code after them
// relying on the condition.
[[noreturn]] void Fail(const std::string& what) {
  throw ModelError{what};
}

// Reads the whole file in one go; `bytes` holds usable data only when this returns true.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the file";
    return false;
  }
  // The size comes from seeking to the end; tellg gives -1 when that fails, which must be caught
  // before the cast to size_t below turns it into a huge number.
  in.seekg(0, std::ios::end);
  auto size = static_cast<std::streamoff>(in.tellg());
  in.seekg(0);
  if (size < 0) {
    error = path + ": cannot read the file";
    return false;
  }
  bytes.resize(static_cast<std::size_t>(size));
  // An empty file is not an error here: it gives an empty vector, which JsonChunk later rejects as
  // truncated. A short read sets the stream's fail bit and is caught by the next test.
  if (size > 0) in.read(reinterpret_cast<char*>(bytes.data()), size);
  if (!in) {
    error = path + ": cannot read the file";
    return false;
  }
  return true;
}

// Little-endian whatever the host's byte order, with no alignment needed: bytes 40 01 00 00 (hex)
// give 0x140, or 320. Four bytes must be readable at `p`. The casts come before the shifts so that
// a high top byte does not shift into an int's sign bit.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The JSON chunk of a .glb, after checking the header: "glTF", version 2, a length that matches.
std::string_view JsonChunk(const std::vector<std::uint8_t>& b) {
  // Twelve bytes of file header and eight of chunk header. Every fixed offset read below lies
  // inside these 20, so this test has to come first.
  if (b.size() < 20) Fail("the file is truncated (" + std::to_string(b.size()) + " bytes)");
  if (std::memcmp(b.data(), "glTF", 4) != 0) Fail("not a binary glTF file (wrong magic)");
  if (U32(b.data() + 4) != 2) Fail("glTF version " + std::to_string(U32(b.data() + 4)) + ", not 2");
  // Only a file shorter than its header claims is refused; extra bytes after the stated length are
  // let through.
  if (U32(b.data() + 8) > b.size())
    Fail("the file is truncated (" + std::to_string(b.size()) + " of " +
         std::to_string(U32(b.data() + 8)) + " bytes)");
  std::uint32_t len = U32(b.data() + 12);
  if (U32(b.data() + 16) != 0x4E4F534Au) Fail("the first chunk is not JSON");
  // Subtracting on this side cannot wrap, since the size is at least 20 by now, whereas 20 + len
  // could wrap in 32 bits.
  if (len > b.size() - 20) Fail("the JSON chunk is truncated");
  // A view into `b`, not a copy: the caller must keep the bytes alive and unchanged while using
  // it.
  return {reinterpret_cast<const char*>(b.data() + 20), len};
}

// ---- axes --------------------------------------------------------------------------------------

// glTF (x, y, z) -> game (-x, y, z).
Vec3 MirrorVec(double x, double y, double z) {
  // Negating one axis changes the handedness, which is why triangles have to be rewound in
  // Primitive. Positions, normals and translations all pass through here.
  return {static_cast<float>(-x), static_cast<float>(y), static_cast<float>(z)};
}
// Mirroring x keeps a turn about x and reverses turns about y and z. A quarter turn about y, (0,
// 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
Quat MirrorQuat(double x, double y, double z, double w) {
  return {static_cast<float>(x), static_cast<float>(-y), static_cast<float>(-z),
          static_cast<float>(w)};
}
// S M S with S = diag(-1, 1, 1, 1): the sign flips where exactly one of row and column is 0.
Mat4 MirrorMat(const float* colMajor) {
  // In the flat input, element 12 (row 0, column 3, the x translation) changes sign, while element
  // 0 (the x scale) and element 13 (the y translation) keep theirs.
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float v = colMajor[c * 4 + row];
      r.at(row, c) = ((row == 0) != (c == 0)) ? -v : v;
    }
  return r;
}

// Translation, rotation and scale of an affine matrix without shear.
void Decompose(const Mat4& m, Vec3& t, Quat& r, Vec3& s) {
  // Used to split a joint's rest matrix into the three parts that animation channels address
  // separately.
  t = m.Column(3);
  Vec3 c0 = m.Column(0), c1 = m.Column(1), c2 = m.Column(2);
  s = {c0.Length(), c1.Length(), c2.Length()};
  // Lengths lose the sign of a mirroring matrix, and a quaternion cannot hold a reflection, so a
  // negative determinant is put on x. Columns (-2,0,0), (0,1,0), (0,0,1) give scale (-2,1,1), and
  // dividing the first column by -2 leaves the proper axis (1,0,0).
  if (Dot(c0, Cross(c1, c2)) < 0) s.x = -s.x;
  // An axis scaled to almost nothing is passed on undivided, which avoids a division by zero.
  auto unit = [](Vec3 v, float l) { return std::fabs(l) > 1e-9f ? v / l : v; };
  r = Quat::FromAxes(unit(c0, s.x), unit(c1, s.y), unit(c2, s.z));
}

// ---- accessors ---------------------------------------------------------------------------------

int ComponentSize(int type) {
  // Bytes in one component; 0 marks a type this reader does not know, which Check turns into an
  // error.
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
      return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
      return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
      return 4;
    default:
      return 0;
  }
}

// Components in one element. The 2x2 and 3x3 matrix types land in the default and are refused by
// Check like unknown ones.
int Components(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR:
      return 1;
    case TINYGLTF_TYPE_VEC2:
      return 2;
    case TINYGLTF_TYPE_VEC3:
      return 3;
    case TINYGLTF_TYPE_VEC4:
      return 4;
    case TINYGLTF_TYPE_MAT4:
      return 16;
    default:
      return 0;
  }
}

// Typed access to the accessors of a parsed model. It keeps a reference, so the model must outlive
// it. Floats and Indices both go through Check first and throw ModelError through Fail.
class Reader {
 public:
  explicit Reader(const tg::Model& m) : m_(m) {}

  // The accessor's elements as floats (normalized integers scaled to 0..1 or -1..1, others as
  // their values), `comps` per element. `what` names the accessor's use in errors.
  void Floats(int index, const std::string& what, std::initializer_list<int> allowedComps,
              std::vector<float>& out, int& comps) const {
    // Check has to run before the accessor is indexed below, because it is what proves `index` to
    // be in range.
    const Span s = Check(index, what);
    comps = s.comps;
    if (std::find(allowedComps.begin(), allowedComps.end(), comps) == allowedComps.end())
      Fail(Name(index, what) + ": has " + std::to_string(comps) + " components per element");
    // Tightly packed whatever the source layout: element i starts at i * comps, so callers get the
    // element count back by dividing the size by comps.
    out.resize(s.count * static_cast<std::size_t>(comps));
    const tg::Accessor& a = m_.accessors[static_cast<std::size_t>(index)];
    for (std::size_t i = 0; i < s.count; ++i) {
      // Stepping by stride rather than element size is what lets interleaved vertex buffers work.
      const std::uint8_t* p = s.data + i * s.stride;
      for (int c = 0; c < comps; ++c)
        out[i * static_cast<std::size_t>(comps) + static_cast<std::size_t>(c)] =
            Component(p + c * s.compSize, a.componentType, a.normalized);
    }
  }

  void Indices(int index, const std::string& what, std::vector<std::uint32_t>& out) const {
    const Span s = Check(index, what);
    const tg::Accessor& a = m_.accessors[static_cast<std::size_t>(index)];
    // Signed and float types are refused here, so the component size alone is enough to choose how
    // to read below.
    if (s.comps != 1 || (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                         a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                         a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
      Fail(Name(index, what) + ": indices must be unsigned scalars");
    out.resize(s.count);
    // All three widths are widened to 32 bits, so callers need not care how the file stored them.
    // Values are not compared with the vertex count here; Primitive does that.
    for (std::size_t i = 0; i < s.count; ++i) {
      const std::uint8_t* p = s.data + i * s.stride;
      std::uint32_t v = 0;
      if (s.compSize == 1)
        v = *p;
      else if (s.compSize == 2)
        v = static_cast<std::uint32_t>(p[0] | p[1] << 8);
      else
        v = U32(p);
      out[i] = v;
    }
  }

  std::size_t Count(int index, const std::string& what) const { return Check(index, what).count; }

 private:
  // A checked accessor laid out for reading: `data` points into the model's own buffer, `stride`
  // is the distance in bytes between element starts, and `compSize` is the bytes of one component.
  struct Span {
    const std::uint8_t* data;
    std::size_t count, stride;
    int comps, compSize;
  };

  static std::string Name(int index, const std::string& what) {
    return what + " (accessor " + std::to_string(index) + ")";
  }

  // Follows the chain from accessor to buffer view to buffer, testing each index before it is
  // used, and then works out the layout. Sparse accessors and accessors without a view are refused
  // rather than read as zeros.
  Span Check(int index, const std::string& what) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_.accessors.size())
      Fail(what + ": accessor " + std::to_string(index) + " does not exist");
    const tg::Accessor& a = m_.accessors[static_cast<std::size_t>(index)];
    std::string name = Name(index, what);
    if (a.sparse.isSparse) Fail(name + ": sparse accessors are not supported");
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m_.bufferViews.size())
      Fail(name + ": has no buffer view");
    const tg::BufferView& v = m_.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m_.buffers.size())
      Fail(name + ": its buffer view points at no buffer");
    const tg::Buffer& b = m_.buffers[static_cast<std::size_t>(v.buffer)];
    int compSize = ComponentSize(a.componentType), comps = Components(a.type);
    if (compSize == 0 || comps == 0) Fail(name + ": unknown component or element type");
    std::size_t elem = static_cast<std::size_t>(compSize) * static_cast<std::size_t>(comps);
    // A byteStride of 0 means the elements are packed one after another.
    std::size_t stride = v.byteStride > 0 ? v.byteStride : elem;
    std::size_t count = a.count > 0 ? static_cast<std::size_t>(a.count) : 0;
    std::size_t begin = v.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a full stride. Ten float vec3s at stride 24
    // need 24 * 9 + 12 = 228 bytes, not 240, so an interleaved attribute that ends with its view
    // is accepted. The zero case keeps count - 1 from wrapping.
    std::size_t need = count == 0 ? 0 : stride * (count - 1) + elem;
    if (a.byteOffset + need > v.byteLength || v.byteOffset + v.byteLength > b.data.size())
      Fail(name + ": reaches past the end of its buffer (" + std::to_string(count) +
           " elements from byte " + std::to_string(begin) + ", buffer of " +
           std::to_string(b.data.size()) + " bytes)");
    return {b.data.data() + begin, count, stride, comps, compSize};
  }

  static float Component(const std::uint8_t* p, int type, bool normalized) {
    switch (type) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        // Copied byte by byte because `p` need not be aligned for a float.
        std::memcpy(&f, p, 4);
        return f;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return normalized ? *p / 255.0f : static_cast<float>(*p);
      case TINYGLTF_COMPONENT_TYPE_BYTE: {
        auto v = static_cast<std::int8_t>(*p);
        // The signed range has one more negative value than positive: -128 / 127 is about -1.008
        // and is clamped to -1. The 16-bit case below does the same for -32768.
        return normalized ? std::max(v / 127.0f, -1.0f) : static_cast<float>(v);
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        auto v = static_cast<std::uint16_t>(p[0] | p[1] << 8);
        return normalized ? v / 65535.0f : static_cast<float>(v);
      }
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        auto v = static_cast<std::int16_t>(p[0] | p[1] << 8);
        return normalized ? std::max(v / 32767.0f, -1.0f) : static_cast<float>(v);
      }
      default:
        return static_cast<float>(U32(p));
    }
  }

  const tg::Model& m_;
};

// ---- the model ---------------------------------------------------------------------------------

std::string NodeName(const tg::Model& m, int n) {
  // For error messages: the quoted name, or the index when the node has none, such as "node 'arm'"
  // or "node 3". `n` must already be known to be in range.
  const std::string& name = m.nodes[static_cast<std::size_t>(n)].name;
  return "node " + (name.empty() ? std::to_string(n) : "'" + name + "'");
}

// The node's transform relative to its parent, already in the game's axes. A 16-element matrix
// takes precedence and translation, rotation and scale are then ignored; otherwise each missing
// part keeps its starting value.
Mat4 LocalMatrix(const tg::Node& n) {
  if (n.matrix.size() == 16) {
    float f[16];
    for (int i = 0; i < 16; ++i) f[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
    return MirrorMat(f);
  }
  Vec3 t, s{1, 1, 1};
  Quat r;
  if (n.translation.size() == 3)
    t = MirrorVec(n.translation[0], n.translation[1], n.translation[2]);
  if (n.rotation.size() == 4)
    r = MirrorQuat(n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]).Normalized();
  // Scale needs no mirroring: the sign change on x is applied on both sides of the matrix and
  // cancels on the diagonal.
  if (n.scale.size() == 3)
    s = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
         static_cast<float>(n.scale[2])};
  return Mat4::TRS(t, r, s);
}

// Fills one ModelData from one parsed model. It holds references to both, so they must outlive it,
// and it appends to the output, which is expected to start empty. Any stage may throw and leave
// the output half filled; ParseModel clears it then.
class Builder {
 public:
  Builder(const tg::Model& m, ModelData& out) : m_(m), out_(out), read_(m) {}

  // Skin needs the parents and local matrices from Hierarchy; Meshes needs the global matrices and
  // the joint table; Clips needs the joint table too; Bounds needs the finished vertices.
  void Build() {
    Hierarchy();
    Skin();
    Meshes();
    Clips();
    Bounds();
  }

 private:
  void Hierarchy() {
    std::size_t n = m_.nodes.size();
    // -1 marks a root, and until the loop below is done also a node whose parent has not been met
    // yet.
    parent_.assign(n, -1);
    local_.resize(n);
    global_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      local_[i] = LocalMatrix(m_.nodes[i]);
      for (int c : m_.nodes[i].children) {
        if (c < 0 || static_cast<std::size_t>(c) >= n)
          Fail(NodeName(m_, static_cast<int>(i)) + ": child " + std::to_string(c) +
               " does not exist");
        // Also catches a child that one node lists twice. With at most one parent per node, the
        // walk below reaches each node once at most and cannot run in circles.
        if (parent_[static_cast<std::size_t>(c)] >= 0) Fail(NodeName(m_, c) + ": has two parents");
        parent_[static_cast<std::size_t>(c)] = static_cast<int>(i);
      }
    }
    // Globals from the roots down; a cycle leaves a node unvisited.
    std::vector<char> done(n, 0);
    std::function<void(int, const Mat4&)> visit = [&](int i, const Mat4& above) {
      auto k = static_cast<std::size_t>(i);
      global_[k] = above * local_[k];
      done[k] = 1;
      for (int c : m_.nodes[k].children) visit(c, global_[k]);
    };
    // Nodes on a cycle all have a parent, so no walk starts at them and none leads in; they stay
    // unmarked for the test below.
    for (std::size_t i = 0; i < n; ++i)
      if (parent_[i] < 0) visit(static_cast<int>(i), Mat4::Identity());
    for (std::size_t i = 0; i < n; ++i)
      if (!done[i]) Fail(NodeName(m_, static_cast<int>(i)) + ": is part of a cycle");
  }

  void Skin() {
    // Filled even without a skin, because JointAbove and Clips look nodes up in it. With every
    // entry at -1, Clips keeps no channel.
    jointOf_.assign(m_.nodes.size(), -1);
    if (m_.skins.empty()) return;
    if (m_.skins.size() > 1)
      Fail("the model has " + std::to_string(m_.skins.size()) + " skins; one is supported");
    const tg::Skin& skin = m_.skins[0];
    std::string name = "skin '" + skin.name + "'";
    if (skin.joints.empty()) Fail(name + ": has no joints");
    if (skin.joints.size() > static_cast<std::size_t>(kMaxModelJoints))
      Fail(name + ": has " + std::to_string(skin.joints.size()) + " joints; at most " +
           std::to_string(kMaxModelJoints) + " are supported");
    if (skin.inverseBindMatrices < 0) Fail(name + ": has no inverse bind matrices");
    std::vector<float> ibm;
    int comps = 0;
    read_.Floats(skin.inverseBindMatrices, name + " inverse bind matrices", {16}, ibm, comps);
    // More matrices than joints are accepted and the surplus is ignored; fewer would leave joints
    // without one.
    if (ibm.size() / 16 < skin.joints.size())
      Fail(name + ": " + std::to_string(ibm.size() / 16) + " inverse bind matrices for " +
           std::to_string(skin.joints.size()) + " joints");
    out_.joints.resize(skin.joints.size());
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
      int node = skin.joints[j];
      if (node < 0 || static_cast<std::size_t>(node) >= m_.nodes.size())
        Fail(name + ": joint " + std::to_string(j) + " is node " + std::to_string(node) +
             ", which does not exist");
      // One node can stand for one joint only, since the table holds a single index per node.
      if (jointOf_[static_cast<std::size_t>(node)] >= 0)
        Fail(name + ": " + NodeName(m_, node) + " is listed twice");
      jointOf_[static_cast<std::size_t>(node)] = static_cast<int>(j);
    }
    // A second loop, because a skin may list a joint before its parent: the whole table must be
    // filled before the walk upwards can tell joints from plain nodes.
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
      int node = skin.joints[j];
      ModelJoint& joint = out_.joints[j];
      joint.name = m_.nodes[static_cast<std::size_t>(node)].name;
      Decompose(local_[static_cast<std::size_t>(node)], joint.translation, joint.rotation,
                joint.scale);
      joint.inverseBind = MirrorMat(&ibm[j * 16]);
      // Up to the nearest joint, gathering the nodes in between.
      Mat4 base;
      int p = parent_[static_cast<std::size_t>(node)];
      while (p >= 0 && jointOf_[static_cast<std::size_t>(p)] < 0) {
        // Each step up multiplies on the left, so the outermost node ends up first. For a joint
        // under plain node A under plain root R, base becomes local(A) and then local(R) *
        // local(A), and the joint has no parent.
        base = local_[static_cast<std::size_t>(p)] * base;
        p = parent_[static_cast<std::size_t>(p)];
      }
      joint.parent = p >= 0 ? jointOf_[static_cast<std::size_t>(p)] : -1;
      joint.base = base;
    }
    // Parents first: order by depth among the joints.
    std::vector<int> depth(out_.joints.size(), 0);
    // Counts the steps up to the root joint. Parents {2, 0, -1} give depths {1, 2, 0} and so the
    // order {2, 0, 1}, in which every joint follows its parent. The node cycles refused in
    // Hierarchy are what make this loop end.
    for (std::size_t j = 0; j < out_.joints.size(); ++j)
      for (int p = out_.joints[j].parent; p >= 0;
           p = out_.joints[static_cast<std::size_t>(p)].parent)
        ++depth[j];
    out_.jointOrder.resize(out_.joints.size());
    for (std::size_t j = 0; j < out_.joints.size(); ++j) out_.jointOrder[j] = static_cast<int>(j);
    // Stable, so joints of equal depth stay in the skin's order. Only the order list is sorted;
    // the joints themselves keep the indices that vertices and channels refer to.
    std::stable_sort(out_.jointOrder.begin(), out_.jointOrder.end(), [&](int a, int b) {
      return depth[static_cast<std::size_t>(a)] < depth[static_cast<std::size_t>(b)];
    });
  }

  // The joint a node hangs under (itself included), or -1.
  int JointAbove(int node) const {
    // Starts at the node itself, so a mesh attached directly to a joint's node follows that joint.
    for (int p = node; p >= 0; p = parent_[static_cast<std::size_t>(p)])
      if (jointOf_[static_cast<std::size_t>(p)] >= 0) return jointOf_[static_cast<std::size_t>(p)];
    return -1;
  }

  void Meshes() {
    // Goes through nodes rather than meshes: a mesh used by two nodes is added twice, each copy
    // placed by its own node, and a mesh no node uses is left out.
    for (std::size_t n = 0; n < m_.nodes.size(); ++n) {
      const tg::Node& node = m_.nodes[n];
      if (node.mesh < 0) continue;
      if (static_cast<std::size_t>(node.mesh) >= m_.meshes.size())
        Fail(NodeName(m_, static_cast<int>(n)) + ": mesh " + std::to_string(node.mesh) +
             " does not exist");
      const tg::Mesh& mesh = m_.meshes[static_cast<std::size_t>(node.mesh)];
      for (std::size_t p = 0; p < mesh.primitives.size(); ++p)
        Primitive(static_cast<int>(n), mesh, static_cast<int>(p));
    }
    // Also reached when the primitives exist but hold no vertices. Bounds relies on there being at
    // least one.
    if (out_.vertices.empty()) Fail("the model has no mesh");
  }

  // Appends one primitive to the shared vertex and index lists. Attributes are read and their
  // counts compared first, so the vertex loop can index all the arrays with the same i.
  void Primitive(int node, const tg::Mesh& mesh, int index) {
    const tg::Primitive& prim = mesh.primitives[static_cast<std::size_t>(index)];
    std::string where = "mesh '" + mesh.name + "' primitive " + std::to_string(index);
    // tinygltf uses -1 for a mode the file does not give, and glTF's default is triangles.
    if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES)
      Fail(where + ": only triangles are supported");
    // Gives the attribute's accessor index, or -1 when the primitive lacks it.
    auto attr = [&](const char* name) {
      auto it = prim.attributes.find(name);
      return it == prim.attributes.end() ? -1 : it->second;
    };
    int posAcc = attr("POSITION"), normAcc = attr("NORMAL"), colAcc = attr("COLOR_0");
    int jointAcc = attr("JOINTS_0"), weightAcc = attr("WEIGHTS_0");
    if (posAcc < 0) Fail(where + ": has no POSITION");
    if (normAcc < 0) Fail(where + ": has no NORMAL");
    std::vector<float> pos, nrm, col, jnt, wgt;
    int pc = 0, nc = 0, cc = 0, jc = 0, wc = 0;
    read_.Floats(posAcc, where + " POSITION", {3}, pos, pc);
    read_.Floats(normAcc, where + " NORMAL", {3}, nrm, nc);
    std::size_t count = pos.size() / 3;
    if (nrm.size() / 3 != count) Fail(where + ": NORMAL and POSITION differ in count");
    if (colAcc >= 0) {
      read_.Floats(colAcc, where + " COLOR_0", {3, 4}, col, cc);
      if (col.size() / static_cast<std::size_t>(cc) != count)
        Fail(where + ": COLOR_0 and POSITION differ in count");
    }
    const tg::Node& n = m_.nodes[static_cast<std::size_t>(node)];
    bool skinned = n.skin >= 0 && jointAcc >= 0 && weightAcc >= 0;
    // Joint attributes on a node without a skin are ignored; a skin without them is an error,
    // since the vertices would have nothing to follow.
    if (n.skin >= 0 && !skinned) Fail(where + ": is skinned but has no JOINTS_0 or WEIGHTS_0");
    if (skinned) {
      read_.Floats(jointAcc, where + " JOINTS_0", {4}, jnt, jc);
      read_.Floats(weightAcc, where + " WEIGHTS_0", {4}, wgt, wc);
      if (jnt.size() / 4 != count || wgt.size() / 4 != count)
        Fail(where + ": JOINTS_0 or WEIGHTS_0 and POSITION differ in count");
    }
    // White unless a material says otherwise. The base colour factor is multiplied into each
    // vertex colour below, so the output needs no separate material.
    float base[4] = {1, 1, 1, 1};
    if (prim.material >= 0) {
      if (static_cast<std::size_t>(prim.material) >= m_.materials.size())
        Fail(where + ": material " + std::to_string(prim.material) + " does not exist");
      const auto& f = m_.materials[static_cast<std::size_t>(prim.material)]
                          .pbrMetallicRoughness.baseColorFactor;
      for (std::size_t i = 0; i < 4 && i < f.size(); ++i) base[i] = static_cast<float>(f[i]);
    }
    // Where the primitive's vertices go: skinned ones stay in the skin's space; others are placed
    // by their node and follow the joint they hang under, if any.
    Mat4 place = skinned ? Mat4::Identity() : global_[static_cast<std::size_t>(node)];
    int rigid = skinned ? -1 : JointAbove(node);
    // The slot given to vertices that follow no joint.
    float still = static_cast<float>(out_.stillSlot());
    Vec3 c0 = place.Column(0), c1 = place.Column(1), c2 = place.Column(2);
    // Normals go through the cofactor matrix, which keeps them square to the surface under uneven
    // scale and needs no inverse. With scale (2,1,1) its columns are (1,0,0), (0,2,0), (0,0,2), so
    // normal (1,1,0) turns towards (1,2,0).
    Vec3 cof0 = Cross(c1, c2), cof1 = Cross(c2, c0), cof2 = Cross(c0, c1);
    // This dot product is the determinant; below zero the node mirrors its mesh. The cofactors
    // then point normals inwards, hence the factor of -1 in the loop.
    bool mirrored = Dot(c0, cof0) < 0;
    // Taken before any vertex is added: the file's indices count from 0 in each primitive and are
    // shifted by this much when stored.
    auto first = static_cast<std::uint32_t>(out_.vertices.size());
    for (std::size_t i = 0; i < count; ++i) {
      ModelVertex v{};
      Vec3 p = place.TransformPoint(MirrorVec(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]));
      Vec3 nn = MirrorVec(nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]);
      Vec3 q = (cof0 * nn.x + cof1 * nn.y + cof2 * nn.z) * (mirrored ? -1.0f : 1.0f);
      q = q.Normalized();
      v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
      v.normal[0] = q.x, v.normal[1] = q.y, v.normal[2] = q.z;
      // A component the file does not give counts as 1, so a missing COLOR_0 (cc is 0) leaves the
      // plain base colour.
      for (int c = 0; c < 4; ++c) {
        float vc =
            c < cc ? col[i * static_cast<std::size_t>(cc) + static_cast<std::size_t>(c)] : 1.0f;
        v.color[c] = vc * base[c];
      }
      v.color[3] = 1;  // opaque
      if (skinned) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
          float j = jnt[i * 4 + static_cast<std::size_t>(k)];
          float w = wgt[i * 4 + static_cast<std::size_t>(k)];
          // Only influences with a positive weight are checked, so unused slots may hold any joint
          // number. The lines below set such slots to joint 0 with weight 0, which also drops
          // negative weights.
          if (w > 0 && (j < 0 || j >= still))
            Fail(where + " JOINTS_0: vertex " + std::to_string(i) + " names joint " +
                 std::to_string(static_cast<int>(j)) + " of " + std::to_string(out_.joints.size()));
          v.joints[k] = w > 0 ? j : 0;
          v.weights[k] = std::max(w, 0.0f);
          sum += v.weights[k];
        }
        // A vertex with practically no weight cannot be normalized without dividing by about zero,
        // so it is tied fully to the still slot.
        if (sum <= 1e-6f) {
          v.joints[0] = still;
          v.weights[0] = 1;
        } else {
          // Makes the four weights sum to 1: 0.5 and 0.3 become 0.625 and 0.375.
          for (float& w : v.weights) w /= sum;
        }
        SortInfluences(v);
      } else {
        v.joints[0] = rigid >= 0 ? static_cast<float>(rigid) : still;
        v.weights[0] = 1;
      }
      if (out_.skinned()) {
        // Counting up to the first zero works because the weights are sorted by now. The model
        // keeps the highest count over all its vertices; rigid ones count 1.
        int used = 0;
        while (used < 4 && v.weights[used] > 0) ++used;
        out_.influences = std::max(out_.influences, used);
      }
      out_.vertices.push_back(v);
    }
    std::vector<std::uint32_t> idx;
    if (prim.indices >= 0) {
      read_.Indices(prim.indices, where + " indices", idx);
    } else {
      // A primitive without indices uses its vertices in file order, three to a triangle.
      idx.resize(count);
      for (std::size_t i = 0; i < count; ++i) idx[i] = static_cast<std::uint32_t>(i);
    }
    if (idx.size() % 3 != 0) Fail(where + ": index count is not a multiple of 3");
    // Must be tested before `first` is added: afterwards a bad index could land on a vertex of
    // another primitive and go unnoticed.
    for (std::size_t i = 0; i < idx.size(); ++i)
      if (idx[i] >= count)
        Fail(where + " indices: index " + std::to_string(idx[i]) + " of " + std::to_string(count) +
             " vertices");
    // The mirror into the game's axes flips every triangle; a mirrored node flips it back.
    for (std::size_t i = 0; i < idx.size(); i += 3) {
      std::uint32_t a = idx[i], b = idx[i + 1], c = idx[i + 2];
      // With first = 100, triangle 0, 1, 2 is stored as 100, 102, 101; under a mirrored node the
      // two swaps cancel and it is stored as 100, 101, 102.
      if (mirrored) std::swap(b, c);
      out_.indices.insert(out_.indices.end(), {first + a, first + c, first + b});
    }
  }

  void Clips() {
    for (std::size_t a = 0; a < m_.animations.size(); ++a) {
      const tg::Animation& anim = m_.animations[a];
      ModelClip clip;
      // ParseModelInfo makes up the same name for an unnamed clip, so a name found there also
      // finds the clip here. Keep the two alike.
      clip.name = anim.name.empty() ? "clip " + std::to_string(a) : anim.name;
      std::string where = "animation '" + clip.name + "'";
      for (std::size_t c = 0; c < anim.channels.size(); ++c) {
        const tg::AnimationChannel& ch = anim.channels[c];
        std::string cw = where + " channel " + std::to_string(c);
        // Morph target weights are not kept in ModelData's channels.
        if (ch.target_path == "weights") continue;
        if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= m_.nodes.size())
          Fail(cw + ": targets node " + std::to_string(ch.target_node) + ", which does not exist");
        int joint = jointOf_[static_cast<std::size_t>(ch.target_node)];
        if (joint < 0) continue;  // an object's own motion: the game moves objects itself
        if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= anim.samplers.size())
          Fail(cw + ": sampler " + std::to_string(ch.sampler) + " does not exist");
        const tg::AnimationSampler& s = anim.samplers[static_cast<std::size_t>(ch.sampler)];
        ModelChannel out;
        out.joint = joint;
        // Floats per key: 3 for translation and scale, 4 for rotation. The output accessor has to
        // have exactly this many components.
        int want = 3;
        if (ch.target_path == "translation")
          out.path = ChannelPath::Translation;
        else if (ch.target_path == "rotation")
          out.path = ChannelPath::Rotation, want = 4;
        else if (ch.target_path == "scale")
          out.path = ChannelPath::Scale;
        else
          Fail(cw + ": unknown target path '" + ch.target_path + "'");
        // An interpolation that is neither of these two names leaves both flags false.
        bool cubic = s.interpolation == "CUBICSPLINE";
        out.step = s.interpolation == "STEP";
        int comps = 0;
        read_.Floats(s.input, cw + " input", {1}, out.times, comps);
        std::vector<float> values;
        read_.Floats(s.output, cw + " output", {want}, values, comps);
        std::size_t keys = out.times.size();
        // Five cubic rotation keys need 5 * 3 * 4 = 60 floats. The value of key 2 then starts at
        // (2 * 3 + 1) * 4 = 28, after its in-tangent.
        std::size_t per = cubic ? 3 : 1;
        if (keys == 0) Fail(cw + ": has no keys");
        if (values.size() != keys * per * static_cast<std::size_t>(want))
          Fail(cw + ": " + std::to_string(keys) + " key times but " +
               std::to_string(values.size() / static_cast<std::size_t>(want)) + " values");
        // Equal neighbouring times are allowed. Written as a negated comparison so that a NaN, for
        // which every comparison is false, is refused as well.
        for (std::size_t k = 1; k < keys; ++k)
          if (!(out.times[k] >= out.times[k - 1])) Fail(cw + ": key times go backwards");
        out.values.resize(keys * static_cast<std::size_t>(want));
        for (std::size_t k = 0; k < keys; ++k) {
          // Cubic keys hold (in-tangent, value, out-tangent): keep the value.
          const float* v = &values[(k * per + (cubic ? 1 : 0)) * static_cast<std::size_t>(want)];
          float* o = &out.values[k * static_cast<std::size_t>(want)];
          // Keys change axes the same way as the rest pose in LocalMatrix, so that both can be
          // mixed on one joint: rotation and translation are mirrored, scale is copied.
          if (want == 4) {
            Quat q = MirrorQuat(v[0], v[1], v[2], v[3]).Normalized();
            o[0] = q.x, o[1] = q.y, o[2] = q.z, o[3] = q.w;
          } else if (out.path == ChannelPath::Translation) {
            Vec3 t = MirrorVec(v[0], v[1], v[2]);
            o[0] = t.x, o[1] = t.y, o[2] = t.z;
          } else {
            o[0] = v[0], o[1] = v[1], o[2] = v[2];
          }
        }
        // Times are ascending, so the last key is the latest. The clip lasts as long as its
        // longest kept channel.
        clip.length = std::max(clip.length, out.times.back());
        clip.channels.push_back(std::move(out));
      }
      out_.clips.push_back(std::move(clip));
    }
  }

  void Bounds() {
    // Starts inside out so that the first vertex sets both corners. Skinned vertices are measured
    // where the skin's space puts them, without any pose applied.
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const ModelVertex& v : out_.vertices) {
      lo = {std::min(lo.x, v.position[0]), std::min(lo.y, v.position[1]),
            std::min(lo.z, v.position[2])};
      hi = {std::max(hi.x, v.position[0]), std::max(hi.y, v.position[1]),
            std::max(hi.z, v.position[2])};
    }
    out_.boundsMin = lo;
    out_.boundsMax = hi;
  }

  // `read_` refers to the same model as `m_`. The vectors below are indexed by glTF node;
  // `jointOf_` holds the node's joint index or -1.
  const tg::Model& m_;
  ModelData& out_;
  Reader read_;
  std::vector<int> parent_, jointOf_;
  std::vector<Mat4> local_, global_;
};

}  // namespace

bool ParseModel(const std::vector<std::uint8_t>& bytes, const std::string& file, ModelData& out,
                std::string& error) {
  // Whatever `out` held is dropped at once, and again on failure, so the caller never sees a
  // partly built model.
  out = ModelData{};
  try {
    // The returned view is not needed; the call is made for the errors it throws.
    JsonChunk(bytes);  // the header checks, with our own messages
    tg::TinyGLTF loader;
    tg::Model model;
    std::string err, warn;
    // The loader takes the length as an unsigned int, so a larger size would be cut off by the
    // cast below.
    if (bytes.size() > 0xFFFFFFFFu) Fail("the file is too large");
    if (!loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                     static_cast<unsigned int>(bytes.size()), "")) {
      while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
      Fail("not a readable glTF file: " + (err.empty() ? std::string("unknown error") : err));
    }
    Builder(model, out).Build();
  } catch (const ModelError& e) {
    error = file + ": " + e.what;
    out = ModelData{};
    return false;
  }
  return true;
}

// When the file cannot be read, `out` keeps what it held, because ParseModel, which resets it, is
// not reached.
bool LoadModelFile(const std::string& path, ModelData& out, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFile(path, bytes, error)) return false;
  return ParseModel(bytes, path, out, error);
}

// Lists the clips from the JSON alone, without tinygltf and without looking at key data. `bytes`
// may therefore end right after the JSON chunk, as ReadModelInfo makes it do.
bool ParseModelInfo(const std::vector<std::uint8_t>& bytes, const std::string& file, ModelInfo& out,
                    std::string& error) {
  out = ModelInfo{};
  try {
    std::string_view text = JsonChunk(bytes);
    // The last argument turns exceptions off for syntax errors; they come back as a discarded
    // value. Reading a field of the wrong type can still throw, which the second catch handles.
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) Fail("the JSON chunk is not valid JSON");
    // Stands in for a list the document lacks, so a file without animations gives no clips instead
    // of an error. The references below may point at it, so it has to live as long as they do.
    const nlohmann::json empty = nlohmann::json::array();
    const nlohmann::json& accessors = doc.contains("accessors") ? doc["accessors"] : empty;
    const nlohmann::json& anims = doc.contains("animations") ? doc["animations"] : empty;
    if (!anims.is_array() || !accessors.is_array()) Fail("animations or accessors not a list");
    for (std::size_t a = 0; a < anims.size(); ++a) {
      const nlohmann::json& anim = anims[a];
      ModelClipInfo clip;
      clip.name = anim.value("name", std::string());
      if (clip.name.empty()) clip.name = "clip " + std::to_string(a);
      if (!anim.contains("samplers") || !anim["samplers"].is_array())
        Fail("animation '" + clip.name + "': has no samplers");
      for (const nlohmann::json& s : anim["samplers"]) {
        // A missing input yields -1 and fails the range test in the next line.
        int input = s.value("input", -1);
        if (input < 0 || static_cast<std::size_t>(input) >= accessors.size())
          Fail("animation '" + clip.name + "': a sampler's input accessor does not exist");
        // glTF requires the bounds of key times to be stored with the accessor, and the maximum of
        // the times is the last key. This is how the length is known without the binary chunk.
        const nlohmann::json& acc = accessors[static_cast<std::size_t>(input)];
        if (!acc.contains("max") || !acc["max"].is_array() || acc["max"].empty() ||
            !acc["max"][0].is_number())
          Fail("animation '" + clip.name + "': input accessor " + std::to_string(input) +
               " has no max");
        // The longest sampler decides: maxima of 0.8 and 1.2 give a length of 1.2.
        clip.length = std::max(clip.length, acc["max"][0].get<float>());
      }
      out.clips.push_back(std::move(clip));
    }
  } catch (const ModelError& e) {
    error = file + ": " + e.what;
    out = ModelInfo{};
    return false;
  } catch (const nlohmann::json::exception& e) {
    error = file + ": the JSON chunk does not read as glTF: " + e.what();
    out = ModelInfo{};
    return false;
  }
  return true;
}

bool ReadModelInfo(const std::string& path, ModelInfo& out, std::string& error) {
  // Only the header and the JSON chunk are read; the binary chunk stays on disk.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the file";
    return false;
  }
  // The two headers JsonChunk needs. A shorter file leaves fewer bytes after the resize, which
  // skips the block below and lets JsonChunk report the truncation.
  std::vector<std::uint8_t> bytes(20);
  in.read(reinterpret_cast<char*>(bytes.data()), 20);
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() == 20 && std::memcmp(bytes.data(), "glTF", 4) == 0) {
    std::uint32_t len = U32(bytes.data() + 12);
    std::uint32_t total = U32(bytes.data() + 8);
    // A chunk claiming to be longer than the whole file is not read at all; the 20 bytes then go
    // on as they are, and JsonChunk refuses them.
    if (len <= total) {
      bytes.resize(20 + static_cast<std::size_t>(len));
      in.read(reinterpret_cast<char*>(bytes.data() + 20), len);
      // Cut down to what really arrived, so a file that ends inside the chunk is seen by JsonChunk
      // as having a truncated one.
      bytes.resize(20 + static_cast<std::size_t>(in.gcount()));
      // The header's total length stays checked against what the file holds.
      in.seekg(0, std::ios::end);
      // After a short read the stream has already failed and this gives -1. The test below then
      // passes it over, and JsonChunk reports the problem instead.
      auto size = static_cast<std::streamoff>(in.tellg());
      if (size >= 0 && static_cast<std::uint64_t>(size) < total) {
        error = path + ": the file is truncated (" + std::to_string(size) + " of " +
                std::to_string(total) + " bytes)";
        return false;
      }
      // Pretend the header's total is what we hold, so the chunk checks see only the JSON.
      std::uint32_t held = static_cast<std::uint32_t>(bytes.size());
      // Overwrites the total length at bytes 8 to 11, lowest byte first, the order U32 reads. With
      // 300 bytes of JSON the total is 320, stored as 40 01 00 00 in hex. Left alone, the real
      // total would exceed what is held and JsonChunk would call the file truncated.
      for (int i = 0; i < 4; ++i)
        bytes[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(held >> (8 * i));
    }
  }
  return ParseModelInfo(bytes, path, out, error);
}

}  // namespace fp
