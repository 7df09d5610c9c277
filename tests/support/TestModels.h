// Small binary glTF models written by test code, to the same contract as the Blender exports:
// a builder for the JSON and the binary chunk, and the hand-made fixtures the model, pose,
// animator and window tests share.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fp::test {

class GlbBuilder {
 public:
  nlohmann::json doc = {{"asset", {{"version", "2.0"}}}};
  std::vector<std::uint8_t> bin;

  // Appends `values` as an accessor of `count` elements of `type` ("VEC3", ...); floats unless
  // `componentType` says otherwise (then each value is stored as that integer type). Returns its
  // index. `minMax` writes the element-wise bounds (required for positions and clip inputs).
  int Accessor(const std::vector<double>& values, const char* type, int comps,
               int componentType = 5126, bool normalized = false, bool minMax = false) {
    while (bin.size() % 4) bin.push_back(0);
    std::size_t offset = bin.size();
    for (double v : values) {
      if (componentType == 5126) {
        float f = static_cast<float>(v);
        Put(&f, 4);
      } else if (componentType == 5121) {
        auto b = static_cast<std::uint8_t>(v);
        Put(&b, 1);
      } else if (componentType == 5123) {
        auto s = static_cast<std::uint16_t>(v);
        Put(&s, 2);
      } else {
        auto u = static_cast<std::uint32_t>(v);
        Put(&u, 4);
      }
    }
    int view = static_cast<int>(doc["bufferViews"].size());
    doc["bufferViews"].push_back(
        {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bin.size() - offset}});
    nlohmann::json acc = {{"bufferView", view},
                          {"componentType", componentType},
                          {"count", values.size() / static_cast<std::size_t>(comps)},
                          {"type", type}};
    if (normalized) acc["normalized"] = true;
    if (minMax && !values.empty()) {
      std::vector<double> lo(values.begin(), values.begin() + comps), hi = lo;
      for (std::size_t i = 0; i < values.size(); ++i) {
        auto c = i % static_cast<std::size_t>(comps);
        lo[c] = std::min(lo[c], values[i]);
        hi[c] = std::max(hi[c], values[i]);
      }
      acc["min"] = lo;
      acc["max"] = hi;
    }
    int index = static_cast<int>(doc["accessors"].size());
    doc["accessors"].push_back(acc);
    return index;
  }

  // The .glb: header, JSON chunk, binary chunk.
  std::vector<std::uint8_t> Bytes() const {
    nlohmann::json d = doc;
    if (!bin.empty()) d["buffers"] = {{{"byteLength", bin.size()}}};
    std::string json = d.dump();
    while (json.size() % 4) json.push_back(' ');
    std::vector<std::uint8_t> b = bin;
    while (b.size() % 4) b.push_back(0);
    std::vector<std::uint8_t> out;
    auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    std::size_t total = 12 + 8 + json.size() + (b.empty() ? 0 : 8 + b.size());
    out.insert(out.end(), {'g', 'l', 'T', 'F'});
    u32(2);
    u32(static_cast<std::uint32_t>(total));
    u32(static_cast<std::uint32_t>(json.size()));
    u32(0x4E4F534Au);
    out.insert(out.end(), json.begin(), json.end());
    if (!b.empty()) {
      u32(static_cast<std::uint32_t>(b.size()));
      u32(0x004E4942u);
      out.insert(out.end(), b.begin(), b.end());
    }
    return out;
  }

 private:
  void Put(const void* p, std::size_t n) {
    auto* c = static_cast<const std::uint8_t*>(p);
    bin.insert(bin.end(), c, c + n);
  }
};

// A static model facing glTF +Z: a "Body" triangle facing the front (+Z) at the origin, and under
// it (node "Body" raised 1 m) a "Marker" triangle placed by a matrix at glTF x = -1, the model's
// right side. COLOR_0 is normalized ushort, the body's material tints it.
inline std::vector<std::uint8_t> StaticMarkerModel() {
  GlbBuilder g;
  // A triangle in the xy plane, counter-clockwise seen from +Z (glTF's front faces).
  std::vector<double> tri = {-0.2, 0, 0, 0.2, 0, 0, 0, 0.4, 0};
  std::vector<double> nrm = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  int pos = g.Accessor(tri, "VEC3", 3, 5126, false, true);
  int n = g.Accessor(nrm, "VEC3", 3);
  int col = g.Accessor({32768, 65535, 0, 65535, 32768, 65535, 0, 65535, 32768, 65535, 0, 65535},
                       "VEC4", 4, 5123, true);
  int idx = g.Accessor({0, 1, 2}, "SCALAR", 1, 5123);
  g.doc["materials"] = {{{"pbrMetallicRoughness", {{"baseColorFactor", {1.0, 0.5, 1.0, 1.0}}}}}};
  g.doc["meshes"] = {
      {{"name", "Body"},
       {"primitives",
        {{{"attributes", {{"POSITION", pos}, {"NORMAL", n}, {"COLOR_0", col}}},
          {"indices", idx},
          {"material", 0}}}}},
      {{"name", "Marker"},
       {"primitives", {{{"attributes", {{"POSITION", pos}, {"NORMAL", n}}}, {"indices", idx}}}}}};
  g.doc["nodes"] = {{{"name", "Body"}, {"mesh", 0}, {"translation", {0, 1, 0}}, {"children", {1}}},
                    {{"name", "Marker"},
                     {"mesh", 1},
                     {"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1}}}};
  g.doc["scenes"] = {{{"nodes", {0}}}};
  g.doc["scene"] = 0;
  return g.Bytes();
}

// A two-joint bar along glTF +Y under an "Armature" node: joint "Root" at the origin, joint "Tip"
// 1 m up. Vertices at heights 0 (Root), 1 (half each), 1.5 and 2 (Tip). Clips:
//   "Bend"  Tip's rotation from none at 0 s to 90 degrees about glTF +Z at 1 s (LINEAR);
//   "Slide" Root's translation (0,0,0) -> (2,0,0) at 1 s -> (0,0,0) at 2 s (LINEAR), and Tip's
//           scale 1 until 1 s, then 2 (STEP).
// With `width` above 0 each vertex becomes a pair `width` apart across x (left first), joined
// into quads facing glTF +Z: a slab that shows on screen. `rigid`: the vertices at height 1
// follow Tip alone, written in the second of their four slots (joints 0, 1 weighted 0, 1).
inline std::vector<std::uint8_t> TwoJointModel(double width = 0, bool rigid = false) {
  GlbBuilder g;
  const double heights[] = {0, 1, 1.5, 2};
  const double joints[][4] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
  double weights[][4] = {{1, 0, 0, 0}, {0.5, 0.5, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
  if (rigid) weights[1][0] = 0, weights[1][1] = 1;
  std::vector<double> pos, nrm, jv, wv, iv;
  for (int r = 0; r < 4; ++r)
    for (int side = 0; side < (width > 0 ? 2 : 1); ++side) {
      double x = width > 0 ? (side ? width / 2 : -width / 2) : 0;
      pos.insert(pos.end(), {x, heights[r], 0});
      nrm.insert(nrm.end(), {0, 0, 1});
      jv.insert(jv.end(), joints[r], joints[r] + 4);
      wv.insert(wv.end(), weights[r], weights[r] + 4);
    }
  if (width > 0) {
    for (int r = 0; r < 3; ++r) {
      double a = 2 * r, b = 2 * r + 1, c = 2 * r + 3, d = 2 * r + 2;
      iv.insert(iv.end(), {a, b, c, a, c, d});
    }
  } else {
    iv = {0, 1, 2, 1, 3, 2};
  }
  int p = g.Accessor(pos, "VEC3", 3, 5126, false, true);
  int n = g.Accessor(nrm, "VEC3", 3);
  int j = g.Accessor(jv, "VEC4", 4, 5121);
  int w = g.Accessor(wv, "VEC4", 4);
  int idx = g.Accessor(iv, "SCALAR", 1, 5123);
  int ibm = g.Accessor({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1,  // Root
                        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
                       "MAT4", 16);
  const double s = std::sqrt(0.5);
  int bendT = g.Accessor({0, 1}, "SCALAR", 1, 5126, false, true);
  int bendR = g.Accessor({0, 0, 0, 1, 0, 0, s, s}, "VEC4", 4);
  int slideT = g.Accessor({0, 1, 2}, "SCALAR", 1, 5126, false, true);
  int slideV = g.Accessor({0, 0, 0, 2, 0, 0, 0, 0, 0}, "VEC3", 3);
  int stepT = g.Accessor({0, 1}, "SCALAR", 1, 5126, false, true);
  int stepV = g.Accessor({1, 1, 1, 2, 2, 2}, "VEC3", 3);
  g.doc["meshes"] = {
      {{"name", "Bar"},
       {"primitives",
        {{{"attributes", {{"POSITION", p}, {"NORMAL", n}, {"JOINTS_0", j}, {"WEIGHTS_0", w}}},
          {"indices", idx}}}}}};
  g.doc["nodes"] = {{{"name", "Armature"}, {"children", {1, 3}}},
                    {{"name", "Root"}, {"children", {2}}},
                    {{"name", "Tip"}, {"translation", {0, 1, 0}}},
                    {{"name", "Bar"}, {"mesh", 0}, {"skin", 0}}};
  g.doc["skins"] = {{{"name", "Rig"}, {"joints", {1, 2}}, {"inverseBindMatrices", ibm}}};
  g.doc["animations"] = {
      {{"name", "Bend"},
       {"samplers", {{{"input", bendT}, {"output", bendR}, {"interpolation", "LINEAR"}}}},
       {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}}}},
      {{"name", "Slide"},
       {"samplers",
        {{{"input", slideT}, {"output", slideV}, {"interpolation", "LINEAR"}},
         {{"input", stepT}, {"output", stepV}, {"interpolation", "STEP"}}}},
       {"channels",
        {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}},
         {{"sampler", 1}, {"target", {{"node", 2}, {"path", "scale"}}}}}}}};
  g.doc["scenes"] = {{{"nodes", {0}}}};
  g.doc["scene"] = 0;
  return g.Bytes();
}

// A rig shaped like the game's people for measuring: `joints` joints (a spine with two branches
// of limbs), each with a box of 24 vertices skinned to it and to its parent, and `clips` clips of
// `keys` keys each (LINEAR) on every joint's translation, rotation and scale.
inline std::vector<std::uint8_t> RigModel(int joints, int clips, int keys) {
  GlbBuilder g;
  std::vector<double> pos, nrm, jv, wv, iv, ibm;
  nlohmann::json nodes = nlohmann::json::array();
  nodes.push_back({{"name", "Armature"}, {"children", {1}}});
  std::vector<double> height(static_cast<std::size_t>(joints));
  for (int j = 0; j < joints; ++j) {
    // A spine of four joints, then limbs of five hanging from its top.
    int parent = j == 0 ? -1 : (j < 4 ? j - 1 : ((j - 4) % 5 == 0 ? 3 : j - 1));
    height[static_cast<std::size_t>(j)] =
        parent < 0 ? 0 : height[static_cast<std::size_t>(parent)] + 0.1;
    nlohmann::json n = {{"name", "J" + std::to_string(j)},
                        {"translation", {0, parent < 0 ? 0.0 : 0.1, 0}}};
    nodes.push_back(n);
    if (parent >= 0) nodes[static_cast<std::size_t>(parent + 1)]["children"].push_back(j + 1);
    std::vector<double> m = {
        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -height[static_cast<std::size_t>(j)], 0, 1};
    ibm.insert(ibm.end(), m.begin(), m.end());
    // A box of six faces, four corners each, around the joint.
    const double c[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                            {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const int f[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                         {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    const double fn[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int face = 0; face < 6; ++face) {
      auto base = static_cast<double>(pos.size() / 3);
      for (int k = 0; k < 4; ++k) {
        const double* p = c[f[face][k]];
        pos.insert(pos.end(),
                   {p[0] * 0.04, height[static_cast<std::size_t>(j)] + p[1] * 0.04, p[2] * 0.04});
        nrm.insert(nrm.end(), fn[face], fn[face] + 3);
        jv.insert(jv.end(),
                  {static_cast<double>(j), static_cast<double>(std::max(parent, 0)), 0, 0});
        wv.insert(wv.end(), {0.75, 0.25, 0, 0});
      }
      iv.insert(iv.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
  int p = g.Accessor(pos, "VEC3", 3, 5126, false, true);
  int n = g.Accessor(nrm, "VEC3", 3);
  int j = g.Accessor(jv, "VEC4", 4, 5121);
  int w = g.Accessor(wv, "VEC4", 4);
  int idx = g.Accessor(iv, "SCALAR", 1, 5123);
  int inv = g.Accessor(ibm, "MAT4", 16);
  nodes.push_back({{"name", "Body"}, {"mesh", 0}, {"skin", 0}});
  nodes[0]["children"].push_back(joints + 1);
  g.doc["nodes"] = nodes;
  g.doc["meshes"] = {
      {{"name", "Body"},
       {"primitives",
        {{{"attributes", {{"POSITION", p}, {"NORMAL", n}, {"JOINTS_0", j}, {"WEIGHTS_0", w}}},
          {"indices", idx}}}}}};
  nlohmann::json skinJoints = nlohmann::json::array();
  for (int k = 0; k < joints; ++k) skinJoints.push_back(k + 1);
  g.doc["skins"] = {{{"name", "Rig"}, {"joints", skinJoints}, {"inverseBindMatrices", inv}}};
  std::vector<double> times;
  for (int k = 0; k < keys; ++k) times.push_back(k / static_cast<double>(keys - 1));
  int input = g.Accessor(times, "SCALAR", 1, 5126, false, true);
  const char* names[] = {"Idle", "Walk", "CarryIdle", "CarryWalk", "Sit"};
  nlohmann::json anims = nlohmann::json::array();
  for (int a = 0; a < clips; ++a) {
    nlohmann::json samplers = nlohmann::json::array(), channels = nlohmann::json::array();
    for (int k = 0; k < joints; ++k) {
      std::vector<double> t, r, s;
      for (int key = 0; key < keys; ++key) {
        double ang = 0.3 * std::sin(key * 0.7 + k + a);
        t.insert(t.end(), {0, k == 0 ? 0.0 : 0.1, 0.01 * std::sin(key + a)});
        r.insert(r.end(), {std::sin(ang / 2), 0, 0, std::cos(ang / 2)});
        s.insert(s.end(), {1, 1 + 0.01 * key, 1});
      }
      const char* paths[] = {"translation", "rotation", "scale"};
      int out[] = {g.Accessor(t, "VEC3", 3), g.Accessor(r, "VEC4", 4), g.Accessor(s, "VEC3", 3)};
      for (int c = 0; c < 3; ++c) {
        channels.push_back(
            {{"sampler", samplers.size()}, {"target", {{"node", k + 1}, {"path", paths[c]}}}});
        samplers.push_back({{"input", input}, {"output", out[c]}, {"interpolation", "LINEAR"}});
      }
    }
    anims.push_back({{"name", a < 5 ? names[a] : "Clip" + std::to_string(a)},
                     {"samplers", samplers},
                     {"channels", channels}});
  }
  g.doc["animations"] = anims;
  g.doc["scenes"] = {{{"nodes", {0}}}};
  g.doc["scene"] = 0;
  return g.Bytes();
}

inline void WriteModelFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fp::test
