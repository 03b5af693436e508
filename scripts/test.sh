#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (preset "asan", build/asan) and runs every test there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh asan
# The fault tables (label line-waits) mostly wait on the line: they run after the rest, six to a core,
# but no more at once than half a gigabyte of free memory each allows.
status=0
ctest --preset asan -j "$(nproc)" -LE line-waits || status=$?
waiting=$((6 * $(nproc)))
memory=$(($(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo) / 500000))
ctest --preset asan -j "$((memory < waiting ? (memory > 1 ? memory : 1) : waiting))" -L line-waits || status=$?
exit "$status"
