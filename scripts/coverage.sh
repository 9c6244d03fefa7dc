#!/usr/bin/env bash
# Builds the "coverage" preset (gcc --coverage, in build/coverage), runs every test there and
# prints line and branch coverage per top-level folder of the tree, so a folder whose tests
# leave lines or branches unvisited shows before it ships. Slow (an unoptimised build of the
# whole tree and the full suite); not part of CI's run.
#   scripts/coverage.sh [ctest arguments...]     (e.g. -R framework to run only some tests)
# KORVO_COVERAGE_TARGETS="test_resources ..." builds only those targets (with -R to match)
# for a quicker look at one folder.
# The per-file figures stay in build/coverage/coverage.json for a closer look.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build/coverage

cmake --preset coverage >/dev/null
targets=()
for t in ${KORVO_COVERAGE_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build --preset coverage -j "${KORVO_BUILD_JOBS:-$(nproc)}" "${targets[@]}"
# Counters from an earlier run would add to this one's.
find "$build" -name '*.gcda' -delete
ctest --preset coverage "$@" || echo "coverage: some tests failed; the figures cover the run as it went" >&2

# CMake's compiler probes are built with the flags too but are no part of the tree.
find "$build/CMakeFiles" -name '*CompilerId*.gcno' -delete
# Tests, benchmarks and fuzz targets are what measures, not what is measured.
gcovr --root . --object-directory "$build" \
  --exclude 'tests/' --exclude 'bench/' --exclude 'fuzz/' \
  --exclude-unreachable-branches --exclude-throw-branches \
  --gcov-ignore-parse-errors -j "$(nproc)" \
  --json-summary "$build/coverage.json" >/dev/null

python3 - "$build/coverage.json" "$build" <<'PY'
import collections, json, os, sys
files = json.load(open(sys.argv[1]))["files"]
staged = sys.argv[2] + "/include/"
# Libraries expose copies of their headers in the build's include folder; a copy counts
# for the folder of the source it was copied from (found by its spelled path).
sources = collections.defaultdict(list)
for top, dirs, names in os.walk("."):
    dirs[:] = [d for d in dirs if not (top == "." and (d == "build" or d.startswith(".")))]
    for name in names:
        sources[name].append(os.path.relpath(os.path.join(top, name)))
def source_of(filename):
    if not filename.startswith(staged):
        return filename
    spelled = filename[len(staged):].split("/", 1)[-1]
    matches = [s for s in sources[os.path.basename(spelled)] if s == spelled or s.endswith("/" + spelled)]
    return matches[0] if matches else filename
sums = collections.defaultdict(lambda: [0, 0, 0, 0])
for f in files:
    name = source_of(f["filename"])
    folder = name.split("/", 1)[0] if "/" in name else "."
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
