#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks it as a desktop would find it:
#   - bin/orvane, the desktop entry share/applications/orvane.desktop (desktop-file-validate accepts it, it starts
#     the installed program and names the installed icon), the icon as SVG and as PNG of each size, each in the
#     hicolor theme where icon lookups go;
#   - the installed binary starts on a real X server (Xvfb with a window manager) with a private settings home,
#     shows its window "TEST", and ends when that window is closed.
# Usage: check_install.sh <build dir> (the script starts its own Xvfb through xvfb-run when DISPLAY is unset).
set -euo pipefail
build=$(readlink -f "$1")

source "$(dirname "$(readlink -f "$0")")/../support/xsession.sh"
xsession_start "$0" "$build"

work=$(mktemp -d)
cleanup_paths+=("$work")

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install: $(cat "$work/install.log")"

# The program.
[ -x "$prefix/bin/orvane" ] || fail "bin/orvane is missing or not executable"

# The command-line companion: installed beside it, runs without a display, has its manual page.
cli="$prefix/bin/orvane-cli"
[ -x "$cli" ] || fail "bin/orvane-cli is missing or not executable"
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$cli" --help | grep -q -- '--batch' || fail "orvane-cli --help does not describe --batch"
code='orv1.AgMAyAGHBAUAmgEDAAADAAADAAADAAADAAADAAAD0A8AAQAAHgICA1upAss'
env -u DISPLAY -u WAYLAND_DISPLAY "$cli" -c "$code" -p post | grep -q '^\[/table\]\[/more\]$' || fail "orvane-cli does not write the post"
set +e
"$cli" --no-such-option 2>/dev/null; status=$?
set -e
[ "$status" -eq 2 ] || fail "orvane-cli exits $status on a usage error, not 2"
man="$prefix/share/man/man1/orvane-cli.1.gz"
[ -f "$man" ] || fail "share/man/man1/orvane-cli.1.gz is missing"
gzip -dc "$man" | grep -q '^\.TH ORVANE-CLI 1' || fail "the manual page has no .TH ORVANE-CLI 1 header"

# The desktop entry.
entry="$prefix/share/applications/orvane.desktop"
[ -f "$entry" ] || fail "share/applications/orvane.desktop is missing"
desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Type)" = Application ] || fail "Type is not Application"
exec_cmd=$(key Exec)
[ -n "$exec_cmd" ] && [ -x "$prefix/bin/${exec_cmd%% *}" ] || fail "Exec=$exec_cmd does not name the installed program"
[ "$(key Icon)" = orvane ] || fail "Icon is '$(key Icon)', not orvane"
for k in 'Name' 'GenericName\[ru\]' 'Comment\[ru\]'; do
    [ -n "$(key "$k")" ] || fail "the entry has no $k"
done
# The Russian texts are in Cyrillic (UTF-8 lead bytes D0 and D1), not copies of the English ones.
printf '%s' "$(key 'GenericName\[ru\]')$(key 'Comment\[ru\]')" | LC_ALL=C grep -q $'[\xd0\xd1]' || fail "the Russian texts are not Russian"
categories=$(key Categories)
case ";$categories" in
    *";Game;"* | *";Office;"*) ;;
    *) fail "Categories=$categories has neither Game nor Office" ;;
esac

# The icon, in the hicolor theme: scalable SVG plus each PNG size at exactly that size.
icons="$prefix/share/icons/hicolor"
grep -q '<svg' "$icons/scalable/apps/orvane.svg" 2>/dev/null || fail "no SVG icon in hicolor/scalable/apps"
for size in 16 32 48 64 128 256; do
    png="$icons/${size}x${size}/apps/orvane.png"
    [ -f "$png" ] || fail "no icon $png"
    [ "$(od -An -tx1 -N8 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
    # IHDR holds width and height as 32-bit big-endian numbers at bytes 16 and 20.
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$w" -eq "$size" ] && [ "$h" -eq "$size" ] || fail "$png is ${w}x${h}, not ${size}x${size}"
done

# The installed program on a real X server.
mkdir "$work/home"
xsession_launch "$prefix/bin/orvane" "$work/home" "$work/run.log"
[ -d "$work/home/Orvane" ] || fail "the installed program did not use the private settings home"
xsession_close "$work/run.log"
echo "install: passed"
