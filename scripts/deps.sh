#!/usr/bin/env bash
# Installs the Debian 12 packages Glykodo needs to build, run and test, when they are missing.
set -euo pipefail
# Real package names only: dpkg-query never reports a virtual package as installed.
pkgs=(build-essential cmake ninja-build pkg-config
      qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
      libicu-dev libgtest-dev libgmock-dev libbenchmark-dev
      clang-format qt6-svg-dev mdbtools-dev
      xvfb xauth fonts-dejavu-core fonts-liberation2 poppler-utils
      libreoffice-calc-nogui python3-uno)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
