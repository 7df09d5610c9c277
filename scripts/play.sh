#!/usr/bin/env bash
# Sets everything up on a fresh Debian machine, builds the game and starts the resort.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target frostpeak
exec build/release/frostpeak "$@"
