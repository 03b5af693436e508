#!/usr/bin/env bash
# Installs what is missing, builds the program and the test instrument and starts the program beside the
# test instrument on a pseudo-terminal (port 301 of the program, the default connection). With --real the
# program starts alone, on the user's own settings, with an optional ".vml" file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
[[ -x build/default/src/app/velmora ]] || echo "Building the program and the test instrument: the first build takes a few minutes."
scripts/build.sh --progress default velmora velmora-sim
app=build/default/src/app/velmora
sim=build/default/tools/simulator/velmora-sim

if [[ "${1:-}" == "--real" ]]; then
  shift
  exec "$app" "$@"
fi

tryout=$PWD/build/tryout
scripts/tryout-settings.sh "$tryout"

link=$tryout/sim-tty
source scripts/start-test-instrument.sh
start_test_instrument "$sim" "$link"

VELMORA_EXTRA_SERIAL_PORTS=$link VELMORA_CONFIG_DIR=$tryout/config XDG_STATE_HOME=$tryout/state "$app" "$@"
