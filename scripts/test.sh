#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds every test and runs them through CTest.
# Window tests run under Xvfb when no display is present.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
preset="${1:-debug}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
export SDL_AUDIODRIVER=dummy
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset "$preset" -LE soak
fi
exec ctest --preset "$preset" -LE soak
