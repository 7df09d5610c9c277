#!/usr/bin/env bash
# Installs the Debian packages the game needs, only those that are missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libbullet-dev librecast-dev nlohmann-json3-dev libstb-dev
  libcli11-dev libtinygltf-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri
  python3 clang-format dpkg-dev file
)
# `--art`: also what rebuilds the models (tools/art/make_models.sh) and validates them; players
# and the tests never need it.
if [ "${1:-}" = "--art" ]; then
  packages+=(blender python3-numpy nodejs npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
