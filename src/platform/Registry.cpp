/*
 * Keeps the component type descriptions in two maps over the same objects: the name map owns each
 * TypeInfo and the id map points to it. NewType fills both, the Find overloads read one each, and
 * TargetIn uses the id lookup to resolve a reference field on an object.
 */
#include "platform/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace fp {
namespace {

struct Tables {
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
  std::unordered_map<std::type_index, TypeInfo*> byId;
};

// Built on first use, because types register from static initialisers in several source files,
// whose relative order is unspecified.
Tables& tables() {
  static Tables t;
  return t;
}

}  // namespace

const FieldDesc* TypeInfo::FindField(std::string_view field) const {
  for (auto& f : fields)
    if (f.name == field) return &f;
  return nullptr;
}

const OpDesc* TypeInfo::FindOp(std::string_view op) const {
  auto it = ops.find(std::string(op));
  return it == ops.end() ? nullptr : &it->second;
}

TypeInfo& Registry::NewType(const char* name, std::type_index id) {
  auto& t = tables();
  auto it = t.byName.find(name);
  if (it != t.byName.end()) {
    std::fprintf(stderr, "frostpeak: component type %s registered twice\n", name);
    std::abort();
  }
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->id = id;
  TypeInfo* raw = info.get();
  t.byName.emplace(name, std::move(info));
  // The TypeInfo lives on the heap, so this pointer stays valid as either map grows.
  t.byId[id] = raw;
  return *raw;
}

const TypeInfo* Registry::Find(std::string_view name) {
  auto& t = tables();
  auto it = t.byName.find(name);
  return it == t.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::Find(std::type_index id) {
  auto& t = tables();
  auto it = t.byId.find(id);
  return it == t.byId.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, info] : tables().byName) out.push_back(info.get());
  return out;
}

Component* Registry::TargetIn(const GameObject& object, const FieldDesc& f) {
  // A registered target type wins; the implements test serves only targets without a TypeInfo,
  // such as interfaces.
  if (const TypeInfo* target = TargetOf(f)) return object.GetComponent(*target);
  if (!f.implements) return nullptr;
  for (const auto& c : object.components())
    if (f.implements(*c)) return c.get();
  return nullptr;
}

void Registry::FailUnregistered(const char* name) {
  std::fprintf(stderr, "frostpeak: component type %s is not registered (FP_REGISTER_TYPE)\n", name);
  std::abort();
}

}  // namespace fp
