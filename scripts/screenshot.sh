#!/usr/bin/env bash
# Installs what is missing, builds everything and saves pictures of the program's windows into
# build/screenshots/ (the main window before and after connecting, the About box and the main dialogs),
# under a virtual X server, beside the test instrument on a pseudo-terminal (port 301 of the program, the
# default connection).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh default
out=$PWD/build/screenshots
mkdir -p -m 700 "$out/tryout/run"
scripts/tryout-settings.sh "$out/tryout"
sim=build/default/tools/simulator/velmora-sim
link=$out/tryout/sim-tty
source scripts/start-test-instrument.sh
start_test_instrument "$sim" "$link"

VELMORA_EXTRA_SERIAL_PORTS=$link VELMORA_CONFIG_DIR=$out/tryout/config XDG_STATE_HOME=$out/tryout/state XDG_RUNTIME_DIR=$out/tryout/run \
  xvfb-run -a -s "-screen 0 1280x800x24" build/default/tools/screenshots/velmora-screenshots "$out" \
  "$PWD/tests/data/logfile/reference.vml"
