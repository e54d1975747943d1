#!/usr/bin/env bash
# A player's build needs no test libraries: with the tests and benchmarks off it configures on a
# machine without GoogleTest and Google Benchmark (here: CMake told not to find them), and the
# same machine cannot configure the tests, which shows the libraries really were out of reach.
#   check_player_build.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
without=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)

out=$(cmake -S "$source" -B "$work/play" -G Ninja -DBUILD_TESTING=OFF -DVELOTRIX_BENCH=OFF "${without[@]}" 2>&1) ||
  fail "the player's build does not configure: $out"
targets=$(ninja -C "$work/play" -t targets all)
grep -q '^velotrix:' <<<"$targets" || fail "the player's build has no velotrix"
if grep -qE '^(velotrix_tests|velotrix_bench|velotrix_testbed):' <<<"$targets"; then
  fail "the player's build builds tests or benchmarks"
fi
if cmake -S "$source" -B "$work/tests" -G Ninja -DBUILD_TESTING=ON -DVELOTRIX_BENCH=OFF "${without[@]}" \
  >/dev/null 2>&1; then
  fail "the tests configured without GoogleTest: the check proves nothing"
fi
echo "player's build checks passed"
