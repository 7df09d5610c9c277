#!/usr/bin/env bash
# Validates every committed model with the Khronos glTF validator (npm's gltf-validator, run
# with Debian's Node.js). Installs what it needs the first time.
set -euo pipefail
cd "$(dirname "$0")/../.."
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends nodejs npm
fi
dir=build/art-validator
if [ ! -d "$dir/node_modules/gltf-validator" ]; then
  mkdir -p "$dir"
  npm install --prefix "$dir" --no-audit --no-fund --silent gltf-validator@2.0.0-dev.3.10
fi
GLTF_VALIDATOR_DIR="$PWD/$dir/node_modules" node tools/art/validate.mjs "${1:-assets/models}"
