#!/usr/bin/env bash
# Sets up, builds and runs every test. With KORVO_ASAN=1 (the default in CI) the
# suite runs a second time under the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
asan="${KORVO_ASAN:-${CI:+1}}"

scripts/build.sh default
# The suite includes one brief run of every benchmark (label bench_smoke): a benchmark
# that fails to reach what it times fails here; its times are not checked.
ctest --preset default

if [ "${asan:-0}" = "1" ]; then
  # A CI machine runs this once on a small disk: the optimised build has served its
  # tests, and its room goes to the sanitizer build, whose programs are the larger.
  if [ -n "${CI:-}" ]; then
    rm -rf build/default
  fi
  scripts/build.sh asan
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan
fi
