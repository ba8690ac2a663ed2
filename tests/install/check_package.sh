#!/usr/bin/env bash
# Builds the Debian package of a build with CPack and checks its control fields and its contents.
# Usage: check_package.sh <build dir>
set -euo pipefail
build=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || fail "cpack: $(cat "$work/cpack.log")"
shopt -s nullglob
debs=("$work"/orvane_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one orvane_*.deb, found: $(ls "$work")"
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = orvane ] || fail "Package is '$(field Package)'"
[ -n "$(field Version)" ] || fail "no Version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
field Maintainer | grep -q '<.*@.*>' || fail "Maintainer '$(field Maintainer)' has no address"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for path in ./usr/bin/orvane ./usr/bin/orvane-cli ./usr/share/man/man1/orvane-cli.1.gz ./usr/share/applications/orvane.desktop ./usr/share/icons/hicolor/scalable/apps/orvane.svg \
    ./usr/share/icons/hicolor/16x16/apps/orvane.png ./usr/share/icons/hicolor/256x256/apps/orvane.png; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
# The licence, where Debian keeps it.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/orvane/copyright | grep -qx 'License: GPL-3+' ||
    fail "the package's copyright file does not state GPL-3+"
# Only what the program needs: no static libraries, headers or build files.
grep -Eq '\.(a|h|cmake)$' <<<"$contents" && fail "the package carries build files: $(grep -E '\.(a|h|cmake)$' <<<"$contents")"
echo "package: passed ($(basename "$deb"), $(du -k "$deb" | cut -f1) KiB)"
