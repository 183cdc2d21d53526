#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and is
# not installed yet. Safe to run again; does nothing when all is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  libboost-dev libboost-thread-dev libboost-chrono-dev libboost-locale-dev
  libboost-system-dev libboost-filesystem-dev
  libjsoncpp-dev libleveldb-dev libsnappy-dev libmpg123-dev libcurl4-openssl-dev libicu-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev libssl-dev zlib1g-dev libbrotli-dev openssl
  lame sox libsox-fmt-mp3
  dbus dbus-bin gnome-keyring libsecret-1-dev libsecret-tools
  pulseaudio pulseaudio-utils libpulse-dev
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-webengine-dev qt6-webchannel-dev
  libxcb1-dev libxcb-keysyms1-dev libx11-dev
  xvfb xauth xdotool x11-utils openbox playerctl trayer desktop-file-utils
  fonts-liberation2 fonts-dejavu-core stress-ng
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
