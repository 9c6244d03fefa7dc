#!/usr/bin/env bash
# Builds the "coverage" preset (gcc --coverage, in build/coverage), runs every test there and
# prints line and branch coverage per top-level folder of the tree, so a folder whose tests
# leave lines or branches unvisited shows before it ships. Slow (an unoptimised build of the
# whole tree and the full suite); not part of CI's run.
#   scripts/coverage.sh [ctest arguments...]     (e.g. -R framework to run only some tests)
# The per-file figures stay in build/coverage/coverage.json for a closer look.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build/coverage

cmake --preset coverage >/dev/null
cmake --build --preset coverage -j "${KORVO_BUILD_JOBS:-$(nproc)}"
# Counters from an earlier run would add to this one's.
find "$build" -name '*.gcda' -delete
ctest --preset coverage "$@" || echo "coverage: some tests failed; the figures cover the run as it went" >&2

# Tests, benchmarks and fuzz targets are what measures, not what is measured.
gcovr --root . --object-directory "$build" \
  --exclude 'build/' --exclude 'tests/' --exclude 'bench/' --exclude 'fuzz/' \
  --exclude-unreachable-branches --exclude-throw-branches \
  --gcov-ignore-parse-errors -j "$(nproc)" \
  --json-summary "$build/coverage.json" >/dev/null

python3 - "$build/coverage.json" <<'PY'
import collections, json, sys
files = json.load(open(sys.argv[1]))["files"]
sums = collections.defaultdict(lambda: [0, 0, 0, 0])
for f in files:
    folder = f["filename"].split("/", 1)[0] if "/" in f["filename"] else "."
    s = sums[folder]
    s[0] += f["line_covered"]; s[1] += f["line_total"]
    s[2] += f["branch_covered"]; s[3] += f["branch_total"]
def pct(covered, total):
    return f"{100.0 * covered / total:6.1f}%" if total else "     -"
print(f"{'folder':<14}{'lines':>18}{'':>8}{'branches':>18}")
total = [0, 0, 0, 0]
for folder in sorted(sums):
    s = sums[folder]
    total = [a + b for a, b in zip(total, s)]
    print(f"{folder:<14}{s[0]:>8}/{s[1]:<8}{pct(s[0], s[1])}  {s[2]:>8}/{s[3]:<8}{pct(s[2], s[3])}")
print(f"{'all':<14}{total[0]:>8}/{total[1]:<8}{pct(total[0], total[1])}  {total[2]:>8}/{total[3]:<8}{pct(total[2], total[3])}")
PY
