#!/usr/bin/env bash
# Removes what scripts/install.sh or "cmake --install" put into PREFIX (default ~/.local), as the
# install listed it in PREFIX/share/velmora/install_manifest.txt, and the folders it made that are left
# empty, then brings the desktop and MIME databases up to date.
#   scripts/uninstall.sh [PREFIX]
set -euo pipefail
prefix=$(realpath -m "${1:-$HOME/.local}")
manifest=$prefix/share/velmora/install_manifest.txt
if [[ ! -f "$manifest" ]]; then
  echo "Velmora is not installed in $prefix (no $manifest)." >&2
  exit 1
fi
folders=()
while IFS= read -r file; do
  [[ -n "$file" ]] || continue
  # The install names the prefix as it was given, which may lead through a link.
  file=$(realpath -m -- "$(dirname -- "$file")")/$(basename -- "$file")
  [[ "$file" == "$prefix"/* ]] || continue
  rm -f -- "$file"
  folders+=("$(dirname "$file")")
done < "$manifest"
while IFS= read -r folder; do
  while [[ "$folder" != "$prefix" && -d "$folder" ]] && rmdir -- "$folder" 2>/dev/null; do
    folder=$(dirname "$folder")
  done
done < <(printf '%s\n' "${folders[@]}" | sort -ru)
# The MIME and desktop databases are made from the files beside them: brought up to date, or gone with
# the last of those files.
mime=$prefix/share/mime
if [[ -d "$mime/packages" ]]; then
  # Without its note that the folder is not searched by the desktop; its errors still show.
  command -v update-mime-database >/dev/null &&
    XDG_DATA_DIRS="$prefix/share:${XDG_DATA_DIRS:-}" update-mime-database "$mime"
elif [[ -d "$mime" ]]; then
  rm -rf -- "$mime"
fi
applications=$prefix/share/applications
if compgen -G "$applications/*.desktop" >/dev/null; then
  command -v update-desktop-database >/dev/null && update-desktop-database -q "$applications"
elif [[ -d "$applications" ]]; then
  rm -f -- "$applications/mimeinfo.cache"
  rmdir -- "$applications" 2>/dev/null || true
fi
rmdir -- "$prefix/share" 2>/dev/null || true
rmdir -- "$prefix" 2>/dev/null || true
echo "Removed Velmora from $prefix."
