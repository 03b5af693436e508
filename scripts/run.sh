#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
app=build/default/src/app/velmora
if [[ -x "$app" ]]; then
  exec "$app" "$@"
fi
echo "Built the libraries and tests; the application itself is not part of the build yet."
