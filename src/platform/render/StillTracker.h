// Which drawn things have stood exactly still, known by an id from frame to frame (no GL). The
// shadow map keeps the shadows of things that stood still for kStillFrames frames in a layer it
// draws again only when that layer changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Math.h"

namespace fp {

constexpr int kStillFrames = 30;

// The still layer may be drawn over a few frames: part `part` of `parts` of a run of `count`
// casters is the `size` of them from `first`. The parts are whole and do not overlap.
struct StillShare {
  std::size_t first, size;
};
inline StillShare ShareOf(std::size_t count, int part, int parts) {
  const auto n = static_cast<std::size_t>(parts > 0 ? parts : 1);
  const std::size_t first = count * static_cast<std::size_t>(part) / n;
  return {first, count * static_cast<std::size_t>(part + 1) / n - first};
}

class StillTracker {
 public:
  // How many frames in a row, this one included, the thing `id` has had the matrix `m` and the
  // `pose` (a digest of what else shapes it, such as a skinned model's joints; 0 for none): 1
  // the first time it is seen and after every move, 0 for id 0 (never tracked); kStillFrames for
  // a thing seen in the tracker's first frame, when nothing has moved yet (so that the shadow map
  // does not start with every caster in its moving layer for kStillFrames frames). Once per
  // thing per frame.
  int Frames(std::uint64_t id, const Mat4& m, std::uint64_t pose = 0);
  // Ends the frame: what was not seen in it is forgotten.
  void EndFrame();
  // Room for `n` things a frame (a frame that grows within it allocates nothing).
  void Reserve(std::size_t n);

 private:
  struct Seen {
    std::uint64_t id;
    Mat4 matrix;
    std::uint64_t pose;
    int frames;
  };
  std::vector<Seen> seen_, next_;  // last frame's by id; this frame's so far
  bool first_ = true;              // the tracker's first frame
};

}  // namespace fp
