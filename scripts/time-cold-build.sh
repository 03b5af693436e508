#!/usr/bin/env bash
# Times the test command from cold, as scripts/test.sh runs it: removes build/asan, configures the "asan"
# preset, builds every target with the compiler cache off, then runs every test.
#   scripts/time-cold-build.sh [jobs (default 2)] [extra cmake -D... for the configure step]
# Prints the build's wall time and CPU seconds (user + sys) and the test run's wall time; on N free cores
# the build takes about CPU seconds / N. Pin to two cores with: taskset -c 0,1 scripts/time-cold-build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-2}
shift $(($# > 0 ? 1 : 0))
dir=build/asan
rm -rf "$dir"
cmake --preset asan "$@" >/dev/null
mkdir -p build/timing
export CCACHE_DISABLE=1
/usr/bin/time -v -o build/timing/build-time.txt cmake --build --preset asan -j "$jobs" >build/timing/build-log.txt
start=$(date +%s)
ctest --preset asan -j "$jobs" >build/timing/test-log.txt && status=passed || status=FAILED
tests_s=$(($(date +%s) - start))
awk -v jobs="$jobs" -F': ' '
  /User time/ {u=$2} /System time/ {s=$2} /Elapsed \(wall clock\)/ {w=$2}
  END {printf "build: wall %s at -j %s, CPU %.0f s (user %.0f + sys %.0f)\n", w, jobs, u+s, u, s}' \
  build/timing/build-time.txt
grep -E 'tests passed|Total Test time' build/timing/test-log.txt || true
echo "tests: wall ${tests_s} s at -j ${jobs}, ${status}"
