// The engine's colour type lives with the renderer; this header is the name game code includes.
#pragma once

#include "platform/render/Color.h"

namespace fp {

constexpr Color Lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace fp
