// What a component type's scene check sees of the scene it was loaded into.
//
// A type registers its checks next to its fields; they warn about authored content that loads
// but will not play as intended (e.g. a purchase zone without a shop record):
//
//   FP_REGISTER_TYPE(GarageController) {
//     t.Field("exitTransform", &GarageController::exitTransform);
//     t.Check([](const GarageController& self, const SceneCheckContext& ctx, Warnings& out) {
//       if (!self.exitTransform) out.push_back(ctx.path() + ": GarageController.exitTransform
//       ...");
//     });
//   }
//
// After a successful load every live object is visited once, inactive ones included (templates
// and assets are not), and each of its components gets the checks of its type and of the
// registered types it derives from.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace fp {

class Scene;
class GameObject;
class Component;

using Warnings = std::vector<std::string>;

class SceneCheckContext {
 public:
  explicit SceneCheckContext(Scene& scene) : scene_(scene) {}
  SceneCheckContext(const SceneCheckContext&) = delete;
  SceneCheckContext& operator=(const SceneCheckContext&) = delete;

  Scene& scene() const { return scene_; }
  // The object whose component is being checked, and its path ("/Resort/Pile"), which every
  // warning starts with.
  const GameObject& object() const { return *object_; }
  const std::string& path() const { return path_; }

  // Calls `fn` for every live object, inactive ones included, parents before their children.
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;

  // A fact about the whole scene (the save store, the light it is lit by), worked out by
  // `compute(ctx)` the first time any check asks for it and kept for the rest of the run. Each
  // lambda is its own fact, so it must capture nothing and read only the scene.
  template <typename F>
  const auto& Once(F compute) const {
    static_assert(std::is_empty_v<F>, "a scene-wide fact captures nothing");
    using V = std::decay_t<std::invoke_result_t<F, const SceneCheckContext&>>;
    std::shared_ptr<void>& slot = facts_[std::type_index(typeid(F))];
    if (!slot) {
      auto value = std::make_shared<V>(compute(*this));
      slot = std::move(value);
    }
    return *static_cast<const V*>(slot.get());
  }

  // Set by the walk before the checks of `object` run.
  void SetObject(const GameObject& object);

 private:
  Scene& scene_;
  const GameObject* object_ = nullptr;
  std::string path_;
  mutable std::unordered_map<std::type_index, std::shared_ptr<void>> facts_;
};

using SceneCheckFn = std::function<void(const Component&, const SceneCheckContext&, Warnings&)>;

}  // namespace fp
