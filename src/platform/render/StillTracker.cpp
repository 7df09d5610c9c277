/*
 * Counts for how many frames each id has kept the same matrix, byte for byte, and the same pose.
 * Frames finds last frame's entry in seen_ by binary search and appends this frame's to next_;
 * EndFrame sorts next_ by id, as that search needs, and makes it the new seen_.
 */
#include "platform/render/StillTracker.h"

#include <algorithm>
#include <cstring>

namespace fp {

int StillTracker::Frames(std::uint64_t id, const Mat4& m, std::uint64_t pose) {
  if (id == 0) return 0;
  auto it = std::lower_bound(seen_.begin(), seen_.end(), id,
                             [](const Seen& s, std::uint64_t key) { return s.id < key; });
  const bool known = it != seen_.end() && it->id == id;
  int frames = first_ ? kStillFrames : 1;
  if (known)
    frames = std::memcmp(it->matrix.m, m.m, sizeof(Mat4::m)) == 0 && it->pose == pose
                 ? it->frames + 1
                 : 1;
  next_.push_back({id, m, pose, frames});
  return frames;
}

void StillTracker::EndFrame() {
  // Drawn things come in id order, so this is most often sorted already.
  if (!std::is_sorted(next_.begin(), next_.end(),
                      [](const Seen& a, const Seen& b) { return a.id < b.id; }))
    std::sort(next_.begin(), next_.end(), [](const Seen& a, const Seen& b) { return a.id < b.id; });
  first_ = false;
  std::swap(seen_, next_);
  next_.clear();
  // After the swap the other vector may be smaller, so it grows to match.
  Reserve(seen_.capacity());
}

void StillTracker::Reserve(std::size_t n) {
  if (seen_.capacity() < n) seen_.reserve(n);
  if (next_.capacity() < n) next_.reserve(n);
}

}  // namespace fp
