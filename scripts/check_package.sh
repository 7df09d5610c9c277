#!/usr/bin/env bash
# What a Debian packager checks: a game-only build (no GoogleTest, no Google Benchmark) with the
# default hardening, its .deb built twice from fresh build directories and compared byte for
# byte, lintian with no error or warning, hardening-check on the binary, the package installed
# with apt-get, its manual page, and the installed game played headless from another directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
tools=(lintian devscripts appstream desktop-file-utils man-db)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The package's dates come from the last commit, so two builds of one commit agree.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
debs=()
for n in 1 2; do
  dir=build/deb$n
  rm -rf "$dir"
  # What a packager types, with the test libraries made unfindable to prove they are not needed.
  cmake -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
  cmake --build "$dir" -j "$(nproc)"
  (cd "$dir" && cpack -G DEB >/dev/null)
  debs+=("$(ls "$dir"/frostpeak_*.deb)")
done
cmp "${debs[0]}" "${debs[1]}" || { echo "the two builds of the .deb differ"; exit 1; }
echo "reproducible: ${debs[0]} equals ${debs[1]}"

appstreamcli validate --no-net --pedantic packaging/frostpeak.metainfo.xml
desktop-file-validate packaging/frostpeak.desktop
# lintian prints nothing for a clean package (its note about running as root aside).
report=$(lintian --tag-display-limit 0 "${debs[0]}" 2>&1 | grep -v "running with root privileges" || true)
if [ -n "$report" ]; then
  echo "$report"
  echo "lintian is not clean"
  exit 1
fi
echo "lintian: clean"

$sudo apt-get install -y -qq --reinstall "./${debs[0]}" >/dev/null
# Debian's own start files carry no IBT/SHSTK property note, so no binary linked here can show
# control-flow protection (Debian's /usr/bin/ls does not either); every other check must pass.
hardening-check --nocfprotection /usr/games/frostpeak
man -w 6 frostpeak >/dev/null
man -P cat 6 frostpeak | grep -q "run a snowy mountain resort"
echo "man 6 frostpeak: found"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && env -u FROSTPEAK_ASSETS /usr/games/frostpeak --headless --seconds 2 --data-dir "$tmp/data" \
  | grep -q '"balance"')
echo "the installed game plays"
