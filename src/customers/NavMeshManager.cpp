/*
 * Puts target back to startTarget when the behaviour starts, replacing a target authored in the
 * scene.
 */
#include "customers/NavMeshManager.h"

#include "platform/Registry.h"

namespace fp {

void NavMeshManager::OnStart() {
  target = startTarget;
}

FP_REGISTER_TYPE(NavMeshManager) {
  t.Field("startTarget", &NavMeshManager::startTarget);
  t.Field("target", &NavMeshManager::target);
}

}  // namespace fp
