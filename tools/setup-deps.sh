#!/bin/sh
# Installs the Debian packages that building and testing need, when any is
# missing. As root it installs them itself; otherwise it prints the exact
# command to run and stops.
set -e

PACKAGES="cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev unifont tmux libncurses-dev libmuparser-dev clang libclang-rt-14-dev console-data hershey-fonts-data libsdl2-dev xvfb libchafa-dev xterm libsixel-dev"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing
else
  echo "These Debian packages are missing. Install them with:"
  echo "  sudo apt-get install$missing"
  exit 1
fi
