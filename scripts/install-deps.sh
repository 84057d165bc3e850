#!/bin/sh
# Installs the Debian packages the build needs. Runs apt only when something is missing, so repeated
# runs (and CI on a machine that already has them) cost nothing.
set -eu
PACKAGES="build-essential cmake pkg-config libgtest-dev zlib1g-dev libpng-dev libmad0-dev libsdl2-dev clang libclang-rt-dev clang-format"
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  SUDO=""
  if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  # shellcheck disable=SC2086
  $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
