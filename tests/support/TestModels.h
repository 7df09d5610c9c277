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
// into quads facing glTF +Z: a slab that shows on screen.
inline std::vector<std::uint8_t> TwoJointModel(double width = 0) {
  GlbBuilder g;
  const double heights[] = {0, 1, 1.5, 2};
  const double joints[][4] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
  const double weights[][4] = {{1, 0, 0, 0}, {0.5, 0.5, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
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

inline void WriteModelFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fp::test
