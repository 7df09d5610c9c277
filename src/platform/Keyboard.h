// The hardware keyboard's key-down test, and the switch for the debug keys.
#pragma once

#include "platform/Scene.h"
#include "platform/render/Input.h"

namespace fp {

// True when `key` went down in this frame of `scene`.
inline bool GetKeyDown(const Scene& scene, Key key) {
  return scene.input().Pressed(key);
}

// Debug keys (keyboard shortcuts that change saved progress) work only when switched on: by
// default in debug builds, or with --debug-keys.
struct DebugKeys {
  static bool enabled;
};

}  // namespace fp
