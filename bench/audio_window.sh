#!/bin/bash
# What sound costs the window: runs of build/release/frostpeak --bench-frames 2400 with sound on
# and with --mute, in alternating order, on one Xvfb server. For each run it prints the mean
# frame time the game reports and the CPU time (10 ms ticks) of the main thread and of SDL's
# audio thread, sampled from /proc until the process ends.
#   bench/audio_window.sh                 SDL_AUDIODRIVER=dummy (the default here)
#   DRIVER=disk bench/audio_window.sh     the disk driver, which writes the mix to a file
cd "$(dirname "$0")/.."
Xvfb :87 -screen 0 1280x720x24 >/dev/null 2>&1 & xpid=$!
sleep 1
export DISPLAY=:87 SDL_AUDIODRIVER=${DRIVER:-dummy} SDL_DISKAUDIOFILE=/tmp/fp-audio-bench.raw
run() {
  local mode=$1 d=$(mktemp -d) args=""
  [ $mode = off ] && args="--mute"
  build/release/frostpeak --data-dir $d --bench-frames 2400 $args > /tmp/fp-audio-run.out 2>&1 & local pid=$!
  local audio=0 main=0
  while kill -0 $pid 2>/dev/null; do
    v=$(awk '{print $14+$15}' /proc/$pid/task/$pid/stat 2>/dev/null); [ -n "$v" ] && main=$v
    for t in /proc/$pid/task/*; do
      c=$(cat $t/comm 2>/dev/null); case "$c" in SDLAudio*) v=$(awk '{print $14+$15}' $t/stat 2>/dev/null); [ -n "$v" ] && audio=$v;; esac
    done
    sleep 0.1
  done
  echo "$mode $(grep -o '"meanMs": [0-9.]*' /tmp/fp-audio-run.out) mainTicks=$main audioTicks=$audio"
  rm -rf $d /tmp/fp-audio-bench.raw
}
for i in 1 2 3 4; do run on; run off; run off; run on; done  # on, off, off, on: no order effect
kill $xpid
