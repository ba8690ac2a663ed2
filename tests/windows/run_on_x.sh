#!/usr/bin/env bash
# Runs a test program on a real X server with a window manager (Xvfb and openbox, xcb platform).
# Usage: run_on_x.sh <test program> [its arguments]
set -euo pipefail
program=$(readlink -f "$1")
shift
source "$(dirname "$(readlink -f "$0")")/../support/xsession.sh"
xsession_start "$0" "$program" "$@"
QT_QPA_PLATFORM=xcb "$program" "$@"
