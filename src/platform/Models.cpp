/*
 * Turns a model's name into its file and remembers the outcome of reading it. Load parses geometry
 * and Info reads only the clip data; each keeps its own map, so asking for one never fills the
 * other. Failures are stored beside successes, so a name is tried once until SetDirectory empties
 * both maps. One mutex guards the whole state and is held during file reading too, so a second
 * caller waits and then finds the entry.
 */
#include "platform/Models.h"

#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Assets.h"
#include "platform/Log.h"

namespace fp::Models {

namespace {

struct Cache {
  std::mutex mutex;
  std::string dir;
  struct Entry {
    std::unique_ptr<ModelData> data;  // null when the file failed
    std::string error;
  };
  struct InfoEntry {
    std::unique_ptr<ModelInfo> info;
    std::string error;
  };
  std::map<std::string, Entry, std::less<>> models;
  std::map<std::string, InfoEntry, std::less<>> infos;
  // Models stay alive for the process, even across SetDirectory, since frames may point at them.
  std::vector<std::unique_ptr<ModelData>> retired;
  std::uint32_t nextId = 1;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// A model is named by its file in the models folder: letters, digits, '_' and '-' only, so that a
// scene's name can never reach a file outside that folder.
bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  // The cast is needed because std::isalnum is undefined for negative values, which a plain char
  // can hold for non-ASCII bytes.
  for (char ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '-') return false;
  return true;
}
constexpr const char* kBadName =
    "a model's name may hold only letters, digits, '_' and '-' (the file's name in the models "
    "folder, without .glb)";

// The caller must already hold the mutex. It is not recursive, so Load and Info use this instead
// of PathOf, which locks it itself.
std::string PathLocked(const Cache& c, const std::string& name) {
  std::string dir = c.dir.empty() ? AssetPath("models") : c.dir;
  return dir + "/" + name + ".glb";
}

}  // namespace

std::string PathOf(const std::string& name) {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  return PathLocked(c, name);
}

const ModelData* Load(const std::string& name, std::string* error) {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  auto it = c.models.find(name);
  if (it == c.models.end()) {
    Cache::Entry e;
    auto data = std::make_unique<ModelData>();
    std::string err = ValidName(name) ? "" : kBadName;
    if (err.empty() && LoadModelFile(PathLocked(c, name), *data, err)) {
      data->name = name;
      // Only a successful load uses up an id, and SetDirectory does not restart the count, so a
      // retired model and a new one never share an id.
      data->id = c.nextId++;
      e.data = std::move(data);
    } else {
      e.error = err;
      Log::Warning("model '" + name + "' cannot be drawn: " + err);
    }
    it = c.models.emplace(name, std::move(e)).first;
  }
  // After a success this writes an empty string, clearing whatever text the caller's variable
  // held.
  if (error) *error = it->second.error;
  return it->second.data.get();
}

const ModelInfo* Info(const std::string& name, std::string* error) {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  auto it = c.infos.find(name);
  if (it == c.infos.end()) {
    Cache::InfoEntry e;
    auto info = std::make_unique<ModelInfo>();
    std::string err = ValidName(name) ? "" : kBadName;
    if (err.empty() && ReadModelInfo(PathLocked(c, name), *info, err))
      e.info = std::move(info);
    else
      e.error = err;
    it = c.infos.emplace(name, std::move(e)).first;
  }
  if (error) *error = it->second.error;
  return it->second.info.get();
}

void SetDirectory(const std::string& dir) {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  c.dir = dir;
  // Only ownership moves; the ModelData objects stay at their addresses, which keeps pointers from
  // Load valid. ModelInfo objects are not retired, so pointers from Info end with the clear below.
  for (auto& [name, e] : c.models)
    if (e.data) c.retired.push_back(std::move(e.data));
  c.models.clear();
  c.infos.clear();
}

}  // namespace fp::Models
