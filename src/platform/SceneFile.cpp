#include "platform/SceneFile.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Registry.h"

namespace fp {
namespace {

using json = nlohmann::json;

struct LoadError {
  std::string where;  // object path
  std::string field;
  std::string what;
};

[[noreturn]] void Fail(const std::string& where, const std::string& field,
                       const std::string& what) {
  throw LoadError{where, field, what};
}

std::string Describe(const json& v) {
  std::string s = v.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

struct PendingRef {
  GameObject* context;  // object the reference is written on (for relative paths)
  std::string contextPath;
  std::string fieldName;
  const FieldDesc* field;
  void* address;
  json value;
  bool inTemplate;
};

class Loader {
 public:
  Loader(Scene& scene) : scene_(scene) {}

  void Load(const json& root) {
    if (!root.is_object()) Fail("/", "", "the file must hold a JSON object");
    for (auto& [key, v] : root.items())
      if (key != "assets" && key != "templates" && key != "objects" && key != "navigation" &&
          key != "comment")
        Fail("/", key, "unknown top-level key");
    // Assets first (templates and objects may refer to them), then templates in file order (each
    // complete before the next, so later templates may contain instances of earlier ones), then
    // the live scene.
    if (root.contains("assets")) {
      for (auto& a : Array(root["assets"], "/", "assets"))
        BuildObject(a, nullptr, Kind::Asset, "$");
      ResolvePending();
    }
    if (root.contains("templates")) {
      for (auto& t : Array(root["templates"], "/", "templates")) {
        BuildObject(t, nullptr, Kind::Template, "@");
        ResolvePending();
      }
    }
    if (root.contains("objects"))
      for (auto& o : Array(root["objects"], "/", "objects"))
        BuildObject(o, nullptr, Kind::Live, "/");
    ResolvePending();
    if (root.contains("navigation")) ReadNavSettings(root["navigation"]);
    std::string navError;
    if (!scene_.System<NavigationSystem>().Build(&navError)) Fail("/", "navigation", navError);
  }

 private:
  enum class Kind { Asset, Template, Live };

  const json& Array(const json& v, const std::string& where, const std::string& field) {
    if (!v.is_array()) Fail(where, field, "expected an array, found " + Describe(v));
    return v;
  }

  static std::string Join(const std::string& parent, const std::string& name, const char* prefix) {
    if (parent.empty()) return std::string(prefix) + name;
    return parent + "/" + name;
  }

  std::string Path(GameObject& o) const {
    std::string p = o.path();
    if (o.isTemplate()) return "@" + p.substr(1);
    if (o.isAsset()) return "$" + p.substr(1);
    return p;
  }

  static Vec3 ReadVec3(const json& v, const std::string& where, const std::string& field) {
    if (!v.is_array() || v.size() != 3)
      Fail(where, field, "expected [x, y, z], found " + Describe(v));
    Vec3 r;
    float* out[3] = {&r.x, &r.y, &r.z};
    for (int i = 0; i < 3; ++i) {
      if (!v[i].is_number()) Fail(where, field, "expected numbers, found " + Describe(v));
      double d = v[i].get<double>();
      if (!std::isfinite(d) || std::fabs(d) > 1e7) Fail(where, field, "number out of range");
      *out[i] = static_cast<float>(d);
    }
    return r;
  }

  static Color ReadColor(const json& v, const std::string& where, const std::string& field) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4))
      Fail(where, field, "expected [r, g, b] or [r, g, b, a], found " + Describe(v));
    float c[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) Fail(where, field, "expected numbers, found " + Describe(v));
      double d = v[i].get<double>();
      if (!std::isfinite(d) || std::fabs(d) > 1e6) Fail(where, field, "number out of range");
      c[i] = static_cast<float>(d);
    }
    return {c[0], c[1], c[2], c[3]};
  }

  GameObject& BuildObject(const json& j, Transform* parent, Kind kind, const char* prefix) {
    std::string parentPath = parent ? Path(parent->gameObject()) : "";
    if (!j.is_object())
      Fail(parentPath.empty() ? "/" : parentPath, "", "an object must be a JSON object");
    std::string name;
    if (j.contains("name")) {
      if (!j["name"].is_string() || j["name"].get<std::string>().empty() ||
          j["name"].get<std::string>().find('/') != std::string::npos)
        Fail(parentPath.empty() ? "/" : parentPath, "name",
             "a name must be a non-empty string without '/'");
      name = j["name"].get<std::string>();
    }
    GameObject* obj = nullptr;
    if (j.contains("instance")) {
      if (!j["instance"].is_string())
        Fail(Join(parentPath, name, prefix), "instance", "expected a template name");
      std::string tname = j["instance"].get<std::string>();
      GameObject* tmpl = scene_.FindTemplate(tname);
      if (!tmpl)
        Fail(Join(parentPath, name.empty() ? tname : name, prefix), "instance",
             "no template named '" + tname + "'");
      if (kind == Kind::Template && parent == nullptr)
        Fail(Join(parentPath, name, prefix), "instance",
             "a template root cannot itself be an instance");
      obj = &scene_.Instantiate(*tmpl, parent);
      if (!name.empty()) obj->SetName(name);
    } else {
      if (name.empty())
        Fail(parentPath.empty() ? "/" : parentPath, "name", "every object needs a name");
      if (kind == Kind::Template)
        obj = &scene_.CreateTemplate(name, parent);
      else if (kind == Kind::Asset && !parent)
        obj = &scene_.CreateAsset(name);
      else
        obj = &scene_.CreateObject(name, parent);
    }
    std::string where = Path(*obj);
    for (auto& [key, v] : j.items()) {
      static const char* known[] = {"name",       "instance", "tag",      "layer",
                                    "active",     "position", "rotation", "scale",
                                    "components", "children", "set",      "comment"};
      bool ok = false;
      for (const char* k : known) ok = ok || key == k;
      if (!ok) Fail(where, key, "unknown key of an object");
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) Fail(where, "tag", "expected a string");
      obj->SetTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer")) {
      const json& l = j["layer"];
      if (!l.is_number_integer() || l.get<long long>() < 0 || l.get<long long>() > 31)
        Fail(where, "layer", "expected an integer 0..31, found " + Describe(l));
      obj->SetLayer(l.get<int>());
    }
    Transform& t = obj->transform();
    if (j.contains("position")) t.SetLocalPosition(ReadVec3(j["position"], where, "position"));
    if (j.contains("rotation")) t.SetLocalEulerAngles(ReadVec3(j["rotation"], where, "rotation"));
    if (j.contains("scale")) t.SetLocalScale(ReadVec3(j["scale"], where, "scale"));
    if (j.contains("components")) {
      for (auto& cj : Array(j["components"], where, "components")) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
          Fail(where, "components", "each component needs a \"type\"");
        std::string tname = cj["type"].get<std::string>();
        const TypeInfo* type = Registry::Find(tname);
        if (!type) Fail(where, tname, "unknown component type");
        if (!type->create) Fail(where, tname, "component type cannot be created (abstract)");
        Component* c = obj->AddComponent(*type);
        for (auto& [key, v] : cj.items()) {
          if (key == "type" || key == "comment") continue;
          if (key == "enabled") {
            if (!v.is_boolean()) Fail(where, tname + ".enabled", "expected true or false");
            c->SetEnabled(v.get<bool>());
            continue;
          }
          const FieldDesc* f = type->FindField(key);
          if (!f) Fail(where, tname + "." + key, "no such field");
          ReadField(*f, f->address(c), v, *obj, where, tname + "." + key, kind);
        }
      }
    }
    if (j.contains("set")) {
      const json& set = j["set"];
      if (!set.is_object()) Fail(where, "set", "expected an object of \"Path:Type.field\": value");
      for (auto& [key, v] : set.items()) ApplyOverride(*obj, key, v, where, kind);
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) Fail(where, "active", "expected true or false");
      obj->SetActive(j["active"].get<bool>());
    }
    if (j.contains("children"))
      for (auto& c : Array(j["children"], where, "children")) BuildObject(c, &t, kind, prefix);
    return *obj;
  }

  void ApplyOverride(GameObject& root, const std::string& key, const json& v,
                     const std::string& where, Kind kind) {
    std::string childPath, fieldPath = key;
    auto colon = key.find(':');
    if (colon != std::string::npos) {
      childPath = key.substr(0, colon);
      fieldPath = key.substr(colon + 1);
    }
    GameObject* target = &root;
    if (!childPath.empty()) {
      Transform* t = root.transform().Find(childPath);
      if (!t) Fail(where, key, "no child '" + childPath + "'");
      target = &t->gameObject();
    }
    auto dot = fieldPath.find('.');
    if (dot == std::string::npos) Fail(where, key, "expected \"Type.field\"");
    std::string tname = fieldPath.substr(0, dot), fname = fieldPath.substr(dot + 1);
    const TypeInfo* type = Registry::Find(tname);
    if (!type) Fail(where, key, "unknown component type");
    Component* c = target->GetComponent(*type);
    if (!c) Fail(Path(*target), key, "the object has no " + tname);
    if (fname == "enabled") {
      if (!v.is_boolean()) Fail(Path(*target), key, "expected true or false");
      c->SetEnabled(v.get<bool>());
      return;
    }
    const FieldDesc* f = type->FindField(fname);
    if (!f) Fail(Path(*target), key, "no such field");
    ReadField(*f, f->address(c), v, *target, Path(*target), fieldPath, kind);
  }

  void ReadField(const FieldDesc& f, void* addr, const json& v, GameObject& context,
                 const std::string& where, const std::string& field, Kind kind) {
    auto expect = [&](bool ok, const char* what) {
      if (!ok) Fail(where, field, std::string("expected ") + what + ", found " + Describe(v));
    };
    auto number = [&](const json& n) {
      expect(n.is_number(), "a number");
      double d = n.get<double>();
      if (!std::isfinite(d) || std::fabs(d) > 3e38) Fail(where, field, "number out of range");
      return static_cast<float>(d);
    };
    auto integer = [&](const json& n) {
      expect(n.is_number_integer(), "an integer");
      long long x = n.get<long long>();
      if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
        Fail(where, field, "integer out of the 32-bit range");
      return static_cast<int>(x);
    };
    switch (f.kind) {
      case FieldKind::Bool:
        expect(v.is_boolean(), "true or false");
        *static_cast<bool*>(addr) = v.get<bool>();
        break;
      case FieldKind::Int:
        *static_cast<int*>(addr) = integer(v);
        break;
      case FieldKind::Float:
        *static_cast<float*>(addr) = number(v);
        break;
      case FieldKind::String:
        expect(v.is_string(), "a string");
        *static_cast<std::string*>(addr) = v.get<std::string>();
        break;
      case FieldKind::Vec3:
        *static_cast<Vec3*>(addr) = ReadVec3(v, where, field);
        break;
      case FieldKind::Color:
        *static_cast<Color*>(addr) = ReadColor(v, where, field);
        break;
      case FieldKind::ColorList: {
        expect(v.is_array(), "an array of colours");
        auto& out = *static_cast<std::vector<Color>*>(addr);
        out.clear();
        for (auto& e : v) out.push_back(ReadColor(e, where, field));
        break;
      }
      case FieldKind::IntList: {
        expect(v.is_array(), "an array of integers");
        auto& out = *static_cast<std::vector<int>*>(addr);
        out.clear();
        for (auto& e : v) out.push_back(integer(e));
        break;
      }
      case FieldKind::FloatList: {
        expect(v.is_array(), "an array of numbers");
        auto& out = *static_cast<std::vector<float>*>(addr);
        out.clear();
        for (auto& e : v) out.push_back(number(e));
        break;
      }
      case FieldKind::Vec3List: {
        expect(v.is_array(), "an array of [x, y, z]");
        auto& out = *static_cast<std::vector<Vec3>*>(addr);
        out.clear();
        for (auto& e : v) out.push_back(ReadVec3(e, where, field));
        break;
      }
      case FieldKind::ObjectRef:
      case FieldKind::ComponentRef:
        expect(v.is_null() || v.is_string(), "a reference (path string) or null");
        f.clear(addr);
        if (v.is_string())
          pending_.push_back({&context, where, field, &f, addr, v, kind != Kind::Live});
        break;
      case FieldKind::ObjectRefList:
      case FieldKind::ComponentRefList:
        expect(v.is_array(), "an array of references");
        for (auto& e : v)
          if (!e.is_string() && !e.is_null())
            Fail(where, field, "expected reference strings or null, found " + Describe(e));
        f.clear(addr);
        pending_.push_back({&context, where, field, &f, addr, v, kind != Kind::Live});
        break;
      case FieldKind::Records: {
        expect(v.is_array(), "an array of records");
        f.resize(addr, 0);
        f.resize(addr, v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
          const json& r = v[i];
          std::string rf = field + "[" + std::to_string(i) + "]";
          if (!r.is_object()) Fail(where, rf, "expected a record object");
          void* elem = f.element(addr, i);
          for (auto& [key, rv] : r.items()) {
            const FieldDesc* sub = nullptr;
            for (auto& s : f.recordFields)
              if (s.name == key) sub = &s;
            if (!sub) Fail(where, rf + "." + key, "no such field");
            ReadField(*sub, sub->address(elem), rv, context, where, rf + "." + key, kind);
          }
        }
        break;
      }
    }
  }

  GameObject* ResolvePath(const PendingRef& p, const std::string& ref) {
    if (ref.empty()) Fail(p.contextPath, p.fieldName, "empty reference");
    GameObject* found = nullptr;
    if (ref == "." || ref.rfind("./", 0) == 0) {
      Transform* t =
          ref == "." ? &p.context->transform() : p.context->transform().Find(ref.substr(2));
      found = t ? &t->gameObject() : nullptr;
    } else if (ref.rfind("../", 0) == 0) {
      Transform* t = p.context->transform().parent();
      std::string rest = ref.substr(3);
      while (t && rest.rfind("../", 0) == 0) {
        t = t->parent();
        rest = rest.substr(3);
      }
      if (t && !rest.empty()) t = t->Find(rest);
      found = t ? &t->gameObject() : nullptr;
    } else if (ref[0] == '@' || ref[0] == '$') {
      auto slash = ref.find('/');
      std::string head = ref.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
      GameObject* root = ref[0] == '@' ? scene_.FindTemplate(head) : scene_.FindAsset(head);
      if (root && slash != std::string::npos) {
        Transform* t = root->transform().Find(ref.substr(slash + 1));
        root = t ? &t->gameObject() : nullptr;
      }
      found = root;
    } else if (ref[0] == '/') {
      if (p.inTemplate)
        Fail(p.contextPath, p.fieldName,
             "a template or asset cannot refer to the live scene ('" + ref + "')");
      found = scene_.Find(ref);
    } else {
      Fail(p.contextPath, p.fieldName,
           "a reference starts with '/', './', '../', '@' or '$': '" + ref + "'");
    }
    if (!found) Fail(p.contextPath, p.fieldName, "no object at '" + ref + "'");
    return found;
  }

  void ResolveOne(const PendingRef& p, const std::string& ref) {
    GameObject* o = ResolvePath(p, ref);
    const FieldDesc& f = *p.field;
    if (f.kind == FieldKind::ObjectRef || f.kind == FieldKind::ObjectRefList) {
      f.assign(p.address, o, nullptr);
      return;
    }
    const TypeInfo* target = Registry::TargetOf(f);
    Component* c = Registry::TargetIn(*o, f);
    if (!c)
      Fail(p.contextPath, p.fieldName,
           "'" + ref + "' has no " +
               (target ? target->name : std::string("component of the needed type")));
    f.assign(p.address, o, c);
  }

  void ResolvePending() {
    std::vector<PendingRef> list;
    list.swap(pending_);
    for (auto& p : list) {
      if (p.value.is_string()) {
        ResolveOne(p, p.value.get<std::string>());
      } else if (p.value.is_array()) {
        for (auto& e : p.value) {
          if (e.is_null())
            p.field->assign(p.address, nullptr, nullptr);
          else
            ResolveOne(p, e.get<std::string>());
        }
      }
    }
  }

  void ReadNavSettings(const json& n) {
    if (!n.is_object()) Fail("/", "navigation", "expected an object");
    NavBuildSettings& s = scene_.System<NavigationSystem>().settings();
    for (auto& [key, v] : n.items()) {
      if (!v.is_number()) Fail("/", "navigation." + key, "expected a number");
      float x = v.get<float>();
      if (!std::isfinite(x) || x <= 0) Fail("/", "navigation." + key, "expected a positive number");
      if (key == "agentRadius")
        s.agentRadius = x;
      else if (key == "agentHeight")
        s.agentHeight = x;
      else if (key == "agentClimb")
        s.agentClimb = x;
      else if (key == "agentMaxSlope")
        s.agentMaxSlope = x;
      else if (key == "cellSize")
        s.cellSize = x;
      else if (key == "cellHeight")
        s.cellHeight = x;
      else if (key == "tileSize") {
        if (!v.is_number_integer() || x > 4096)
          Fail("/", "navigation." + key, "expected an integer 1..4096");
        s.tileSize = static_cast<int>(x);
      } else
        Fail("/", "navigation." + key, "unknown setting");
    }
  }

  Scene& scene_;
  std::vector<PendingRef> pending_;
};

std::vector<SceneCheck>& Checks() {
  static std::vector<SceneCheck> checks;
  return checks;
}

}  // namespace

void RegisterSceneCheck(SceneCheck check) {
  Checks().push_back(std::move(check));
}

void RunSceneChecks(Scene& scene, std::vector<std::string>& warnings) {
  for (auto& c : Checks()) c(scene, warnings);
}

SceneLoadResult LoadSceneText(const std::string& text, const std::string& name, Scene& scene) {
  SceneLoadResult r;
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    r.error = name + ": not valid JSON: " + e.what();
    return r;
  }
  try {
    Loader(scene).Load(root);
  } catch (const LoadError& e) {
    r.error = name + ": " + e.where + (e.field.empty() ? "" : ": " + e.field) + ": " + e.what;
    return r;
  } catch (const json::exception& e) {
    r.error = name + ": " + e.what();
    return r;
  }
  RunSceneChecks(scene, r.warnings);
  r.ok = true;
  return r;
}

SceneLoadResult LoadSceneFile(const std::string& path, Scene& scene) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SceneLoadResult r;
    r.error = path + ": cannot open the scene file";
    return r;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return LoadSceneText(ss.str(), path, scene);
}

}  // namespace fp
