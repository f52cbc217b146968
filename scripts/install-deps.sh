#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need; only what is missing.
set -euo pipefail
PACKAGES=(
  build-essential clang-14 clang clang-format libclang-rt-14-dev lld cmake ninja-build ccache pkg-config
  nlohmann-json3-dev libpng-dev libdeflate-dev zlib1g-dev libcurl4-openssl-dev libcpp-httplib-dev
  libsdl2-dev libglm-dev libbox2d-dev libbullet-dev libtinygltf-dev
  libegl-dev libgles-dev libegl1-mesa-dev libgles2-mesa-dev libgl1-mesa-dri
  librsvg2-dev libcairo2-dev libfreetype-dev libharfbuzz-dev libfribidi-dev
  fonts-dejavu-core fonts-noto-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb strace
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libjpeg62-turbo-dev libssl-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
