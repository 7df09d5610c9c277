// Paint-on-mesh: surfaces that carry a paint mask, brushes that paint them, and coverage counters
// that report, per colour, the share of a surface covered.
//
// This header is the contract game code relies on; the surface and the brush are filled in by the
// engine's paint module.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Color.h"

namespace fp {

// Counts, per authored colour, the share of a surface that colour covers. Game code reads
// `contributions` (one entry per counted colour, in the authored order); the engine keeps them
// current as brushes paint.
class PaintCoverageCounter : public Component {
 public:
  struct Contribution {
    Color color{1, 1, 1, 1};
    float ratio = 0.0f;  // 0 to 1: the covered share of the surface
  };
  std::vector<Contribution> contributions;
};

}  // namespace fp
