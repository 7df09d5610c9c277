#!/usr/bin/env bash
# Installs the built game into a temporary prefix and plays two seconds of it headless from an
# unrelated working directory, with a fresh data directory: the installed game must find its
# assets beside itself, never in the source tree.
set -euo pipefail
cmake_command="$1"
build_dir="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$cmake_command" --install "$build_dir" --prefix "$tmp/prefix" >/dev/null
for f in bin/frostpeak share/frostpeak/assets/scenes/resort.json \
         share/applications/io.frostpeak.Frostpeak.desktop \
         share/icons/hicolor/scalable/apps/io.frostpeak.Frostpeak.svg \
         share/metainfo/io.frostpeak.Frostpeak.metainfo.xml; do
  [ -e "$tmp/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere"
out=$(env -u FROSTPEAK_ASSETS "$tmp/prefix/bin/frostpeak" --headless --seconds 2 --data-dir "$tmp/data")
echo "$out"
echo "$out" | grep -q '"balance"' || { echo "no summary from the installed game"; exit 1; }
"$tmp/prefix/bin/frostpeak" check-scene "$tmp/prefix/share/frostpeak/assets/scenes/resort.json"
echo "installed game ran from $tmp/elsewhere"
