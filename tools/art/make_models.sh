#!/usr/bin/env bash
# Rebuilds every model in assets/models/ from the scripts in tools/art/, as listed in
# tools/art/models.txt (one model a line: script, output name, then the script's own arguments),
# and prints each model's triangles and size. Needs Debian's Blender and python3-numpy
# (scripts/setup.sh --art installs them). With names, rebuilds only those models.
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v blender >/dev/null || { echo "blender is not installed: scripts/setup.sh --art" >&2; exit 1; }
mkdir -p assets/models
status=0
while read -r script name args; do
  case "$script" in ""|\#*) continue ;; esac
  if [ $# -gt 0 ] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  out="assets/models/$name.glb"
  # shellcheck disable=SC2086
  if log=$(blender -b -t 1 --factory-startup --python "tools/art/$script" -- "$out" $args </dev/null 2>&1); then
    grep '^model ' <<<"$log" || echo "model $name.glb: written"
  else
    echo "FAILED $name ($script):" >&2
    tail -n 20 <<<"$log" >&2
    status=1
  fi
done < tools/art/models.txt
exit $status
