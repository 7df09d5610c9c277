/*
 * Turns the JSON text of a scene into assets, templates and live objects of a Scene, or into one
 * error message that names the object and field at fault. SceneParser builds the JSON document and
 * tracks its place in it. Loader then creates the objects, queues each reference it reads and
 * resolves it once its possible targets exist, because a path may name something further down the
 * file. It next refuses templates that would copy themselves without end and builds the navigation
 * mesh. Scene checks run last and add warnings to a load that has already succeeded. Nothing is
 * rolled back when a load fails, so the scene keeps what was made before the error.
 */
#include "platform/SceneFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/Registry.h"

namespace fp {
namespace {

using json = nlohmann::json;

// Thrown by value and not derived from std::exception, so LoadSceneText needs a catch clause of
// its own for it.
struct LoadError {
  std::string where;  // object path
  std::string field;
  std::string what;
};

// It never returns, so callers go on after `if (!x) Fail(...)` without an else and may use x from
// there on.
[[noreturn]] void Fail(const std::string& where, const std::string& field,
                       const std::string& what) {
  throw LoadError{where, field, what};
}

// Keeps a quoted value short inside an error message: a dump of 41 characters becomes its first 37
// and three dots, 40 in all.
std::string Describe(const json& v) {
  std::string s = v.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// "[i]", built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about a literal prepended
// to a temporary string.
std::string Indexed(std::size_t i) {
  std::string s(1, '[');
  s += std::to_string(i);
  s += ']';
  return s;
}

// Builds the document like json::parse, but keeps enough of the place it has reached to name the
// object and field of a value it cannot read (a number too large for a double, bad UTF-8, text
// cut short), and refuses nesting past kMaxSceneJsonNesting.
class SceneParser {
 public:
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  // The parser calls these as it meets each value. Returning true lets the parse go on; false ends
  // it and makes sax_parse return false.
  bool null() { return Value(nullptr); }
  bool boolean(bool v) { return Value(v); }
  bool number_integer(json::number_integer_t v) { return Value(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Value(v); }
  bool number_float(json::number_float_t v, const string_t&) { return Value(v); }
  bool string(string_t& v) { return Value(std::move(v)); }
  bool binary(binary_t& v) { return Value(std::move(v)); }
  bool start_object(std::size_t) { return Open(json::value_t::object); }
  bool start_array(std::size_t) { return Open(json::value_t::array); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  // The member is created as null before its value arrives, so Where() can already find it. A
  // repeated key gets the same slot again, and the later value replaces the earlier one.
  bool key(string_t& k) {
    slot_ = &(*stack_.back())[k];
    keys_.back() = k;
    return true;
  }
  // Reports through what_ and the false result instead of throwing. The overflow case is worded
  // apart because that text is well-formed JSON whose number merely does not fit.
  bool parse_error(std::size_t position, const std::string& token, const json::exception& e) {
    if (e.id == 406)
      what_ = "number too large for a double ('" + token + "') at " + LineColumn(position);
    else
      what_ = std::string("not valid JSON: ") + e.what();
    return false;
  }

  // Only a reference to the text is kept, for LineColumn, so the text must outlive the parser.
  explicit SceneParser(const std::string& text) : text_(text) {}
  json& root() { return root_; }
  const std::string& what() const { return what_; }

  // "OBJECT PATH: FIELD" of the value being read when the parse stopped.
  std::string Where() const {
    // One step down from the root for each open container; `node` is null when the value has not
    // been stored.
    struct Step {
      const json* node;
      std::string key;  // empty for an array element
      std::size_t index;
    };
    std::vector<Step> steps;
    for (std::size_t i = 0; i < stack_.size(); ++i) {
      const json& c = *stack_[i];
      if (c.is_array()) {
        // Open containers are already in their array; a failed value is not.
        std::size_t n = c.size();
        // With three elements stored, a container still open inside this array is the last of
        // them, [2], while a plain value that could not be read would have become the fourth, [3].
        std::size_t index = i + 1 < stack_.size() && n > 0 ? n - 1 : n;
        steps.push_back({index < n ? &c[index] : nullptr, "", index});
      } else {
        auto it = c.find(keys_[i]);
        steps.push_back({it != c.end() ? &*it : nullptr, keys_[i], 0});
      }
    }
    std::string where = "/", field;
    std::size_t i = 0;
    // Only what was read before the fault is known: an object whose "name" comes later in the text
    // is shown by its "instance", or failing that by its index, such as [4].
    auto nameOf = [](const Step& s) {
      if (s.node && s.node->is_object()) {
        for (const char* k : {"name", "instance"}) {
          auto it = s.node->find(k);
          if (it != s.node->end() && it->is_string() && !it->get_ref<const std::string&>().empty())
            return it->get<std::string>();
        }
      }
      return Indexed(s.index);
    };
    // Steps alternate between a key and an array index. For example objects, [0], children, [2],
    // components, [1], speed becomes "/Resort/Pile: Mover.speed" when the two objects are named
    // Resort and Pile and the component's type is Mover.
    if (steps.size() >= 2 && steps[1].key.empty() &&
        (steps[0].key == "objects" || steps[0].key == "templates" || steps[0].key == "assets")) {
      const char* prefix = steps[0].key == "objects"     ? "/"
                           : steps[0].key == "templates" ? "@"
                                                         : "$";
      where = prefix + nameOf(steps[1]);
      i = 2;
      while (i + 1 < steps.size() && steps[i].key == "children" && steps[i + 1].key.empty()) {
        where += '/';
        where += nameOf(steps[i + 1]);
        i += 2;
      }
      if (i + 1 < steps.size() && steps[i].key == "components" && steps[i + 1].key.empty()) {
        const json* c = steps[i + 1].node;
        field = "components" + Indexed(steps[i + 1].index);
        if (c && c->is_object()) {
          auto type = c->find("type");
          if (type != c->end() && type->is_string()) field = type->get<std::string>();
        }
        i += 2;
      }
    }
    // Whatever is left lies inside the component or object and is written as a field path, such as
    // "waves[2].count".
    for (; i < steps.size(); ++i) {
      if (steps[i].key.empty()) {
        field += Indexed(steps[i].index);
      } else {
        if (!field.empty()) field += ".";
        field += steps[i].key;
      }
    }
    return field.empty() ? where : where + ": " + field;
  }

 private:
  // Stores a value where the parse stands and returns its address: as the root, as a new last
  // element of the innermost array, or in the slot of the last key. The addresses in stack_ stay
  // valid because nothing is appended to an array while one of its elements is still open.
  template <typename V>
  json* Place(V&& v) {
    if (stack_.empty()) {
      root_ = json(std::forward<V>(v));
      return &root_;
    }
    json& top = *stack_.back();
    if (top.is_array()) {
      top.emplace_back(std::forward<V>(v));
      return &top.back();
    }
    *slot_ = json(std::forward<V>(v));
    return slot_;
  }
  template <typename V>
  bool Value(V&& v) {
    Place(std::forward<V>(v));
    return true;
  }
  // The outermost container counts as one level. The reason is written here because a callback
  // that returns false does not lead to parse_error.
  bool Open(json::value_t type) {
    if (stack_.size() >= static_cast<std::size_t>(kMaxSceneJsonNesting)) {
      what_ =
          "arrays and objects nested more than " + std::to_string(kMaxSceneJsonNesting) + " deep";
      return false;
    }
    // Placing a bare type stores an empty container of that type, which later values fill in
    // place. stack_ and keys_ grow and shrink together, so keys_[i] is the current key of
    // stack_[i], and stays empty for an array.
    stack_.push_back(Place(type));
    keys_.emplace_back();
    return true;
  }
  bool Close() {
    stack_.pop_back();
    keys_.pop_back();
    return true;
  }
  std::string LineColumn(std::size_t position) const {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < position && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
  }

  const std::string& text_;
  json root_;
  std::vector<json*> stack_;
  std::vector<std::string> keys_;
  // Where the value of the last key goes. It is used by the very next value, before a nested
  // object can move it with keys of its own.
  json* slot_ = nullptr;
  std::string what_;
};

// What copying a template costs: each value of its JSON one, each character one more.
std::size_t JsonWeight(const json& j) {
  // For {"tag": "ab"} the object gives 1, the key 3, the string value 1 and its characters 2, so 7
  // in all. The explicit stack keeps deep documents off the call stack.
  std::size_t w = 0;
  std::vector<const json*> stack{&j};
  while (!stack.empty()) {
    const json* v = stack.back();
    stack.pop_back();
    ++w;
    if (v->is_string()) {
      w += v->get_ref<const std::string&>().size();
    } else if (v->is_object()) {
      for (auto it = v->begin(); it != v->end(); ++it) {
        w += it.key().size();
        stack.push_back(&it.value());
      }
    } else if (v->is_array()) {
      for (const json& e : *v) stack.push_back(&e);
    }
  }
  return w;
}

// A reference field naming a template the behaviour copies.
bool IsTemplateField(const FieldDesc& f) {
  // The choice rests on the registered field name alone and is case-sensitive: "coinPrefab" and
  // "coinPrefabs" count, "prefab" does not. A field that copies a template under some other name
  // escapes the ring check in CheckTemplateRefs.
  const std::string& name = f.name;
  if (f.transformRef || (f.kind != FieldKind::ObjectRef && f.kind != FieldKind::ObjectRefList))
    return false;
  auto endsWith = [&](const char* tail) {
    std::string_view t(tail);
    return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
  };
  return endsWith("Prefab") || endsWith("Prefabs");
}

// A reference read from the file but not yet looked up. `address` points straight into the
// component or record, so that storage must stay where it is until ResolvePending has run.
struct PendingRef {
  GameObject* context;  // object the reference is written on (for relative paths)
  std::string fieldName;
  const FieldDesc* field;
  void* address;
  // Either one path string or a whole array of strings and nulls.
  json value;
  // Set for assets as well as templates; neither may refer to the live scene.
  bool inTemplate;
};

// A reference to a template to copy, once resolved.
struct TemplateRef {
  GameObject* holder;
  std::string fieldName;
  GameObject* target;
};

// Builds one parsed file into the scene. The template sizes and copy totals belong to that file,
// so each load takes a new Loader.
class Loader {
 public:
  Loader(Scene& scene) : scene_(scene) {}

  void Load(const json& root) {
    if (!root.is_object()) Fail("/", "", "the file must hold a JSON object");
    // Unknown keys are refused here and in objects, components and records, so a misspelt key
    // stops the load instead of being ignored.
    for (auto& [key, v] : root.items())
      if (key != "assets" && key != "templates" && key != "objects" && key != "navigation" &&
          key != "comment")
        Fail("/", key, "unknown top-level key");
    // Assets first (templates and objects may refer to them), then templates in file order (each
    // complete before the next, so later templates may contain instances of earlier ones), then
    // the live scene.
    if (root.contains("assets")) {
      for (auto& a : Array(root["assets"], "/", "assets"))
        BuildObject(a, nullptr, Kind::Asset, "$", 1);
      // The assets are resolved before any template of the file exists, so they can refer to one
      // another in any order but not to those templates.
      ResolvePending();
    }
    if (root.contains("templates")) {
      for (auto& t : Array(root["templates"], "/", "templates")) {
        // BuildObject adds to this for each instance inside the template, so it must start from
        // zero for each template root.
        copiedInTemplate_ = 0;
        GameObject& tmpl = BuildObject(t, nullptr, Kind::Template, "@", 1);
        // Must come before anything copies this template, since a copy takes over its references
        // as they stand at that moment. It follows that an '@' reference here cannot name a
        // template further down the file.
        ResolvePending();
        // The weight covers the template's own JSON and everything copied into it: 50 of its own
        // and two instances of a template weighing 100 make 250.
        Measure(tmpl, JsonWeight(t) + copiedInTemplate_);
      }
    }
    if (root.contains("objects"))
      for (auto& o : Array(root["objects"], "/", "objects"))
        BuildObject(o, nullptr, Kind::Live, "/", 1);
    // Live objects are resolved in one batch after all of them exist, so they can refer to each
    // other whatever their order in the file.
    ResolvePending();
    // No object is being read from here on, so Location() must not blame the last one for an
    // unexpected exception.
    current_ = nullptr;
    currentField_.clear();
    CheckTemplateRefs();
    current_ = nullptr;
    currentField_ = "navigation";
    // The settings have to be in place before Build() uses them. Without a "navigation" key the
    // mesh is still built, with the settings the system already has.
    if (root.contains("navigation")) ReadNavSettings(root["navigation"]);
    std::string navError;
    if (!scene_.System<NavigationSystem>().Build(&navError)) Fail("/", "navigation", navError);
  }

  // The object being read, for errors the readers did not foresee.
  std::string Location() const {
    std::string at = current_ ? Path(*current_) : "/";
    return currentField_.empty() ? at : at + ": " + currentField_;
  }

 private:
  enum class Kind { Asset, Template, Live };

  const json& Array(const json& v, const std::string& where, const std::string& field) {
    if (!v.is_array()) Fail(where, field, "expected an array, found " + Describe(v));
    return v;
  }

  // Gives the path of an object that has not been made yet, so that errors can name it. The prefix
  // is used for a root only: "Resort" becomes "/Resort", and its child "Pile" becomes
  // "/Resort/Pile".
  static std::string Join(const std::string& parent, const std::string& name, const char* prefix) {
    if (parent.empty()) return std::string(prefix) + name;
    return parent + "/" + name;
  }

  // "/A/B", "@Template/B" or "$Asset/B", built in one pass: names may be long and deep.
  static std::string Path(const GameObject& o) {
    // Names are gathered from the object up to its root and written in reverse. Each costs its
    // length plus one separator, so the reserved size is exact. The leading '/' is then replaced,
    // turning "/Stand/Roof" in a template into "@Stand/Roof".
    std::vector<const std::string*> names;
    std::size_t length = 0;
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
      names.push_back(&t->gameObject().name());
      length += names.back()->size() + 1;
    }
    std::string p;
    p.reserve(length);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
      p += '/';
      p += **it;
    }
    if (o.isTemplate())
      p.front() = '@';
    else if (o.isAsset())
      p.front() = '$';
    return p;
  }

  // Size of a finished template, checked before each copy is made.
  struct TemplateSize {
    std::size_t objects = 0;
    std::size_t values = 0;
    int height = 0;  // levels of objects, the root counting one
  };

  // Walks the finished tree, so objects that came in through nested instances are counted too.
  void Measure(const GameObject& tmpl, std::size_t values) {
    TemplateSize size;
    size.values = values;
    std::vector<std::pair<const Transform*, int>> stack{{&tmpl.transform(), 1}};
    while (!stack.empty()) {
      auto [t, level] = stack.back();
      stack.pop_back();
      ++size.objects;
      size.height = std::max(size.height, level);
      for (const Transform* c : t->children()) stack.emplace_back(c, level + 1);
    }
    sizes_[&tmpl] = size;
  }

  // Called just before an object is made, hence `>=`: with a limit of N, the Nth object passes and
  // the next is refused. Objects that were in the scene before the load count as well.
  void CountNewObject(const std::string& where, const std::string& field) {
    if (scene_.objectCount() >= kMaxSceneObjects)
      Fail(where, field,
           "the file makes more than " + std::to_string(kMaxSceneObjects) + " objects");
  }

  // Every template reference leads to a template whose copies hold template references of their
  // own. A reference back to an object on the way (the holder's own tree included) would have
  // each copy make copies of itself without end.
  void CheckTemplateRefs() {
    if (templateRefs_.empty()) return;
    std::unordered_set<const GameObject*> targets;
    // Only referenced objects matter as nodes of the graph, since a ring can pass through nothing
    // else.
    for (auto& r : templateRefs_) targets.insert(r.target);
    // Edges: a copy of `from` holds the reference `ref`.
    std::unordered_map<const GameObject*, std::vector<const TemplateRef*>> edges;
    // Copying any ancestor of the holder copies the holder too, so the reference becomes an edge
    // from each ancestor that is itself a target. If A has a child B that holds a reference to C,
    // and A is referenced somewhere, the edge is A to C.
    for (auto& r : templateRefs_)
      for (const Transform* t = &r.holder->transform(); t; t = t->parent())
        if (targets.count(&t->gameObject())) edges[&t->gameObject()].push_back(&r);
    // Depth-first search for a ring, without recursion.
    enum Mark { kNew, kOnPath, kDone };
    // kNew is zero, so a node looked up for the first time reads as not yet visited.
    std::unordered_map<const GameObject*, Mark> mark;
    for (auto& start : templateRefs_) {
      if (mark[start.target] != kNew) continue;
      struct Frame {
        const GameObject* node;
        std::size_t next;
      };
      std::vector<Frame> path{{start.target, 0}};
      mark[start.target] = kOnPath;
      while (!path.empty()) {
        // This reference dies at the push_back below, which may move the frames. That is why
        // `next` is advanced before the push and `f` is not touched after it.
        Frame& f = path.back();
        auto& out = edges[f.node];
        if (f.next == out.size()) {
          mark[f.node] = kDone;
          path.pop_back();
          continue;
        }
        const TemplateRef* e = out[f.next++];
        Mark& m = mark[e->target];
        // The target is already on the way from the start to here, so following the reference
        // would close a ring.
        if (m == kOnPath) {
          if (e->holder->transform().IsChildOf(&e->target->transform()))
            Fail(Path(*e->holder), e->fieldName,
                 "the template '" + Path(*e->target) +
                     "' holds this reference, so each copy would copy itself again");
          std::string ring;
          bool on = false;
          // Names the nodes that come after the target on the path. If the path is A, B, C and C
          // refers back to A, the text is "'B', 'C'"; A itself is named earlier in the message.
          for (const Frame& p : path) {
            if (p.node == e->target)
              on = true;
            else if (on)
              ring += (ring.empty() ? "'" : ", '") + Path(*p.node) + "'";
          }
          Fail(Path(*e->holder), e->fieldName,
               "the template '" + Path(*e->target) + "' leads back to itself through " + ring +
                   ", so each copy would copy itself again");
        }
        // A target marked done has been searched to its end without finding a ring, so it is not
        // entered again and each edge is followed once.
        if (m == kNew) {
          m = kOnPath;
          path.push_back({e->target, 0});
        }
      }
    }
  }

  static Vec3 ReadVec3(const json& v, const std::string& where, const std::string& field) {
    if (!v.is_array() || v.size() != 3)
      Fail(where, field, "expected [x, y, z], found " + Describe(v));
    Vec3 r;
    float* out[3] = {&r.x, &r.y, &r.z};
    for (int i = 0; i < 3; ++i) {
      if (!v[i].is_number()) Fail(where, field, "expected numbers, found " + Describe(v));
      double d = v[i].get<double>();
      // Tested as a double, before narrowing, so a huge number gives an error and not an infinite
      // float.
      if (!std::isfinite(d) || std::fabs(d) > 1e7) Fail(where, field, "number out of range");
      *out[i] = static_cast<float>(d);
    }
    return r;
  }

  static Color ReadColor(const json& v, const std::string& where, const std::string& field) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4))
      Fail(where, field, "expected [r, g, b] or [r, g, b, a], found " + Describe(v));
    // Alpha stays 1 when only three numbers are given, so [1, 0, 0] is opaque red. Components
    // above 1 are accepted.
    float c[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) Fail(where, field, "expected numbers, found " + Describe(v));
      double d = v[i].get<double>();
      if (!std::isfinite(d) || std::fabs(d) > 1e6) Fail(where, field, "number out of range");
      c[i] = static_cast<float>(d);
    }
    return {c[0], c[1], c[2], c[3]};
  }

  // Makes one object, new or copied from a template, and then its children by recursion. The parts
  // are applied in the fixed order below, whatever their order in the file: tag, layer and
  // transform, then components, overrides, the active flag and last the children. `depth` is 1 for
  // a root and is checked before the object is made, which also bounds the recursion.
  GameObject& BuildObject(const json& j, Transform* parent, Kind kind, const char* prefix,
                          int depth) {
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
    if (depth > kMaxSceneDepth)
      Fail(parentPath, "children",
           "objects nested more than " + std::to_string(kMaxSceneDepth) + " deep");
    GameObject* obj = nullptr;
    if (j.contains("instance")) {
      if (!j["instance"].is_string())
        Fail(Join(parentPath, name, prefix), "instance", "expected a template name");
      std::string tname = j["instance"].get<std::string>();
      // The copy does not exist yet, so an unnamed instance is reported under its template's name.
      std::string at = Join(parentPath, name.empty() ? tname : name, prefix);
      GameObject* tmpl = scene_.FindTemplate(tname);
      if (!tmpl) Fail(at, "instance", "no template named '" + tname + "'");
      if (kind == Kind::Template && parent == nullptr)
        Fail(Join(parentPath, name, prefix), "instance",
             "a template root cannot itself be an instance");
      // A template enters sizes_ only when it is finished, so one that is still being read has no
      // entry and cannot be copied into itself.
      auto size = sizes_.find(tmpl);
      if (size == sizes_.end() || (parent && parent->IsChildOf(&tmpl->transform())))
        Fail(at, "instance",
             "the template '" + tname + "' cannot hold an instance of itself (the copy would " +
                 "contain its own source)");
      const TemplateSize& ts = size->second;
      // The root of the copy sits at `depth` itself. At depth 3, a template two levels high fills
      // levels 3 and 4, and 3 - 1 + 2 = 4.
      if (depth - 1 + ts.height > kMaxSceneDepth)
        Fail(at, "instance",
             "the template '" + tname + "' is " + std::to_string(ts.height) +
                 " levels deep, so the copy would nest objects more than " +
                 std::to_string(kMaxSceneDepth) + " deep");
      if (scene_.objectCount() + ts.objects > kMaxSceneObjects)
        Fail(at, "instance",
             "copies of the template '" + tname + "' (" + std::to_string(ts.objects) +
                 " objects each) would make the file expand to more than " +
                 std::to_string(kMaxSceneObjects) + " objects");
      // Compared by subtraction so that the sum cannot wrap. copiedValues_ has passed this test
      // for each earlier copy and is therefore never above the limit.
      if (ts.values > kMaxSceneCopiedValues - copiedValues_)
        Fail(at, "instance",
             "copies of the template '" + tname + "' would copy more than " +
                 std::to_string(kMaxSceneCopiedValues) + " authored values in all");
      copiedValues_ += ts.values;
      // Makes the cost of nested templates multiply as the copies do: ten instances of a template
      // weighing 100 add 1000 to this one, and ten instances of this one add ten times its whole
      // weight to the next.
      if (kind == Kind::Template) copiedInTemplate_ += ts.values;
      obj = &scene_.Instantiate(*tmpl, parent);
      if (!name.empty()) obj->SetName(name);
    } else {
      if (name.empty())
        Fail(parentPath.empty() ? "/" : parentPath, "name", "every object needs a name");
      CountNewObject(Join(parentPath, name, prefix), "");
      if (kind == Kind::Template)
        obj = &scene_.CreateTemplate(name, parent);
      else if (kind == Kind::Asset && !parent)
        obj = &scene_.CreateAsset(name);
      else
        obj = &scene_.CreateObject(name, parent);
    }
    current_ = obj;
    currentField_.clear();
    // Taken after a possible rename, so later errors show the name written in the file.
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
      // A number written as 2.0 is a float to the parser and is refused. Large unsigned values are
      // compared as unsigned first, so the result does not hang on how they convert to long long.
      if (!l.is_number_integer() || (l.is_number_unsigned() && l.get<std::uint64_t>() > 31) ||
          l.get<long long>() < 0 || l.get<long long>() > 31)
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
        currentField_ = tname;
        Component* c = obj->AddComponent(*type);
        for (auto& [key, v] : cj.items()) {
          if (key == "type" || key == "comment") continue;
          // Handled here for components of each type, so a registered field called "enabled" could
          // not be reached from the file.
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
      // Runs after this object's own components are added and before its "children" are built. An
      // override can thus reach those components and any child that came with the template copy,
      // but not a child listed beside it.
      const json& set = j["set"];
      if (!set.is_object()) Fail(where, "set", "expected an object of \"Path:Type.field\": value");
      for (auto& [key, v] : set.items()) ApplyOverride(*obj, key, v, where, kind);
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) Fail(where, "active", "expected true or false");
      // Set after the components and overrides, so their plain values are already in place when
      // the active state changes. References are still waiting in pending_ at this point.
      obj->SetActive(j["active"].get<bool>());
    }
    if (j.contains("children"))
      for (auto& c : Array(j["children"], where, "children"))
        BuildObject(c, &t, kind, prefix, depth + 1);
    // The recursion left current_ on a descendant, so it is set back to this object.
    current_ = obj;
    currentField_.clear();
    return *obj;
  }

  // Applies one entry of "set". The key "Body/Door:Mover.speed" splits into the child path
  // "Body/Door", the type Mover and the field "speed"; without a colon the object itself is meant.
  // The component must already be there, as an override does not add one.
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
    // The target is passed as the context, so a relative reference such as "./Seat" starts from
    // the child being overridden and not from the object that holds "set".
    ReadField(*f, f->address(c), v, *target, Path(*target), fieldPath, kind);
  }

  // Checks a value against the field's kind and writes it at `addr`. References are only queued,
  // and records call this again for each of their members, extending the field name as they go,
  // such as "Shop.items[1].price".
  void ReadField(const FieldDesc& f, void* addr, const json& v, GameObject& context,
                 const std::string& where, const std::string& field, Kind kind) {
    currentField_ = field;
    auto expect = [&](bool ok, const char* what) {
      if (!ok) Fail(where, field, std::string("expected ") + what + ", found " + Describe(v));
    };
    auto number = [&](const json& n) {
      expect(n.is_number(), "a number");
      double d = n.get<double>();
      // The bound lies just below the largest float, about 3.4e38, so the cast cannot overflow.
      if (!std::isfinite(d) || std::fabs(d) > 3e38) Fail(where, field, "number out of range");
      return static_cast<float>(d);
    };
    auto integer = [&](const json& n) {
      expect(n.is_number_integer(), "an integer");
      // Unsigned values are tested first, since one above the range of long long would not survive
      // the conversion below.
      if (n.is_number_unsigned() &&
          n.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        Fail(where, field, "integer out of the 32-bit range");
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
        // An authored list replaces what the field held, be it a default or the list copied from a
        // template; it is not added to it.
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
        // Cleared at once, so null means no reference even where the template copy had one. A
        // string is looked up later, when its target is sure to have been read.
        f.clear(addr);
        if (v.is_string()) pending_.push_back({&context, field, &f, addr, v, kind != Kind::Live});
        break;
      case FieldKind::ObjectRefList:
      case FieldKind::ComponentRefList:
        expect(v.is_array(), "an array of references");
        // Checked now so that ResolvePending can take each element for a string or null without
        // testing again.
        for (auto& e : v)
          if (!e.is_string() && !e.is_null())
            Fail(where, field, "expected reference strings or null, found " + Describe(e));
        f.clear(addr);
        pending_.push_back({&context, field, &f, addr, v, kind != Kind::Live});
        break;
      case FieldKind::Records: {
        expect(v.is_array(), "an array of records");
        // Shrinking to zero first drops the old records, so a member the file leaves out does not
        // keep the value of an earlier record at the same index.
        f.resize(addr, 0);
        // Given its full size before any element is read, because references inside the records
        // queue the addresses of their elements.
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

  // Finds the object a reference names or fails; it does not return null. Relative forms start
  // from the object the reference was written on, '@' and '$' from a template or asset root, and
  // '/' from the live roots.
  GameObject* ResolvePath(const PendingRef& p, const std::string& ref) {
    if (ref.empty()) Fail(Path(*p.context), p.fieldName, "empty reference");
    GameObject* found = nullptr;
    if (ref == "." || ref.rfind("./", 0) == 0) {
      Transform* t =
          ref == "." ? &p.context->transform() : p.context->transform().Find(ref.substr(2));
      found = t ? &t->gameObject() : nullptr;
    } else if (ref.rfind("../", 0) == 0) {
      // The first "../" leads to the parent and each further one goes a level higher. For
      // "../../Door" the walk reaches the grandparent and looks for Door below it. Climbing past
      // the root leaves null, which ends in the "no object" error.
      Transform* t = p.context->transform().parent();
      std::string rest = ref.substr(3);
      while (t && rest.rfind("../", 0) == 0) {
        t = t->parent();
        rest = rest.substr(3);
      }
      // A bare "../" leaves nothing to look for and means the parent itself.
      if (t && !rest.empty()) t = t->Find(rest);
      found = t ? &t->gameObject() : nullptr;
    } else if (ref[0] == '@' || ref[0] == '$') {
      auto slash = ref.find('/');
      // In "@Stand/Roof" the slash is at 6, so the five characters after the '@', "Stand", name
      // the root and "Roof" is looked up below it.
      std::string head = ref.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
      GameObject* root = ref[0] == '@' ? scene_.FindTemplate(head) : scene_.FindAsset(head);
      if (root && slash != std::string::npos) {
        Transform* t = root->transform().Find(ref.substr(slash + 1));
        root = t ? &t->gameObject() : nullptr;
      }
      found = root;
    } else if (ref[0] == '/') {
      if (p.inTemplate)
        Fail(Path(*p.context), p.fieldName,
             "a template or asset cannot refer to the live scene ('" + ref + "')");
      found = scene_.Find(ref);
    } else {
      Fail(Path(*p.context), p.fieldName,
           "a reference starts with '/', './', '../', '@' or '$': '" + ref + "'");
    }
    if (!found) Fail(Path(*p.context), p.fieldName, "no object at '" + ref + "'");
    return found;
  }

  void ResolveOne(const PendingRef& p, const std::string& ref) {
    GameObject* o = ResolvePath(p, ref);
    const FieldDesc& f = *p.field;
    if (f.kind == FieldKind::ObjectRef || f.kind == FieldKind::ObjectRefList) {
      f.assign(p.address, o, nullptr);
      // Noted for CheckTemplateRefs, which can run only when all the references of the file are
      // known.
      if (IsTemplateField(f)) templateRefs_.push_back({p.context, p.fieldName, o});
      return;
    }
    const TypeInfo* target = Registry::TargetOf(f);
    // A component reference names only an object in the file; the component is picked from it by
    // the type the field needs.
    Component* c = Registry::TargetIn(*o, f);
    if (!c)
      Fail(Path(*p.context), p.fieldName,
           "'" + ref + "' has no " +
               (target ? target->name : std::string("component of the needed type")));
    f.assign(p.address, o, c);
  }

  void ResolvePending() {
    std::vector<PendingRef> list;
    // Takes the batch out of the member, which leaves pending_ empty for the assets, template or
    // objects read next.
    list.swap(pending_);
    for (auto& p : list) {
      // Keeps Location() right, because reading has long moved past the object that holds this
      // reference.
      current_ = p.context;
      currentField_ = p.fieldName;
      if (p.value.is_string()) {
        ResolveOne(p, p.value.get<std::string>());
      } else if (p.value.is_array()) {
        // Entries are assigned one by one in file order, nulls included, onto the list that
        // ReadField cleared.
        for (auto& e : p.value) {
          if (e.is_null())
            p.field->assign(p.address, nullptr, nullptr);
          else
            ResolveOne(p, e.get<std::string>());
        }
      }
    }
  }

  // Writes straight into the navigation system's own settings; keys that are absent keep their
  // present value.
  void ReadNavSettings(const json& n) {
    if (!n.is_object()) Fail("/", "navigation", "expected an object");
    NavBuildSettings& s = scene_.System<NavigationSystem>().settings();
    for (auto& [key, v] : n.items()) {
      if (!v.is_number()) Fail("/", "navigation." + key, "expected a number");
      double d = v.get<double>();
      if (!std::isfinite(d) || d <= 0 || d > 3e38)
        Fail("/", "navigation." + key, "expected a positive number");
      float x = static_cast<float>(d);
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
        // Zero and negative numbers were refused above, so an integer that gets here is at least
        // 1.
        if (!v.is_number_integer() || x > 4096)
          Fail("/", "navigation." + key, "expected an integer 1..4096");
        s.tileSize = static_cast<int>(x);
      } else
        Fail("/", "navigation." + key, "unknown setting");
    }
  }

  Scene& scene_;
  // Filled by ReadField and emptied by ResolvePending, after the assets, after each template and
  // after the live objects.
  std::vector<PendingRef> pending_;
  std::vector<TemplateRef> templateRefs_;
  std::unordered_map<const GameObject*, TemplateSize> sizes_;
  std::size_t copiedValues_ = 0;      // by every instance of the file
  std::size_t copiedInTemplate_ = 0;  // by the instances inside the template being read
  // With currentField_, the place being read; used only by Location() for exceptions other than
  // LoadError.
  const GameObject* current_ = nullptr;
  std::string currentField_;
};

}  // namespace

void SceneCheckContext::ForEachObject(const std::function<void(GameObject&)>& fn) const {
  ForEachSceneObject(scene_, fn);
}

void SceneCheckContext::SetObject(const GameObject& object) {
  object_ = &object;
  path_ = object.path();
}

void RunSceneChecks(Scene& scene, Warnings& warnings) {
  std::vector<const TypeInfo*> checked;
  // Only types that registered a check are kept, so without any the walk over the scene is skipped
  // altogether.
  for (const TypeInfo* t : Registry::All())
    if (!t->checks.empty()) checked.push_back(t);
  if (checked.empty()) return;
  // The checked types each component's own type is or derives from, worked out once per type.
  std::unordered_map<std::type_index, std::vector<const TypeInfo*>> applying;
  // One context serves the whole run, so a fact worked out through Once() is shared by all checks
  // and objects.
  SceneCheckContext ctx(scene);
  ForEachSceneObject(scene, [&](GameObject& o) {
    bool visited = false;
    for (const auto& c : o.components()) {
      const Component& component = *c;
      // Keyed by the component's actual class. The first one of a class is matched against the
      // checked types, and later ones reuse that list, even when it is empty.
      auto [it, fresh] = applying.try_emplace(std::type_index(typeid(component)));
      if (fresh)
        for (const TypeInfo* t : checked)
          if (t->matches(*c)) it->second.push_back(t);
      if (it->second.empty()) continue;
      // The path is built once per object, and only if at least one of its components has checks
      // to run.
      if (!visited) ctx.SetObject(o);
      visited = true;
      for (const TypeInfo* t : it->second)
        for (const SceneCheckFn& check : t->checks) check(*c, ctx, warnings);
    }
  });
}

// Parses, builds and checks in turn, and the first stage to fail ends the load with its message.
// `ok` is set only at the very end, so each early return reports a failure.
SceneLoadResult LoadSceneText(const std::string& text, const std::string& name, Scene& scene) {
  SceneLoadResult r;
  SceneParser parser(text);
  bool parsed = false;
  // Syntax errors come back as false through parse_error. This catches exceptions thrown while the
  // document is being built.
  try {
    parsed = json::sax_parse(text, &parser);
  } catch (const std::exception& e) {
    r.error = name + ": " + parser.Where() + ": not valid JSON: " + e.what();
    return r;
  }
  if (!parsed) {
    r.error = name + ": " + parser.Where() + ": " + parser.what();
    return r;
  }
  json root = std::move(parser.root());
  Loader loader(scene);
  try {
    loader.Load(root);
  } catch (const LoadError& e) {
    r.error = name + ": " + e.where + (e.field.empty() ? "" : ": " + e.field) + ": " + e.what;
    return r;
  } catch (const std::exception& e) {
    // A reader that missed a case still names the object it was reading.
    r.error = name + ": " + loader.Location() + ": " + e.what();
    return r;
  }
  try {
    RunSceneChecks(scene, r.warnings);
  } catch (const std::exception& e) {
    r.error = name + ": a scene check failed: " + e.what();
    // A failed load carries its error alone, not the warnings gathered before the check threw.
    r.warnings.clear();
    return r;
  }
  r.ok = true;
  return r;
}

// Reads the whole file into `text`, or returns false with a message in `error`. After a failure
// `text` may hold part of the file.
bool ReadSceneFileText(const std::string& path, std::string& text, std::string& error) {
  std::error_code ec;
  // Tested before opening, since opening a pipe can block and a directory may open and then fail
  // to read. A missing file, or a status that cannot be had, passes on to the open below, which
  // reports it.
  const auto status = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = path + ": not a regular file; a scene file must be one";
    return false;
  }
  // Binary mode leaves the bytes as they are, so the size limit and reported positions match the
  // file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the scene file";
    return false;
  }
  // Read at most one block past the limit: a file that grows while it is read is refused too.
  text.clear();
  char buf[1 << 16];
  // The last block is usually short and makes read() fail, yet its bytes count. A file of 100000
  // bytes arrives as 65536, then 34464 with a failed read, and then 0, which ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxSceneFileBytes) {
      error = path + ": the scene file is larger than " + std::to_string(kMaxSceneFileBytes >> 20) +
              " MiB, the most a scene may be";
      return false;
    }
  }
  return true;
}

SceneLoadResult LoadSceneFile(const std::string& path, Scene& scene) {
  std::string text, error;
  if (!ReadSceneFileText(path, text, error)) {
    SceneLoadResult r;
    r.error = error;
    return r;
  }
  NavigationSystem& nav = scene.System<NavigationSystem>();
  // Must be set before the text is loaded, because the loader builds the navigation inside
  // LoadSceneText.
  nav.SetBakedFile(BakedNavigationPath(path));
  SceneLoadResult r = LoadSceneText(text, path, scene);
  // Whether the baked file was refused is known only after that build. A refusal leaves the scene
  // usable, so it is a warning and not an error.
  if (r.ok && nav.baked() == NavigationSystem::Baked::Refused)
    r.warnings.push_back("navigation: " + nav.bakedFile() + " " + nav.bakedRefusal() +
                         "; the mesh is built at every start: run frostpeak bake-nav " + path);
  return r;
}

// Swaps the extension for ".nav": "maps/resort.json" gives "maps/resort.nav". A dot before the
// last slash belongs to a directory and is left alone, so "maps.v2/resort" gives
// "maps.v2/resort.nav".
std::string BakedNavigationPath(const std::string& scenePath) {
  std::string p = scenePath;
  const std::size_t slash = p.find_last_of('/');
  const std::size_t dot = p.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
  return p + ".nav";
}

}  // namespace fp
