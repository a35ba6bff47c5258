#!/bin/bash
# Builds the formula fuzz target with clang, libFuzzer and the address and
# undefined-behaviour sanitizers, and runs it for a bounded time over the
# seeds beside this script. A crash, a sanitizer report, a broken check or an
# input slower than 10 seconds ends it with a non-zero exit code; the input
# that did it is left in the build folder.
#
# Usage: run_fuzz.sh [seconds]     (default 60; FUZZ_BUILD sets the build folder)
set -euo pipefail
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVATRO_SANITIZE=ON -DKELVATRO_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target formula_fuzz >/dev/null

# New inputs found go to a scratch corpus; the seeds are only read.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$build/fuzz-artifacts"
"$build/formula_fuzz/formula_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=64 -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" \
  "$corpus" "$here/seeds"
