#!/usr/bin/env bash
# Installs the built program into a temporary prefix as scripts/install.sh does, checks what lands where
# the desktop looks for it, asks where the installed program's Help looks for its page, starts the
# installed program offscreen, and uninstalls it again.
#   InstallTest.sh SOURCE-DIR BUILD-DIR HELP-PAGE-PROBE
set -euo pipefail
source_dir=$1
build_dir=$2
probe=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix with space"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The install of scripts/install.sh, as a user may also run it. Into a prefix the desktop does not search,
# it tells nothing on its error output: no note of the tools it runs.
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>"$work/install.err" ||
  { cat "$work/install.log" "$work/install.err" >&2; fail "the install failed"; }
[[ ! -s "$work/install.err" ]] || fail "the install told: $(cat "$work/install.err")"

for file in bin/velmora bin/velmora-sim lib/velmora/velmora lib/velmora/velmora-sim \
            lib/velmora/helpdocs/Default_CSH.htm share/applications/velmora.desktop \
            share/mime/packages/velmora.xml share/icons/hicolor/scalable/apps/velmora.svg; do
  [[ -e "$prefix/$file" ]] || fail "$file was not installed"
done
[[ -x "$prefix/bin/velmora" && -x "$prefix/bin/velmora-sim" ]] || fail "the programs are not executable"

entry="$prefix/share/applications/velmora.desktop"
grep -qxF "Exec=\"$prefix/bin/velmora\" %f" "$entry" || fail "Exec of the desktop entry: $(grep '^Exec=' "$entry")"
grep -qx 'MimeType=application/x-velmora-log;' "$entry" || fail "MimeType of the desktop entry"
grep -q 'glob pattern="\*.vml"' "$prefix/share/mime/packages/velmora.xml" || fail "the .vml type"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the desktop entry does not validate"
fi

# Help opens the page it finds beside the running program, reached through the link in bin: the probe,
# put there as the program is, names it.
cp "$probe" "$prefix/lib/velmora/velmora-help-probe"
ln -s ../lib/velmora/velmora-help-probe "$prefix/bin/velmora-help-probe"
page=$(ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$prefix/bin/velmora-help-probe") || fail "the probe failed"
rm -f "$prefix/bin/velmora-help-probe" "$prefix/lib/velmora/velmora-help-probe"
[[ "$page" == "$prefix"/* && -f "$page" ]] || fail "Help opens $page, which is not an installed file"
grep -q '<title>Velmora Help</title>' "$page" || fail "Help opens $page, which is not the guide"

# The installed program starts (offscreen, on settings of its own) and is still running after a while.
mkdir -p "$work/home" "$work/config" "$work/state" "$work/runtime"
chmod 700 "$work/runtime"
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/home/data" \
  XDG_RUNTIME_DIR="$work/runtime" VELMORA_CONFIG_DIR="$work/config/Tarnix" QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$prefix/bin/velmora" >"$work/program.log" 2>&1 &
pid=$!
for _ in $(seq 1 30); do
  kill -0 "$pid" 2>/dev/null || { cat "$work/program.log" >&2; fail "the installed program ended at start"; }
  sleep 0.1
done
kill "$pid"
wait "$pid" 2>/dev/null || true

# A second install over the first, beside a damaged type of another program: the MIME tool's error on it
# still shows. The uninstall removes the two installs.
printf '<mime-info' >"$prefix/share/mime/packages/damaged.xml"
cmake --install "$build_dir" --prefix "$prefix" >"$work/install2.log" 2>"$work/install2.err" ||
  { cat "$work/install2.log" "$work/install2.err" >&2; fail "the second install failed"; }
if command -v update-mime-database >/dev/null; then
  grep -q "damaged.xml" "$work/install2.err" || fail "the MIME tool's error did not show: $(cat "$work/install2.err")"
fi
rm -f "$prefix/share/mime/packages/damaged.xml"

"$source_dir/scripts/uninstall.sh" "$prefix" >"$work/uninstall.log" 2>"$work/uninstall.err" ||
  { cat "$work/uninstall.log" "$work/uninstall.err" >&2; fail "the uninstall failed"; }
[[ ! -s "$work/uninstall.err" ]] || fail "the uninstall told: $(cat "$work/uninstall.err")"
[[ ! -e "$prefix" ]] || fail "the uninstall left: $(cd "$prefix" && find .)"
echo "installed, started and uninstalled"
