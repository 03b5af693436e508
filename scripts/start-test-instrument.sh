# Sourced by the scripts that run the program beside the test instrument.
# start_test_instrument <simulator> <link>: starts it on a pseudo-terminal reachable at <link>, waits
# until it is ready and stops it when the calling script ends.
start_test_instrument() {
  local sim=$1 link=$2 line
  coproc SIM { exec "$sim" --serial --link "$link"; }
  sim_pid=$SIM_PID
  trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
  while read -r line <&"${SIM[0]}"; do
    [[ "$line" == READY* ]] && break
  done
  # Keep reading what it prints, so it never blocks on a full pipe (a subshell cannot use coproc fds).
  exec {sim_out}<&"${SIM[0]}"
  cat <&"$sim_out" >/dev/null &
}
