// The camera selector: alternative views switched on and off by camera zones. Entry 0 is the
// default view; every other entry is hidden at start.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace fp {

class CameraMan : public Behaviour {
 public:
  inline static Ref<CameraMan> Instance;

  std::vector<Ref<GameObject>> mainCamera;

  void OnCreate() override;
  void OnStart() override;

  // Shows or hides view `val`. An index outside the list, or an unassigned entry, is ignored.
  void CameraSelect(int val, bool info);
};

}  // namespace fp
