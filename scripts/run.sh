#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the program beside the test instrument on a
# pseudo-terminal (port 301 of the program, the default connection). With --real the program starts
# alone, on the user's own settings, with an optional ".vml" file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
app=build/default/src/app/velmora
sim=build/default/tools/simulator/velmora-sim

if [[ "${1:-}" == "--real" ]]; then
  shift
  exec "$app" "$@"
fi

tryout=$PWD/build/tryout
scripts/tryout-settings.sh "$tryout"

link=$tryout/sim-tty
coproc SIM { exec "$sim" --serial --link "$link"; }
sim_pid=$SIM_PID
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
while read -r line <&"${SIM[0]}"; do
  [[ "$line" == READY* ]] && break
done
# Keep reading what it prints, so it never blocks on a full pipe (a subshell cannot use coproc fds).
exec {sim_out}<&"${SIM[0]}"
cat <&"$sim_out" >/dev/null &

VELMORA_EXTRA_SERIAL_PORTS=$link VELMORA_CONFIG_DIR=$tryout/config XDG_STATE_HOME=$tryout/state "$app" "$@"
