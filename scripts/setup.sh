#!/usr/bin/env bash
# Installs the Debian packages the project needs (when any is missing). Run as root.
set -euo pipefail
PACKAGES=(
  build-essential cmake pkg-config
  libgtest-dev libbenchmark-dev
  librecast-dev nlohmann-json3-dev libcli11-dev libpng-dev
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core xvfb
  clang libclang-rt-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages and not root; run as root or install: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
