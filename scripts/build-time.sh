#!/usr/bin/env bash
# Cold build and test time on two cores: clones the repository fresh (a commit of your choice,
# HEAD by default), configures it as scripts/test.sh does, builds it with ccache off pinned to
# cores 0 and 1 at -j2, runs every test at -j2, and prints the times, the compiler CPU time and the
# ten slowest compile steps and tests. Not run by CI.
# Usage: build-time.sh [COMMIT] [WORK_FOLDER]   (BUILD_TIME_CORES=2,3 pins other cores)
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)
src=$(git -C "$scripts/.." rev-parse --show-toplevel)
rev=$(git -C "$src" rev-parse "${1:-HEAD}")
work=${2:-$(mktemp -d /tmp/santral-build-time.XXXXXX)}
cores=${BUILD_TIME_CORES:-0,1}
jobs=2

export CCACHE_DISABLE=1
pin() { taskset -c "$cores" "$@"; }
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", b - a }'; }

mkdir -p "$work"
clone="$work/santral"
rm -rf "$clone"
git clone -q --no-checkout "$src" "$clone"
git -C "$clone" checkout -q "$rev"
cd "$clone"
echo "commit $rev in $clone"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"

# The configure line of scripts/test.sh, whatever this commit's is.
configure_args=$(sed -n 's/^\[ -f build\/build.ninja \] || cmake //p' scripts/test.sh | head -n 1)
[ -n "$configure_args" ] || configure_args="-S . -B build -G Ninja"
t0=$(now)
# shellcheck disable=SC2086
eval pin cmake $configure_args >"$work/configure.log"
t1=$(now)
/usr/bin/time -f "%e %U %S %M" -o "$work/build.cpu" taskset -c "$cores" cmake --build build -j "$jobs" >"$work/build.log" 2>&1 || {
    tail -n 40 "$work/build.log" >&2
    exit 1
}
t2=$(now)
echo "load after the build: $(cut -d' ' -f1-3 /proc/loadavg)"

# The tests' files and the cluster where scripts/test.sh puts them; the server on the measured
# cores too.
. "$scripts/test-folders.sh"
trap 'bash "$clone/scripts/pg-cluster.sh" stop "$cluster" >/dev/null 2>&1 || true; rm -rf "$test_tmp"' EXIT
eval "$(pin bash scripts/pg-cluster.sh start "$cluster")"
t3=$(now)
test_rc=0
/usr/bin/time -f "%e %U %S" -o "$work/test.cpu" taskset -c "$cores" env TMPDIR="$test_tmp" \
    ctest --test-dir build -j "$jobs" --output-on-failure --no-tests=error >"$work/test.log" 2>&1 ||
    test_rc=$?
t4=$(now)
echo "load after the tests: $(cut -d' ' -f1-3 /proc/loadavg)"

# time puts "Command exited with non-zero status N" before its figures when a test failed.
read -r build_wall build_user build_sys build_rss < <(tail -n 1 "$work/build.cpu")
read -r test_wall test_user test_sys < <(tail -n 1 "$work/test.cpu")
cpu() { awk -v u="$1" -v s="$2" 'BEGIN { printf "%.0f", u + s }'; }
# One line per output in the log: a step is one command hash.
steps=$(awk -F'\t' 'NR > 1 && !seen[$5]++' build/.ninja_log | wc -l)
echo
echo "configure:        $(elapsed "$t0" "$t1") s"
echo "build:            $(elapsed "$t1" "$t2") s wall, $(cpu "$build_user" "$build_sys") s CPU (user $build_user + sys $build_sys), $steps steps, largest process $((build_rss / 1024)) MB"
echo "tests:            $(elapsed "$t3" "$t4") s wall, $(cpu "$test_user" "$test_sys") s CPU ($(grep -E 'tests passed|tests failed' "$work/test.log" | tail -n 1))"
echo "build plus tests: $(elapsed "$t1" "$t4") s wall (configure included: $(elapsed "$t0" "$t4") s)"
echo
echo "slowest compile steps (s, wall on the loaded cores):"
# sed, not head: head leaves before the end, and pipefail then ends the script with SIGPIPE.
awk -F'\t' 'NR > 1 && !seen[$5]++ { printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' build/.ninja_log | sort -rn | sed -n 1,10p
echo
echo "slowest tests (s):"
# A line is "name runs cost"; a parameterised test's name holds spaces.
sed '/^---/q' build/Testing/Temporary/CTestCostData.txt | grep -v '^---' |
    awk '{ printf "%8.1f  %s\n", $NF, $1 }' | sort -rn | sed -n 1,10p
[ "$test_rc" -eq 0 ] || { echo "some tests failed: $work/test.log" >&2; exit "$test_rc"; }
