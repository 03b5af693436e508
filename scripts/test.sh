#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (preset "asan", build/asan) and runs every test there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh asan
# The fault tables (label line-waits) mostly wait on the line: they run three to a core, after the rest.
status=0
ctest --preset asan -j "$(nproc)" -LE line-waits || status=$?
ctest --preset asan -j "$((3 * $(nproc)))" -L line-waits || status=$?
exit "$status"
