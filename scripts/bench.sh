#!/usr/bin/env bash
# Runs every figure of docs/PERFORMANCE.md with the command the file gives for it, so that the
# figures are refreshed together and from one commit. Builds the release preset first.
#
#   scripts/bench.sh                  everything: benchmarks, timed headless runs, window runs
#   scripts/bench.sh bench            the Google Benchmark programs only
#   scripts/bench.sh headless         the timed headless runs only
#   scripts/bench.sh window           the window runs only (Xvfb, Mesa llvmpipe)
#   BASE=/tmp/base scripts/bench.sh headless
#                                     each timed run interleaved with the same run of another
#                                     build tree (a worktree of an older commit, built with the
#                                     release preset), RUNS times each (default 5)
#
# The output starts with the commit, its date and the machine's load; keep it beside the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
what="${1:-all}"
runs="${RUNS:-5}"
base="${BASE:-}"
jobs="${JOBS:-6}"

echo "commit $(git rev-parse --short HEAD) ($(git log -1 --format=%cd --date=iso))$(git diff --quiet || echo ', with local changes')"
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" >/dev/null

section() { echo; echo "== $*"; }
bench() {
  section "$*"
  "$@" 2>&1 | grep -vE '^(\*\*\*|Run on|CPU Caches|  L[123]|Load Average)' || true
}

# One timed run: wall seconds and max RSS of the command, in a fresh data directory.
timed() {
  local tree=$1
  shift
  local d
  d=$(mktemp -d)
  /usr/bin/time -f "%e s wall, %U s user, %M KiB max RSS" "$tree/build/release/frostpeak" "$@" \
    --data-dir "$d" 2>&1 >/dev/null | tail -n 1
  rm -rf "$d"
}
# RUNS interleaved runs of this tree (and of BASE when given), then the median wall time of each.
paired() {
  section "frostpeak $*"
  local here=() there=()
  for ((i = 0; i < runs; ++i)); do
    local r
    r=$(timed . "$@")
    here+=("${r%% s*}")
    echo "this build: $r"
    if [ -n "$base" ]; then
      r=$(timed "$base" "$@")
      there+=("${r%% s*}")
      echo "$base: $r"
    fi
  done
  echo "median wall: this build $(printf '%s\n' "${here[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}') s$(
    [ -n "$base" ] && echo ", $base $(printf '%s\n' "${there[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}') s")"
}

if [ "$what" = all ] || [ "$what" = bench ]; then
  bench build/release/bench_physics --benchmark_min_time=1 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
  bench taskset -c 0,1 build/release/bench_nav
  bench build/release/bench_nrbf --benchmark_min_time=0.5
  bench build/release/bench_save
  bench build/release/bench_engine --benchmark_min_time=0.5
  bench build/release/bench_player
  bench build/release/bench_economy
  bench build/release/bench_customers --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
  bench build/release/bench_resort --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
  bench build/release/bench_paint --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
  bench build/release/bench_audio --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
  bench build/release/bench_scene_view --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
fi

if [ "$what" = all ] || [ "$what" = headless ]; then
  paired --headless --seconds 60
  paired --headless --seconds 600
  paired --headless --seconds 600 --scene bench/scenes/busy_resort.json
  paired autoplay --headless --seconds 600 --seed 1
  paired autoplay --headless --seconds 3600 --seed 1
fi

if [ "$what" = all ] || [ "$what" = window ]; then
  export SDL_AUDIODRIVER=dummy
  xvfb=(xvfb-run -a -s "-screen 0 1280x720x24")
  win() {
    section "frostpeak $*"
    local d
    d=$(mktemp -d)
    "${xvfb[@]}" build/release/frostpeak "$@" --data-dir "$d" 2>&1 | grep -E 'meanMs|p99|frames' || true
    rm -rf "$d"
  }
  # Start to first frame: wall time of one frame in a window, ten runs under one X server that
  # is already up (as a player's is). Mesa keeps compiled shaders in ~/.cache/mesa_shader_cache:
  # the very first start on a machine compiles them (about a second on llvmpipe), every later
  # one reads them back; the first of the ten runs fills the cache if it is empty.
  section "start to first frame (--bench-frames 1), ten runs, X server already running"
  display=:$((90 + RANDOM % 9))
  Xvfb "$display" -screen 0 1280x720x24 >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  for ((i = 0; i < 10; ++i)); do
    d=$(mktemp -d)
    t0=$(date +%s%N)
    DISPLAY=$display build/release/frostpeak --data-dir "$d" --mute --bench-frames 1 >/dev/null 2>&1
    t1=$(date +%s%N)
    echo "$(((t1 - t0) / 1000000)) ms"
    rm -rf "$d"
  done
  kill "$xvfb_pid"
  win --bench-frames 1200
  win --scene bench/scenes/busy_resort.json --bench-frames 600
  win --scene assets/scenes/resort.json --bench-frames 2100 --input bench/plough_paints_timeline.json
  win autoplay --window --bench-frames 18000
  bench "${xvfb[@]}" build/release/bench_render
  bench "${xvfb[@]}" build/release/bench_paint_frame
  section "bench/audio_window.sh"
  bench/audio_window.sh
fi
