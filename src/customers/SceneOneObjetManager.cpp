/*
 * Registers the `tables` list as a field of its type.
 */
#include "customers/SceneOneObjetManager.h"

#include "platform/Registry.h"

namespace fp {

FP_REGISTER_TYPE(SceneOneObjetManager) {
  t.Field("tables", &SceneOneObjetManager::tables);
}

}  // namespace fp
