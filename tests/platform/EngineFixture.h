// Shared helpers for the engine tests: a journal that test behaviours write their hooks to, a
// private data directory per test, and small scene helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/Harness.h"
#include "../support/TempDataDir.h"
#include "platform/Behaviour.h"
#include "platform/Log.h"
#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "platform/Storage.h"

namespace fp::test {

// Every hook of the probes lands here as "label.Hook", in call order.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

inline int IndexOf(const std::vector<std::string>& list, const std::string& entry) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == entry) return static_cast<int>(i);
  return -1;
}

inline int CountOf(const std::vector<std::string>& list, const std::string& entry) {
  int n = 0;
  for (auto& e : list) n += e == entry;
  return n;
}

inline std::string Show(const std::vector<std::string>& list) {
  std::string s;
  for (auto& e : list) s += e + " ";
  return s;
}

// `first` and `then` are both in `list`, `first` earlier. (Comparing two IndexOf results alone
// would pass with `first` missing.)
inline ::testing::AssertionResult Before(const std::vector<std::string>& list,
                                         const std::string& first, const std::string& then) {
  const int a = IndexOf(list, first), b = IndexOf(list, then);
  if (a >= 0 && b >= 0 && a < b) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  if (a < 0) failure << "no " << first << "; ";
  if (b < 0) failure << "no " << then << "; ";
  if (a >= 0 && b >= 0) failure << first << " comes after " << then << "; ";
  return failure << "in: " << Show(list);
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Loads `text` into `scene` and fails the test with the loader's message when it does not load.
inline void Load(Scene& scene, const std::string& text) {
  ASSERT_TRUE(LoadScene(scene, text));
}

inline void Step(Scene& scene, int frames, float dt = kFrame) {
  Frames(scene, frames, dt);
}

inline ::testing::AssertionResult Near(Vec3 a, Vec3 b, float eps = 1e-4f) {
  if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << ToString(a) << " != " << ToString(b);
}

// Same rotation (q and -q are the same turn).
inline ::testing::AssertionResult SameTurn(Quat a, Quat b, float degrees = 0.05f) {
  float angle = Angle(a, b);
  if (angle <= degrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

}  // namespace fp::test
