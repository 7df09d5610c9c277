/*
 * Copies the main camera's rotation onto this object each update; without a main camera the
 * rotation stays put.
 */
#include "player/CanvasCameraRotater.h"

#include "platform/Graphics.h"
#include "platform/Registry.h"

namespace fp {

void CanvasCameraRotater::Update() {
  if (Camera* cam = Camera::main(scene())) transform().SetRotation(cam->transform().rotation());
}

FP_REGISTER_TYPE(CanvasCameraRotater) {}

}  // namespace fp
