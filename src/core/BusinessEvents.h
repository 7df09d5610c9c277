// "A business was bought": a purchase zone tells the scene's listeners the shop's ID once its
// last coin is paid. The spawn director listens so that the business's customers start coming.
#pragma once

#include <vector>

#include "platform/Object.h"
#include "platform/Scene.h"

namespace fp {

class BusinessListener {
 public:
  virtual ~BusinessListener() = default;
  virtual void OnBusinessBought(int id) = 0;
};

// The listeners of one scene, in the order they joined. A listener leaves with its object.
class BusinessEvents : public SceneSystem {
 public:
  explicit BusinessEvents(Scene&) {}
  static BusinessEvents& Of(Scene& scene) { return scene.System<BusinessEvents>(); }

  // Joins once: a second call for the same listener changes nothing.
  void Listen(Ref<BusinessListener> listener);
  // Tells every listener still alive, in joining order.
  void BusinessBought(int id);
  std::size_t listenerCount() const;

 private:
  std::vector<Ref<BusinessListener>> listeners_;
};

}  // namespace fp
