#!/usr/bin/env bash
# Installs the Debian packages that are missing, and nothing else.
#   scripts/deps.sh          what building and running the timer needs
#   scripts/deps.sh --test   that, plus what the test suite needs
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-tools-dev qt6-l10n-tools libqt6multimedia6 qt6-qpa-plugins libpulse-dev
    qt6-httpserver-dev qt6-websockets-dev libqrencode-dev
    fonts-ipafont-gothic fonts-liberation qt6-translations-l10n
    libmosquitto-dev
)
if [[ "${1:-}" == "--test" ]]; then
    packages+=(
        pulseaudio pulseaudio-utils sox
        xvfb xauth openbox xdotool x11-utils imagemagick
        xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
        clang libclang-rt-14-dev
        dbus at-spi2-core python3-dbus python3-gi desktop-file-utils appstream
        dpkg-dev file lintian
        strace util-linux curl man-db python3
        fonts-urw-base35
        chromium zbar-tools
        mosquitto mosquitto-clients openssl
    )
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
