/*
 * Works out the read-only data directory afresh on each call and joins relative names onto it, so
 * a changed environment variable takes effect at the next call.
 */
#include "platform/Assets.h"

#include <cstdlib>
#include <filesystem>

#ifndef FP_INSTALL_ASSETS_DIR
#define FP_INSTALL_ASSETS_DIR "/usr/share/frostpeak/assets"
#endif

namespace fp {

std::string AssetsDirectory() {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("FROSTPEAK_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path dir = exe.parent_path();
    // A candidate counts only if it contains scenes, which passes over unrelated directories.
    for (fs::path p : {dir / "../share/frostpeak/assets", dir / "../../assets"})
      if (fs::exists(p / "scenes", ec)) return fs::weakly_canonical(p, ec).string();
  }
  return FP_INSTALL_ASSETS_DIR;
}

std::string AssetPath(const std::string& relative) {
  return AssetsDirectory() + "/" + relative;
}

}  // namespace fp
