#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (preset "asan", build/asan) and runs every test there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh asan
# The fault tables (label line-waits) wait on the line's own clock, which costs no real time: they run
# with the rest, one process a core, but no more at once than half a gigabyte of free memory each allows.
cores=$(nproc)
memory=$(($(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo) / 500000))
exec ctest --preset asan -j "$((memory < cores ? (memory > 1 ? memory : 1) : cores))"
