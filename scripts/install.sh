#!/usr/bin/env bash
# Builds the program and installs it as a desktop program into PREFIX (default ~/.local): the program and
# the test instrument with links in PREFIX/bin, the desktop entry, the ".vml" type, the icon and the
# user's guide. The install lists what it put there in PREFIX/share/velmora/install_manifest.txt;
# scripts/uninstall.sh PREFIX removes it.
#   scripts/install.sh [PREFIX]
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath -m "${1:-$HOME/.local}")
scripts/install-deps.sh
[[ -x build/default/src/app/velmora ]] || echo "Building the program and the test instrument: the first build takes a few minutes."
scripts/build.sh --progress default velmora velmora-sim
build=build/default
cmake --install "$build" --prefix "$prefix" >/dev/null
echo "Installed into $prefix; start it with $prefix/bin/velmora or from the desktop's menu."
# The desktop finds the menu entry and the ".vml" type only in the folders it searches.
searched=":${XDG_DATA_HOME:-$HOME/.local/share}:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}:"
if [[ "$searched" != *":$prefix/share:"* && "$searched" != *":$prefix/share/:"* ]]; then
  echo "The desktop does not search $prefix/share: add it to XDG_DATA_DIRS for the menu entry and the .vml type."
fi
