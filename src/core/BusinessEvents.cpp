#include "core/BusinessEvents.h"

#include <algorithm>

namespace fp {

void BusinessEvents::Listen(Ref<BusinessListener> listener) {
  if (!listener) return;
  std::erase_if(listeners_, [](const Ref<BusinessListener>& l) { return !l; });
  if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
  listeners_.push_back(std::move(listener));
}

void BusinessEvents::BusinessBought(int id) {
  // A listener may make objects (and so new listeners) while it is told: walk a copy.
  const std::vector<Ref<BusinessListener>> now = listeners_;
  for (const Ref<BusinessListener>& l : now)
    if (l) l->OnBusinessBought(id);
}

std::size_t BusinessEvents::listenerCount() const {
  return static_cast<std::size_t>(
      std::count_if(listeners_.begin(), listeners_.end(), [](const auto& l) { return bool(l); }));
}

}  // namespace fp
