#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/ (see fuzz/support/fuzz_support.h).
#   scripts/fuzz.sh [target|all] [seconds per target]      (default: all, 60)
# KORVO_FUZZ_PARALLEL=N runs N targets at once (default 1); KORVO_FUZZ_JOBS=N gives each
# target N worker processes (default 1).
# Builds the "fuzz" preset (clang, address and undefined-behaviour sanitizers) first.
# Each target starts from its seeds and regression inputs and grows its own corpus in
# build/fuzz/corpus/<target>/; inputs that crash, hang or run out of memory go to
# build/fuzz/crashes/<target>/ and the run goes on. Every run's log is kept in
# build/fuzz/logs/<target>.log; the line printed per target gives the last figures.
# A crash input worth keeping goes to fuzz/regressions/<target>/ once it is mended;
# CTest then replays it in every build.
set -euo pipefail
cd "$(dirname "$0")/.."
which="${1:-all}"
seconds="${2:-60}"
parallel="${KORVO_FUZZ_PARALLEL:-1}"

scripts/install-deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${KORVO_BUILD_JOBS:-8}"

build=build/fuzz
mapfile -t all_targets < <(find "$build/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x -printf '%f\n' | sed 's/^fuzz_//' | sort)
if [ "$which" = "all" ]; then
  targets=("${all_targets[@]}")
else
  targets=("$which")
fi
for t in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$t" ] || { echo "fuzz: no target $t (have: ${all_targets[*]})" >&2; exit 1; }
done

run_target() {
  local t="$1" seconds="$2" build=build/fuzz symbolizer="$KORVO_FUZZ_SYMBOLIZER"
  local exe="$build/fuzz/fuzz_$t"
  local corpus="$build/corpus/$t" seeds="$build/seeds/$t" crashes="$build/crashes/$t" log="$build/logs/$t.log"
  mkdir -p "$corpus" "$crashes" "$build/logs"
  rm -rf "$seeds"
  KORVO_FUZZ_WRITE_SEEDS="$seeds" "$exe" >/dev/null 2>&1 || mkdir -p "$seeds"
  local dirs=("$corpus" "$seeds")
  [ -d "fuzz/regressions/$t" ] && dirs+=("fuzz/regressions/$t")
  ASAN_SYMBOLIZER_PATH="$symbolizer" \
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}" \
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -fork="${KORVO_FUZZ_JOBS:-1}" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$crashes/" "${dirs[@]}" >"$log" 2>&1 || true
  local last found
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  found=$(find "$crashes" -type f | wc -l)
  echo "fuzz: $t ${seconds}s: ${last:-no figures (see $log)}; crash inputs kept: $found"
}
# The symbolizer matching the fuzz preset's clang (llvm-19 installs it as llvm-symbolizer-19,
# with the unsuffixed name only under /usr/lib/llvm-19/bin).
KORVO_FUZZ_SYMBOLIZER="${ASAN_SYMBOLIZER_PATH:-}"
for candidate in llvm-symbolizer-19 /usr/lib/llvm-19/bin/llvm-symbolizer llvm-symbolizer; do
  [ -n "$KORVO_FUZZ_SYMBOLIZER" ] && break
  KORVO_FUZZ_SYMBOLIZER="$(command -v "$candidate" || true)"
done
[ -n "$KORVO_FUZZ_SYMBOLIZER" ] || echo "fuzz: no llvm-symbolizer found; stacks in the logs stay bare addresses" >&2
export KORVO_FUZZ_SYMBOLIZER
export -f run_target

printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_target "$1" "$2"' _ {} "$seconds"
