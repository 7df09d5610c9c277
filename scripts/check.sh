#!/usr/bin/env bash
# Static checks CI runs after the tests: formatting, the generated resort matches its generator,
# every committed scene passes check-scene without a warning (the models' own checks are ctests:
# label art). Needs a built frostpeak
# (default: build/debug/frostpeak).
set -euo pipefail
cd "$(dirname "$0")/.."
frostpeak="${1:-build/debug/frostpeak}"
status=0

echo "== formatting (.clang-format)"
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; then
  echo "formatting differs: run clang-format -i on the files above"
  status=1
fi

echo "== layers: core includes only the engine and itself"
# core/ is the lowest game layer (fp_core links fp_engine only); the layers above reach down, never
# the other way. The engine layer includes no game code at all.
if hits=$(git grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(customers|player|snow|tutorial|app)/' -- 'src/core'); then
  echo "$hits"
  echo "core/ includes a higher layer: declare what it needs in core/ and implement it above"
  status=1
fi
if hits=$(git grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(core|customers|player|snow|tutorial|app)/' -- 'src/platform'); then
  echo "$hits"
  echo "platform/ includes game code"
  status=1
fi

echo "== generated scenes match tools/make_resort.py"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/tools" "$tmp/assets/scenes" "$tmp/bench/scenes"
cp tools/make_resort.py "$tmp/tools/"
python3 "$tmp/tools/make_resort.py" >/dev/null
for f in assets/scenes/resort.json bench/scenes/busy_resort.json; do
  if ! cmp -s "$f" "$tmp/$f"; then
    echo "$f differs from what tools/make_resort.py writes: run the script and commit both"
    diff -u "$f" "$tmp/$f" | head -20 || true
    status=1
  fi
done

echo "== the generated scenes' baked navigation meshes are committed"
# check-scene below warns when one no longer fits its scene; `frostpeak bake-nav FILE` makes it.
for f in assets/scenes/resort.json bench/scenes/busy_resort.json; do
  if ! git ls-files --error-unmatch "${f%.json}.nav" >/dev/null 2>&1; then
    echo "${f%.json}.nav is not committed: run $frostpeak bake-nav $f and commit it"
    status=1
  fi
done

echo "== check-scene on every committed scene"
# A fixture scene beside its own models/ directory (tests/fixtures/model_demo) reads its models there.
while IFS= read -r scene; do
  assets="${FROSTPEAK_ASSETS:-}"
  if [[ -d "$(dirname "$scene")/models" ]]; then assets="$(cd "$(dirname "$scene")" && pwd)"; fi
  if ! out=$(FROSTPEAK_ASSETS="$assets" "$frostpeak" check-scene "$scene" 2>&1); then
    echo "$out"
    status=1
  elif grep -q '^warning:' <<<"$out"; then
    echo "$out"
    echo "$scene has warnings"
    status=1
  else
    echo "$out"
  fi
done < <(git ls-files 'assets/scenes/*.json' 'bench/scenes/*.json' 'tests/fixtures/*.json')

exit $status
