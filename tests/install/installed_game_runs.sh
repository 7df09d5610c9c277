#!/usr/bin/env bash
# Installs the built game into a temporary prefix and plays two seconds of it headless from an
# unrelated working directory, with a fresh data directory: the installed game must find its
# assets beside itself, never in the source tree.
set -euo pipefail
cmake_command="$1"
build_dir="$2"
game_dir="${3:-games}"
app_id="${4:-io.frostpeak.frostpeak}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$cmake_command" --install "$build_dir" --prefix "$tmp/prefix" >/dev/null
for f in "$game_dir/frostpeak" share/frostpeak/assets/scenes/resort.json \
         "share/applications/$app_id.desktop" \
         "share/icons/hicolor/scalable/apps/$app_id.svg" \
         "share/metainfo/$app_id.metainfo.xml" share/man/man6/frostpeak.6.gz \
         share/doc/frostpeak/copyright share/doc/frostpeak/changelog.gz; do
  [ -e "$tmp/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere"
out=$(env -u FROSTPEAK_ASSETS "$tmp/prefix/$game_dir/frostpeak" --headless --seconds 2 --data-dir "$tmp/data")
echo "$out"
echo "$out" | grep -q '"balance"' || { echo "no summary from the installed game"; exit 1; }
"$tmp/prefix/$game_dir/frostpeak" check-scene "$tmp/prefix/share/frostpeak/assets/scenes/resort.json"

# The installed game's exit codes, as a script sees them: a usage error is 2; a run stopped by
# SIGTERM saves, prints its summary and exits 143; a second copy on a data directory in use is 4.
code=0
"$tmp/prefix/$game_dir/frostpeak" --no-such-flag >/dev/null 2>&1 || code=$?
[ "$code" = 2 ] || { echo "an unknown flag exited $code, not 2"; exit 1; }
"$tmp/prefix/$game_dir/frostpeak" --headless --seconds 100000 --data-dir "$tmp/data" >"$tmp/stopped.json" &
pid=$!
for _ in $(seq 100); do grep -q -- '--Load Data--' "$tmp/data/frostpeak.log" 2>/dev/null && break; sleep 0.05; done
code=0
"$tmp/prefix/$game_dir/frostpeak" --headless --seconds 1 --data-dir "$tmp/data" >/dev/null 2>&1 || code=$?
[ "$code" = 4 ] || { echo "a second copy exited $code, not 4"; kill "$pid"; exit 1; }
kill -TERM "$pid"
code=0
wait "$pid" || code=$?
[ "$code" = 143 ] || { echo "a run stopped by SIGTERM exited $code, not 143"; exit 1; }
grep -q '"stoppedBy": "SIGTERM"' "$tmp/stopped.json" || { echo "no stoppedBy in the summary"; exit 1; }
echo "installed game ran from $tmp/elsewhere"
