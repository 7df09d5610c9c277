// Pitch by resampling: 16-bit interleaved frames read at a fractional rate with linear
// interpolation. Used for one-shots (a pitched copy of the whole sound) and, a buffer at a time
// on the mixer thread, for loops whose pitch changes while they play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fp {

// A copy of `frames` frames of `channels` samples played `pitch` times as fast (2: half as
// long, an octave up). `pitch` must be > 0.
std::vector<std::int16_t> Repitch(const std::int16_t* samples, std::size_t frames, int channels,
                                  double pitch);

// Fills `outFrames` frames of a looping source into `out`, starting at `phase` (in source frames)
// and moving the rate from `fromRate` to `toRate` across the buffer so that pitch changes glide
// without clicks. Returns the phase after the buffer, wrapped into [0, frames).
double ResampleLoop(const std::int16_t* samples, std::size_t frames, int channels, double phase,
                    double fromRate, double toRate, std::int16_t* out, std::size_t outFrames);

}  // namespace fp
