#!/usr/bin/env bash
# Sets up what the project needs: Debian packages (apt-get, with sudo when not
# root), then a CMake configure and build. Quiet when there is nothing to do.
#   tools/setup.sh [--tests] [BUILD_DIR [CMAKE_ARGS...]]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

want_tests=0
if [[ "${1:-}" == "--tests" ]]; then want_tests=1; shift; fi
build="${1:-$top/build}"
shift || true

packages=(cmake g++ pkg-config libsdl2-dev libpng-dev zlib1g-dev libgif-dev
          libgtest-dev libgmock-dev console-setup-linux hershey-fonts-data ccache
          libsndfile1-dev libsamplerate0-dev espeak-ng libespeak-ng-dev libebur128-dev
          libcairo2-dev fonts-dejavu-core libsdl2-ttf-dev libx11-dev libasound2-dev
          nlohmann-json3-dev libboost-dev dpkg-dev libssl-dev libqrencode-dev libqpdf-dev
          libmosquitto-dev)
# The web pages are built with node and npm: Debian's, unless the machine has its own.
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
test_packages=(libbenchmark-dev xvfb xdotool x11-apps x11-utils openbox libwps-tools clang libclang-rt-14-dev
               cups-daemon cups-client poppler-utils printer-driver-cups-pdf chromium
               lintian desktop-file-utils appstream man-db
               xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
               zbar-tools qpdf
               mosquitto mosquitto-clients openssl rabbitmq-server)
((want_tests)) && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "tahlos: installing ${missing[*]}" >&2
  sudo=()
  [[ "$(id -u)" == 0 ]] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  if ! "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2; then
    "${sudo[@]}" apt-get update -qq >&2
    "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2
  fi
fi

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >&2
fi
