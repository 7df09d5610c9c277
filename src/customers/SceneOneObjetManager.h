// Keeps the list of the coffee-table objects of the first area; it does nothing with them.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace fp {

class SceneOneObjetManager : public Behaviour {
 public:
  std::vector<Ref<GameObject>> tables;
};

}  // namespace fp
