// The one registry of component types: their authored fields and their named operations.
//
// Every component type (engine components and game behaviours alike) describes itself once, in
// its own source file, with FP_REGISTER_TYPE. The scene loader reads authored values through these
// descriptions, Instantiate remaps references through them, and buttons and animation events call
// operations by name through them. Nothing else reflects over components.
//
//   FP_REGISTER_TYPE(MoneyStack) {
//     t.Field("moneyList", &MoneyStack::moneyList);
//     t.Op("Collect", &MoneyStack::Collect);
//   }
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Color.h"
#include "platform/Object.h"
#include "platform/SceneCheck.h"

namespace fp {

enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Vec3,
  Color,
  ObjectRef,      // Ref<GameObject> or Ref<Transform>
  ComponentRef,   // Ref<T> of a component type
  ObjectRefList,  // std::vector<Ref<GameObject>> or std::vector<Ref<Transform>>
  ComponentRefList,
  IntList,
  FloatList,
  Vec3List,
  ColorList,
  Records,  // std::vector<S> of a plain record type described by its own fields
};

// Maps objects and components of a copied tree to their copies.
struct Remapper {
  virtual ~Remapper() = default;
  virtual GameObject* MapObject(GameObject* original) const = 0;
  virtual Component* MapComponent(Component* original) const = 0;
};

struct FieldDesc {
  std::string name;
  FieldKind kind;
  // Address of the field inside an instance of the owning type.
  std::function<void*(void*)> address;
  // Reference kinds.
  std::type_index targetId = typeid(void);  // component type a ComponentRef(List) points to
  bool transformRef = false;                // the reference is to a Transform
  // The component is (or implements) the target type: a dynamic_cast test. A reference to an
  // interface that is not a registered component type resolves to the object's first component
  // that passes it.
  std::function<bool(const Component&)> implements;
  std::function<void(void* field, GameObject* object, Component* component)> assign;  // or append
  std::function<void(void* field)> clear;
  std::function<void(void* field, const Remapper&)> remap;
  // Records.
  std::vector<FieldDesc> recordFields;
  std::function<std::size_t(void* field)> size;
  std::function<void(void* field, std::size_t n)> resize;
  std::function<void*(void* field, std::size_t i)> element;
};

struct OpDesc {
  std::function<void(Component&)> call;              // no argument
  std::function<void(Component&, float)> callFloat;  // one float argument
};

struct TypeInfo {
  std::string name;
  std::type_index id = typeid(void);
  bool isBehaviour = false;
  std::function<std::unique_ptr<Component>()> create;
  std::function<std::unique_ptr<Component>(const Component&)> clone;
  std::function<bool(const Component&)> matches;  // the component is of this type or derived
  std::vector<FieldDesc> fields;
  std::unordered_map<std::string, OpDesc> ops;
  // Which hooks the type overrides; hooks reach only the behaviours that override them.
  unsigned hooks = 0;
  // Checks of authored content, run on every component of this type (or derived) after a load.
  std::vector<SceneCheckFn> checks;

  const FieldDesc* FindField(std::string_view field) const;
  const OpDesc* FindOp(std::string_view op) const;
};

namespace detail {
template <typename>
struct IsRef : std::false_type {};
template <typename U>
struct IsRef<Ref<U>> : std::true_type {
  using type = U;
};
template <typename>
struct IsVector : std::false_type {};
template <typename U>
struct IsVector<std::vector<U>> : std::true_type {
  using type = U;
};
const TypeInfo* FindTypeByIndex(std::type_index id);
}  // namespace detail

template <typename S>
class FieldBuilder {
 public:
  explicit FieldBuilder(std::vector<FieldDesc>& out) : out_(out) {}

  // `member` may belong to a base class of S.
  template <typename M, typename B>
  requires std::is_base_of_v<B, S> FieldBuilder& Field(const char* name, M B::*member) {
    FieldDesc f;
    f.name = name;
    f.address = [member](void* o) -> void* { return &(static_cast<S*>(o)->*member); };
    Describe<M>(f);
    out_.push_back(std::move(f));
    return *this;
  }

  // A list of plain records, each described by `describe(FieldBuilder<R>&)`.
  template <typename R, typename D>
  FieldBuilder& Records(const char* name, std::vector<R> S::*member, D describe) {
    FieldDesc f;
    f.name = name;
    f.kind = FieldKind::Records;
    f.address = [member](void* o) -> void* { return &(static_cast<S*>(o)->*member); };
    FieldBuilder<R> inner(f.recordFields);
    describe(inner);
    f.size = [](void* v) { return static_cast<std::vector<R>*>(v)->size(); };
    f.resize = [](void* v, std::size_t n) { static_cast<std::vector<R>*>(v)->resize(n); };
    f.element = [](void* v, std::size_t i) -> void* {
      return &(*static_cast<std::vector<R>*>(v))[i];
    };
    out_.push_back(std::move(f));
    return *this;
  }

 private:
  template <typename M>
  static void Describe(FieldDesc& f) {
    if constexpr (std::is_same_v<M, bool>) {
      f.kind = FieldKind::Bool;
    } else if constexpr (std::is_enum_v<M>) {
      static_assert(sizeof(M) == sizeof(int), "enum fields are stored as int");
      f.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<M, int>) {
      f.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<M, float>) {
      f.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<M, std::string>) {
      f.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<M, Vec3>) {
      f.kind = FieldKind::Vec3;
    } else if constexpr (std::is_same_v<M, Color>) {
      f.kind = FieldKind::Color;
    } else if constexpr (std::is_same_v<M, std::vector<int>>) {
      f.kind = FieldKind::IntList;
    } else if constexpr (std::is_same_v<M, std::vector<float>>) {
      f.kind = FieldKind::FloatList;
    } else if constexpr (std::is_same_v<M, std::vector<Vec3>>) {
      f.kind = FieldKind::Vec3List;
    } else if constexpr (std::is_same_v<M, std::vector<Color>>) {
      f.kind = FieldKind::ColorList;
    } else if constexpr (detail::IsRef<M>::value) {
      DescribeRef<typename detail::IsRef<M>::type>(f, false);
    } else if constexpr (detail::IsVector<M>::value) {
      using E = typename detail::IsVector<M>::type;
      static_assert(detail::IsRef<E>::value, "unsupported list field type");
      DescribeRef<typename detail::IsRef<E>::type>(f, true);
    } else {
      static_assert(sizeof(M) == 0, "unsupported field type");
    }
  }

  template <typename U>
  static void DescribeRef(FieldDesc& f, bool list) {
    using R = Ref<U>;
    constexpr bool isObject = std::is_same_v<U, GameObject>;
    constexpr bool isTransform = std::is_same_v<U, Transform>;
    if constexpr (isObject || isTransform) {
      f.kind = list ? FieldKind::ObjectRefList : FieldKind::ObjectRef;
      f.transformRef = isTransform;
    } else {
      static_assert(std::is_base_of_v<Component, U> || std::is_polymorphic_v<U>,
                    "references point to objects, components or interfaces components implement");
      f.kind = list ? FieldKind::ComponentRefList : FieldKind::ComponentRef;
      f.targetId = typeid(U);  // looked up when used: the target may register later
      f.implements = [](const Component& c) { return dynamic_cast<const U*>(&c) != nullptr; };
    }
    auto make = [](GameObject* o, Component* c) -> R {
      if constexpr (isObject) {
        return o ? R(o, o->token()) : R();
      } else if constexpr (isTransform) {
        return o ? R(&o->transform(), o->token()) : R();
      } else {
        U* u = dynamic_cast<U*>(c);
        return u ? R(u, c->token()) : R();
      }
    };
    auto mapOne = [](const R& r, const Remapper& m) -> R {
      if constexpr (isObject) {
        GameObject* n = r ? m.MapObject(r.get()) : nullptr;
        return n ? R(n, n->token()) : r;
      } else if constexpr (isTransform) {
        GameObject* n = r ? m.MapObject(&r->gameObject()) : nullptr;
        return n ? R(&n->transform(), n->token()) : r;
      } else {
        Component* n = r ? m.MapComponent(dynamic_cast<Component*>(r.get())) : nullptr;
        U* u = n ? dynamic_cast<U*>(n) : nullptr;
        return u ? R(u, n->token()) : r;
      }
    };
    if (list) {
      f.assign = [make](void* field, GameObject* o, Component* c) {
        static_cast<std::vector<R>*>(field)->push_back(make(o, c));
      };
      f.clear = [](void* field) { static_cast<std::vector<R>*>(field)->clear(); };
      f.remap = [mapOne](void* field, const Remapper& m) {
        for (auto& r : *static_cast<std::vector<R>*>(field)) r = mapOne(r, m);
      };
    } else {
      f.assign = [make](void* field, GameObject* o, Component* c) {
        *static_cast<R*>(field) = make(o, c);
      };
      f.clear = [](void* field) { *static_cast<R*>(field) = R(); };
      f.remap = [mapOne](void* field, const Remapper& m) {
        auto& r = *static_cast<R*>(field);
        r = mapOne(r, m);
      };
    }
  }

  std::vector<FieldDesc>& out_;
};

template <typename T>
class TypeBuilder : public FieldBuilder<T> {
 public:
  explicit TypeBuilder(TypeInfo& info) : FieldBuilder<T>(info.fields), info_(info) {}

  TypeBuilder& Op(const char* name, void (T::*fn)()) {
    info_.ops[name].call = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
    return *this;
  }
  TypeBuilder& Op(const char* name, void (T::*fn)(float)) {
    info_.ops[name].callFloat = [fn](Component& c, float v) { (static_cast<T&>(c).*fn)(v); };
    return *this;
  }

  // A scene check: `check(const T& self, const SceneCheckContext& ctx, Warnings& out)` appends
  // a warning, starting with ctx.path(), for each authored mistake it finds on `self`.
  template <typename F>
  requires std::is_invocable_v<const F&, const T&, const SceneCheckContext&, Warnings&> TypeBuilder&
  Check(F check) {
    info_.checks.push_back([check](const Component& c, const SceneCheckContext& ctx,
                                   Warnings& out) { check(static_cast<const T&>(c), ctx, out); });
    return *this;
  }

 private:
  TypeInfo& info_;
};

class Registry {
 public:
  template <typename T>
  static const TypeInfo& Register(const char* name, void (*describe)(TypeBuilder<T>&));

  static const TypeInfo* Find(std::string_view name);
  static const TypeInfo* Find(std::type_index id);
  template <typename T>
  static const TypeInfo& Of() {
    const TypeInfo* t = Find(std::type_index(typeid(T)));
    if (!t) FailUnregistered(typeid(T).name());
    return *t;
  }
  static std::vector<const TypeInfo*> All();
  // Target type of a component reference field (null for an interface).
  static const TypeInfo* TargetOf(const FieldDesc& f) { return Find(f.targetId); }
  // What a component reference field resolves to on `object`: its first component of the target
  // type, or for an interface its first component implementing it; null when there is none.
  static Component* TargetIn(const GameObject& object, const FieldDesc& f);

 private:
  static TypeInfo& NewType(const char* name, std::type_index id);
  [[noreturn]] static void FailUnregistered(const char* name);
  template <typename T>
  static unsigned HookMask();
};

}  // namespace fp

#include "platform/Behaviour.h"

namespace fp {

template <typename T>
unsigned Registry::HookMask() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return 0;
  } else {
    unsigned m = 0;
    if (!std::is_same_v<decltype(&T::OnCreate), void (Behaviour::*)()>) m |= kHookCreate;
    if (!std::is_same_v<decltype(&T::OnEnable), void (Behaviour::*)()>) m |= kHookEnable;
    if (!std::is_same_v<decltype(&T::OnDisable), void (Behaviour::*)()>) m |= kHookDisable;
    if (!std::is_same_v<decltype(&T::OnStart), void (Behaviour::*)()>) m |= kHookStart;
    if (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) m |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) m |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::OnDestroy), void (Behaviour::*)()>) m |= kHookDestroy;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Behaviour::*)(Collider&)>)
      m |= kHookTriggerEnter;
    if (!std::is_same_v<decltype(&T::OnTriggerStay), void (Behaviour::*)(Collider&)>)
      m |= kHookTriggerStay;
    if (!std::is_same_v<decltype(&T::OnTriggerExit), void (Behaviour::*)(Collider&)>)
      m |= kHookTriggerExit;
    return m;
  }
}

template <typename T>
const TypeInfo& Registry::Register(const char* name, void (*describe)(TypeBuilder<T>&)) {
  TypeInfo& info = NewType(name, std::type_index(typeid(T)));
  info.isBehaviour = std::is_base_of_v<Behaviour, T>;
  info.hooks = HookMask<T>();
  if constexpr (!std::is_abstract_v<T>) {
    info.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    if constexpr (std::is_copy_constructible_v<T>) {
      info.clone = [](const Component& c) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(c));
      };
    }
  }
  info.matches = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  TypeBuilder<T> b(info);
  if (describe) describe(b);
  return info;
}

}  // namespace fp

#define FP_REGISTER_TYPE(T)                                   \
  static void fp_describe_##T(::fp::TypeBuilder<T>& t);       \
  [[maybe_unused]] static const ::fp::TypeInfo& fp_type_##T = \
      ::fp::Registry::Register<T>(#T, &fp_describe_##T);      \
  static void fp_describe_##T([[maybe_unused]] ::fp::TypeBuilder<T>& t)

namespace fp {
template <typename T>
T* GameObject::AddComponent() {
  return static_cast<T*>(AddComponent(Registry::Of<T>()));
}
}  // namespace fp
