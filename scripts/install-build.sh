#!/usr/bin/env bash
# Installs a built tree into a prefix and keeps the list of what it put there, for scripts/uninstall.sh.
#   scripts/install-build.sh BUILD-DIR PREFIX
set -euo pipefail
build=$1
prefix=$2
cmake --install "$build" --prefix "$prefix" >/dev/null
manifest=$prefix/share/velmora/install_manifest.txt
mkdir -p "$(dirname "$manifest")"
{ cat "$build/install_manifest.txt"; echo; echo "$manifest"; } | sed '/^$/d' > "$manifest"
