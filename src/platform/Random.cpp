/*
 * Draws the game's random numbers from one shared 64-bit Mersenne Twister with a fixed starting
 * seed, so even an unseeded run repeats its sequence.
 */
#include "platform/Random.h"

#include <cmath>

namespace fp {

std::mt19937_64& Random::Engine() {
  static std::mt19937_64 engine{0x5eed5eedULL};
  return engine;
}

void Random::Seed(std::uint64_t seed) {
  Engine().seed(seed);
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  // This distribution includes its upper bound, so b - 1 keeps b out.
  std::uniform_int_distribution<long long> d(a, static_cast<long long>(b) - 1);
  return static_cast<int>(d(Engine()));
}

float Random::Range(float a, float b) {
  if (!(b > a) || !std::isfinite(a) || !std::isfinite(b)) return a;  // also NaN and infinities
  std::uniform_real_distribution<double> d(a, b);
  double v = d(Engine());
  return static_cast<float>(v > b ? b : v);
}

}  // namespace fp
