/*
 * Switches camera views by index: creation publishes the shared Instance that camera zones call,
 * start hides entries from index 1 up, and CameraSelect toggles one view without touching the
 * others.
 */
#include "player/CameraMan.h"

#include "platform/Registry.h"

namespace fp {

void CameraMan::OnCreate() {
  Instance = ref<CameraMan>();
}

void CameraMan::OnStart() {
  for (std::size_t i = 1; i < mainCamera.size(); ++i)
    if (mainCamera[i]) mainCamera[i]->SetActive(false);
}

void CameraMan::CameraSelect(int val, bool info) {
  if (val < 0 || static_cast<std::size_t>(val) >= mainCamera.size()) return;
  if (const Ref<GameObject>& view = mainCamera[static_cast<std::size_t>(val)])
    view->SetActive(info);
}

FP_REGISTER_TYPE(CameraMan) {
  t.Field("mainCamera", &CameraMan::mainCamera);
}

}  // namespace fp
