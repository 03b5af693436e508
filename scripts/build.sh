#!/usr/bin/env bash
# Configures and builds one preset (default: "default"), all its targets or the ones named.
#   scripts/build.sh [--progress] [preset [target...]]
# With --progress the compiler's output goes to build/<preset>/build.log and only the build's progress is
# shown; a failed build prints the log's errors.
# The number of jobs is CMAKE_BUILD_PARALLEL_LEVEL, else one a core.
set -euo pipefail
cd "$(dirname "$0")/.."
progress=false
if [[ "${1:-}" == "--progress" ]]; then
  progress=true
  shift
fi
preset=${1:-default}
(($# > 0)) && shift
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --preset "$preset" >/dev/null
if ! $progress; then
  exec cmake --build --preset "$preset" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
fi

log=build/$preset/build.log
set +e
cmake --build --preset "$preset" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}" 2>&1 | tee "$log" | awk '
  /^\[[0-9]+\/[0-9]+\]/ {
    split(substr($1, 2), step, "/"); done = step[1] + 0; total = step[2] + 0
    if (tty) { printf "\r  %d of %d steps", done, total; fflush() }
    else if (done == total || int(done * 10 / total) > shown) { shown = int(done * 10 / total); printf "  %d of %d steps\n", done, total; fflush() }
  }
  END { if (tty && total) printf "\n" }' tty="$([[ -t 1 ]] && echo 1 || echo 0)"
status=${PIPESTATUS[0]}
set -e
if ((status != 0)); then
  echo "The build failed; its errors (the whole output is in $log):" >&2
  grep -E -A4 'error|FAILED' "$log" | head -60 >&2
  exit "$status"
fi
