// The game's one random source: seedable, so a headless run with --seed is reproducible.
#pragma once

#include <cstdint>
#include <random>

namespace fp {

class Random {
 public:
  // Integer in [a, b); returns a when b <= a.
  static int Range(int a, int b);
  // Float in [a, b].
  static float Range(float a, float b);
  static void Seed(std::uint64_t seed);

 private:
  static std::mt19937_64& Engine();
};

}  // namespace fp
