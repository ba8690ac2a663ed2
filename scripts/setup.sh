#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Orvane need; does nothing when all are there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config clang-format git
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev libboost-dev
    xvfb xauth xdotool xclip x11-utils openbox imagemagick librsvg2-bin desktop-file-utils
    fonts-dejavu-core fonts-wine
    at-spi2-core dbus-daemon gir1.2-atspi-2.0 python3-gi
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
