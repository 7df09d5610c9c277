// Scene objects, transforms, components and the handles that refer to them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace fp {

class GameObject;
class Scene;
struct TypeInfo;

// Shared by every handle to one object; `object` becomes null when the object is destroyed.
struct ObjectToken {
  GameObject* object = nullptr;
};

// A handle to an object, its transform or one of its components. It tests false once the object
// has been destroyed (or was never assigned), so a stale reference can never be dereferenced.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* ptr, std::shared_ptr<ObjectToken> token) : ptr_(ptr), token_(std::move(token)) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : ptr_(o.ptr_), token_(o.token_) {}

  T* get() const { return token_ && token_->object ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  const std::shared_ptr<ObjectToken>& token() const { return token_; }

 private:
  template <typename U>
  friend class Ref;
  T* ptr_ = nullptr;
  std::shared_ptr<ObjectToken> token_;
};

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  Transform* GetChild(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
  }
  const std::vector<Transform*>& children() const { return children_; }
  // Index among the parent's children (or among the scene roots).
  int GetSiblingIndex() const;

  // Reparents, keeping the world pose when `worldPositionStays` (the default).
  void SetParent(Transform* parent, bool worldPositionStays = true);

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  Vec3 localEulerAngles() const { return localRotation_.ToEuler(); }
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

  // The world pose is worked out once after a change of this transform or of an ancestor and
  // kept until the next one.
  Vec3 position() const { return World().position; }
  Quat rotation() const { return World().rotation; }
  Vec3 lossyScale() const { return World().scale; }
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().ToEuler(); }
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }

  Vec3 forward() const { return rotation().Rotate(Vec3::Forward()); }
  Vec3 right() const { return rotation().Rotate(Vec3::Right()); }
  Vec3 up() const { return rotation().Rotate(Vec3::Up()); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation().Rotate(local); }
  Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Conjugate().Rotate(world); }
  // Rotates about the object's own axes (Euler degrees).
  void Rotate(Vec3 eulerDegrees);
  void LookAt(Vec3 worldTarget, Vec3 up = Vec3::Up());
  Mat4 localToWorld() const;

  // Bumped on every change of this transform's own local values or parent; lets engine systems
  // notice that something other than themselves moved an object.
  std::uint64_t version() const { return version_; }
  // Changes whenever the world pose may have changed: after a change of this transform or of any
  // ancestor (a new value each time the pose is worked out again, never one seen before).
  std::uint64_t worldVersion() const { return World().stamp; }
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too
  Transform* Find(std::string_view relativePath) const;

 private:
  friend class Scene;
  friend class GameObject;
  struct WorldPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    std::uint64_t stamp = 0;
  };
  void Touch();
  // Marks the world pose of this transform and its descendants out of date. A transform whose pose
  // is up to date has every ancestor's up to date too, so the walk stops at one already marked.
  void Invalidate();
  const WorldPose& World() const {
    if (worldStale_) Recompute();
    return world_;
  }
  void Recompute() const;
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  std::uint64_t version_ = 0;
  mutable WorldPose world_;
  mutable bool worldStale_ = true;
};

// Anything attached to an object: engine components (colliders, agents, renderers) and behaviours.
class Component {
 public:
  virtual ~Component() = default;
  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  const TypeInfo& type() const { return *type_; }
  bool IsBehaviour() const { return isBehaviour_; }
  // True when the component is enabled and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;
  Scene& scene() const;
  template <typename T>
  Ref<T> ref() {
    return Ref<T>(static_cast<T*>(this), token());
  }
  const std::shared_ptr<ObjectToken>& token() const;
  // True for components that make their object a moving body for the collision world.
  virtual bool MakesBody() const { return false; }

 protected:
  Component() = default;
  // Engine components react to their own enable changes here.
  virtual void OnEnabledChanged() {}
  // Called once when the component joins a live object (not a template or an asset).
  virtual void OnAttach() {}
  // Engine components (not behaviours, which get OnEnable / OnDisable) hear here that their
  // object's active-in-hierarchy may have changed: inside the SetActive or SetParent call that
  // changed it, inside Instantiate once the copy's flags are set, and when a loaded scene wakes
  // (Scene::Awake, before any OnCreate). It may be called when nothing changed, so read the
  // current state rather than counting calls.
  virtual void OnActiveChanged() {}

 private:
  friend class GameObject;
  friend class Scene;
  friend class Behaviour;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool isBehaviour_ = false;
};

class GameObject {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  bool isTemplate() const { return isTemplate_; }
  bool isAsset() const { return isAsset_; }
  std::uint32_t serial() const { return serial_; }
  bool destroyed() const { return destroyed_; }

  // The object's path from its root, e.g. "/Resort/CoffeeShop/Table1".
  std::string path() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren() const;  // this object first, then descendants depth first
  template <typename T>
  T* GetComponentInParent() const;
  Component* GetComponent(const TypeInfo& type) const;
  template <typename T>
  T* AddComponent();
  Component* AddComponent(const TypeInfo& type);

  Ref<GameObject> ref() { return Ref<GameObject>(this, token_); }
  const std::shared_ptr<ObjectToken>& token() const { return token_; }

 private:
  friend class Scene;
  friend class Transform;
  void RefreshActive(bool parentActive);

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the object is placed in the scene
  bool isTemplate_ = false;
  bool destroyed_ = false;
  bool isAsset_ = false;
  std::uint32_t serial_ = 0;  // unique for the scene's lifetime
  std::size_t index_ = 0;     // position in the scene's object list
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<ObjectToken> token_;
};

}  // namespace fp

namespace fp {

template <typename T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <typename T>
T* GameObject::GetComponentInChildren() const {
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* c : transform_.children())
    if (auto* t = c->gameObject().template GetComponentInChildren<T>()) return t;
  return nullptr;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (auto* c = t->gameObject().template GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace fp
