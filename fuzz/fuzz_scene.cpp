// Scene loading must survive any file: whatever the bytes, a load either succeeds or names the
// file in its error, never crashes, and stays inside the file limits however the file expands.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fp::Log::SetStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  fp::Scene scene;
  const fp::SceneLoadResult r = fp::LoadSceneText(text, "fuzz.json", scene);
  if (r.ok != r.error.empty()) std::abort();
  if (!r.ok && r.error.rfind("fuzz.json: ", 0) != 0) std::abort();
  if (scene.objectCount() > fp::kMaxSceneObjects) std::abort();
  return 0;
}
