/*
 * Both resamplers walk a fractional position through interleaved frames and blend the two
 * neighbouring frames with Lerp; Repitch ends at the last frame, while ResampleLoop wraps and
 * returns its position so the next buffer can continue from it.
 */
#include "platform/audio/Resample.h"

#include <cmath>

namespace fp {

namespace {

std::int16_t Lerp(std::int16_t a, std::int16_t b, double t) {
  // The difference is taken in int, so opposite extremes do not overflow 16 bits, and t within
  // 0..1 keeps the result between a and b.
  return static_cast<std::int16_t>(std::lround(a + (b - a) * t));
}

}  // namespace

std::vector<std::int16_t> Repitch(const std::int16_t* samples, std::size_t frames, int channels,
                                  double pitch) {
  std::vector<std::int16_t> out;
  if (frames == 0 || channels <= 0 || !(pitch > 0)) return out;
  // Keeps reads within the source: 5 frames at pitch 2 give floor(4 / 2) + 1 = 3 frames, read at
  // 0, 2 and 4.
  const auto n = static_cast<std::size_t>(std::floor((frames - 1) / pitch)) + 1;
  const auto ch = static_cast<std::size_t>(channels);
  out.resize(n * ch);
  for (std::size_t i = 0; i < n; ++i) {
    const double pos = i * pitch;
    const auto a = static_cast<std::size_t>(pos);
    const std::size_t b = a + 1 < frames ? a + 1 : a;
    const double t = pos - a;
    for (std::size_t c = 0; c < ch; ++c)
      out[i * ch + c] = Lerp(samples[a * ch + c], samples[b * ch + c], t);
  }
  return out;
}

double ResampleLoop(const std::int16_t* samples, std::size_t frames, int channels, double phase,
                    double fromRate, double toRate, std::int16_t* out, std::size_t outFrames) {
  const auto ch = static_cast<std::size_t>(channels);
  if (frames == 0 || channels <= 0) {
    for (std::size_t i = 0; i < outFrames * ch; ++i) out[i] = 0;
    return 0;
  }
  const double length = static_cast<double>(frames);
  phase = std::fmod(phase, length);
  if (phase < 0) phase += length;
  for (std::size_t i = 0; i < outFrames; ++i) {
    const auto a = static_cast<std::size_t>(phase);
    const std::size_t b = a + 1 < frames ? a + 1 : 0;  // the loop joins its end to its start
    const double t = phase - a;
    for (std::size_t c = 0; c < ch; ++c)
      out[i * ch + c] = Lerp(samples[a * ch + c], samples[b * ch + c], t);
    // Counting from i + 1 ends the glide on toRate: 1 to 2 over 4 frames steps by 1.25, 1.5, 1.75,
    // 2.
    const double rate = fromRate + (toRate - fromRate) * (i + 1) / static_cast<double>(outFrames);
    phase += rate;
    while (phase >= length) phase -= length;
  }
  return phase;
}

}  // namespace fp
