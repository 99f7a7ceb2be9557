#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config ccache mold
  libgtest-dev libgmock-dev libbenchmark-dev
  libmbedtls-dev
  libicu-dev
  libabsl-dev
  libglib2.0-dev
  liblua5.4-dev lua5.4 luajit
  libsigc++-3.0-dev
  libtbb-dev
  libpolyclipping-dev
  libglm-dev
  libeigen3-dev
  libbullet-dev
  libqhull-dev
  libssl-dev
  libpcg-cpp-dev
  libboost-graph-dev
  libboost-dev
  libmuparser-dev
  nlohmann-json3-dev rapidjson-dev
  zlib1g-dev libzstd-dev libbrotli-dev libminizip-dev
  zstd gzip zip unzip python3 python3-dev
  libxml2-dev libmsgpack-cxx-dev gettext
  libpng-dev python3-pil
  libsdl2-dev
  libvips-dev
  libcairo2-dev
  libsamplerate0-dev libsoxr-dev
  sox libsox-dev libfftw3-dev
  iso-codes unicode-cldr-core locales
  libfontconfig-dev fonts-dejavu-core ca-certificates
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
