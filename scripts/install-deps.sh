#!/usr/bin/env bash
# Installs what building and testing Tarnwick needs on Debian 12.
set -euo pipefail
packages=(build-essential cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev
          clang libclang-rt-dev tshark iproute2 util-linux
          qt6-base-dev xvfb xauth fonts-dejavu-core
          dpkg-dev lintian bash-completion)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  # tshark asks a debconf question unless the frontend is non-interactive.
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
