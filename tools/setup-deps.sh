#!/bin/sh
# Installs the Debian packages that building and testing need, when any is
# missing. As root it installs them itself; otherwise it prints the exact
# command to run and stops.
#
#   sh tools/setup-deps.sh run    what the run folder needs (make run)
#   sh tools/setup-deps.sh web    that and the browser build's compiler (make web)
#   sh tools/setup-deps.sh test   all that and what the tests and benchmarks need
#                                 (make test, the default)
set -e

# Building the programs, their glyphs, their fonts and the terminal's pictures.
RUN_PACKAGES="cmake make g++ pkg-config libpng-dev zlib1g-dev libsdl2-dev unifont console-data hershey-fonts-data libchafa-dev"
# The browser build (its compiler runs on Node.js, which it brings).
WEB_PACKAGES="emscripten"
# The tests, the sanitizer and fuzzing builds, and the benchmarks (XTest:
# the window tests type keys into the real program as a keyboard does;
# dbus-launch: they see that the window starts no session bus that would
# outlive the course; the browser build's tests run in chromium).
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev libmuparser-dev libncurses-dev tmux clang libclang-rt-14-dev xvfb xterm libsixel-dev libxtst6 dbus-x11 chromium"

case "${1:-test}" in
  run) PACKAGES="$RUN_PACKAGES" ;;
  web) PACKAGES="$RUN_PACKAGES $WEB_PACKAGES" ;;
  test) PACKAGES="$RUN_PACKAGES $WEB_PACKAGES $TEST_PACKAGES" ;;
  *)
    echo "usage: sh tools/setup-deps.sh [run|web|test]" >&2
    exit 2
    ;;
esac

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
