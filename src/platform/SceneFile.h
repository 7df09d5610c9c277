// Scene files: JSON descriptions of objects, components, templates and authored data.
//
//   {
//     "assets":    [ object, ... ],   authored data objects, referred to as "$Name"
//     "templates": [ object, ... ],   object trees copied by Instantiate, referred to as "@Name"
//     "objects":   [ object, ... ],   the live scene, referred to by path "/Root/Child"
//     "navigation": { "agentRadius": 0.4, ... }   optional build settings
//   }
//   object: { "name", "tag", "layer", "active", "position", "rotation" (Euler degrees), "scale",
//             "components": [ { "type": "BoxCollider", "enabled": true, <field>: value, ... } ],
//             "children": [ object, ... ] }
//   or an instance of a template:
//           { "instance": "Coin", "name", "tag", "layer", "active", "position", ...,
//             "components": [ extra components ], "children": [ extra children ],
//             "set": { "Child/Path:Type.field": value, "Type.field": value } }
//
// A reference is a string: "/A/B" (live object by path), "./B" or "." (relative to the object
// being described), "@Template/B" (inside a template), "$Asset"; null leaves it unassigned.
// References inside a template are remapped to each copy; references to the live scene are not
// allowed from templates. Any error names the file, the object path and the field, and no part of
// a bad file is loaded.
//
// A reference field holding an object whose name ends in "Prefab" or "Prefabs" names a template
// the behaviour copies. It may not lead back to itself: neither to an object that holds the field
// (each copy would hold a copier of itself) nor round a ring of such templates.
//
// Limits (a file past any of them is an error naming the file, the object and the field):
#pragma once

#include <cstddef>
#include <cstdint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Scene.h"

namespace fp {

// Objects nested inside each other, a root object counting as one level; instances count with
// the depth of their template.
inline constexpr int kMaxSceneDepth = 256;
// Arrays and objects of the JSON text nested inside each other.
inline constexpr int kMaxSceneJsonNesting = 1024;
// Objects a file may expand to once every instance is copied: assets, templates and live objects.
inline constexpr std::size_t kMaxSceneObjects = 100000;
// Authored values instances may copy in all: each JSON value of a copied template counts one,
// each character of its strings and keys one more.
inline constexpr std::size_t kMaxSceneCopiedValues = 2000000;

// The largest scene file read, in bytes (the resort is about 300 KB). A larger file, or one that
// is not a regular file (a device, a pipe, a directory), is refused before anything is read.
inline constexpr std::uintmax_t kMaxSceneFileBytes = 64u << 20;

struct SceneLoadResult {
  bool ok = false;
  std::string error;                  // "FILE: /Object/Path: Type.field: what is wrong"
  std::vector<std::string> warnings;  // from the scene checks
};

// Loads `path` into `scene` (which must be empty). On error the scene must be discarded.
SceneLoadResult LoadSceneFile(const std::string& path, Scene& scene);
// Reads a scene file's text within the limits above; false with the reason (naming the file).
bool ReadSceneFileText(const std::string& path, std::string& text, std::string& error);
SceneLoadResult LoadSceneText(const std::string& text, const std::string& name, Scene& scene);
// The baked navigation mesh beside a scene file: the same path ending in .nav instead of .json.
// LoadSceneFile loads the scene's mesh from it when it was baked from the scene's walkable
// geometry and settings (`frostpeak bake-nav` writes it), and builds the mesh otherwise; a file
// that is there but stale or damaged adds a warning.
std::string BakedNavigationPath(const std::string& scenePath);

// Runs the scene checks component types register with their fields (TypeBuilder::Check, see
// platform/SceneCheck.h) on every live object, inactive ones included. LoadSceneText runs them
// after a successful load.
void RunSceneChecks(Scene& scene, Warnings& warnings);

// Calls `fn` for every object of the live scene, inactive ones included, parents before their
// children: everything the file authored into the live scene.
template <typename Fn>
void ForEachSceneObject(Scene& scene, Fn&& fn) {
  std::vector<Transform*> stack(scene.roots().rbegin(), scene.roots().rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    fn(t->gameObject());
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
}

}  // namespace fp
