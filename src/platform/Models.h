// The game's models by asset name ("person_player" is assets/models/person_player.glb), cached
// for the whole process: a file's geometry is parsed once (the window asks for it), and what its
// JSON chunk tells (clip names and lengths) is read once on its own, cheaply, for headless runs
// and scene checks, which never parse geometry. A file that cannot be read is remembered as such
// with its error and reported once in the log.
#pragma once

#include <string>

#include "platform/render/ModelData.h"

namespace fp::Models {

// The file of a model: <assets>/models/<name>.glb (or under the directory tests set).
std::string PathOf(const std::string& name);

// The parsed model, or null (with the reason in `error` when given). The pointer stays valid
// for the process; its `id` is unique among the loaded models.
const ModelData* Load(const std::string& name, std::string* error = nullptr);

// The clip names and lengths of a model, read from its JSON chunk only; null when it cannot be
// read (the reason in `error`).
const ModelInfo* Info(const std::string& name, std::string* error = nullptr);

// Looks models up under `dir` instead of the assets (tests write their own); an empty string
// restores the assets. Forgets what was cached.
void SetDirectory(const std::string& dir);

}  // namespace fp::Models
