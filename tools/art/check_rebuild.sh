#!/usr/bin/env bash
# Rebuilds every model from its script and fails when any differs from the committed file (the
# scripts write the same bytes run after run). Needs Blender (scripts/setup.sh --art); leaves the
# committed files as they were.
set -euo pipefail
cd "$(dirname "$0")/../.."
command -v blender >/dev/null || { echo "blender is not installed: scripts/setup.sh --art" >&2; exit 1; }
saved=$(mktemp -d)
trap 'cp "$saved"/*.glb assets/models/; rm -rf "$saved"' EXIT
cp assets/models/*.glb "$saved"/
tools/art/make_models.sh >/dev/null
status=0
for f in "$saved"/*.glb; do
  name=$(basename "$f")
  if ! cmp -s "$f" "assets/models/$name"; then
    echo "differs from its script's output: assets/models/$name"
    status=1
  fi
done
[ $status -eq 0 ] && echo "every model equals what its script writes"
exit $status
