// Where the game's read-only data (scenes, sounds) lives.
#pragma once

#include <string>

namespace fp {

// The assets directory: $FROSTPEAK_ASSETS when set; else the first of, relative to the running
// binary, ../share/frostpeak/assets (an installed game) and ../../assets (a build tree under the
// checkout, build/<preset>/frostpeak); else the installed data directory the build was configured
// with. The answer never depends on the working directory.
std::string AssetsDirectory();

// A file inside the assets directory, e.g. AssetPath("scenes/resort.json").
std::string AssetPath(const std::string& relative);

}  // namespace fp
