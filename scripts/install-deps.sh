#!/usr/bin/env bash
# Installs what building and testing Tarnwick needs on Debian 12.
set -euo pipefail

# install [APT-OPTION...] -- PACKAGE...: installs the packages not yet there.
install() {
  local options=()
  while [ "$1" != "--" ]; do options+=("$1"); shift; done
  shift
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  # tshark asks a debconf question unless the frontend is non-interactive.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${options[@]}" "${missing[@]}"
}

install -- build-essential cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev \
  clang libclang-rt-dev tshark iproute2 util-linux \
  qt6-base-dev xvfb xauth fonts-dejavu-core \
  dpkg-dev lintian bash-completion

# The Windows cross-build (mingw-w64 with posix threads, GoogleTest's sources)
# and Wine to run its tests; their recommendations (fonts, 32-bit Wine,
# desktop integration) are not needed.
install --no-install-recommends -- g++-mingw-w64-x86-64-posix googletest wine64
