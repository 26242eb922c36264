#!/usr/bin/env bash
# Installs what is missing, builds, starts a private PostgreSQL for the run, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-rooms.sh

# The cores this process may use (its CPU set and a cgroup's quota), and no more compiler jobs
# than memory holds: a compiler process takes up to about 1.5 GB.
cores=$(nproc)
if [ -r /sys/fs/cgroup/cpu.max ]; then
    read -r quota period </sys/fs/cgroup/cpu.max || true
    if [ "${quota:-max}" != max ] && [ "${period:-0}" -gt 0 ]; then
        cores=$(( (quota + period - 1) / period < cores ? (quota + period - 1) / period : cores ))
    fi
fi
mem_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
if [ -r /sys/fs/cgroup/memory.max ] && [ "$(cat /sys/fs/cgroup/memory.max)" != max ]; then
    cg_kb=$(( $(cat /sys/fs/cgroup/memory.max) / 1024 ))
    [ "$cg_kb" -lt "$mem_kb" ] && mem_kb=$cg_kb
fi
build_jobs=$(( mem_kb / (1536 * 1024) ))
[ "$build_jobs" -gt "$cores" ] && build_jobs=$cores
[ "$build_jobs" -lt 1 ] && build_jobs=1

[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build -j "$build_jobs"

. scripts/test-folders.sh
trap 'bash scripts/pg-cluster.sh stop "$cluster"; rm -rf "$test_tmp"' EXIT
if env_lines=$(bash scripts/pg-cluster.sh start "$cluster"); then
    eval "$env_lines"
elif [ "${CI:-}" = "true" ]; then
    echo "PostgreSQL could not be started" >&2
    exit 1
else
    echo "PostgreSQL could not be started: its tests are skipped" >&2
fi

TMPDIR="$test_tmp" ctest --test-dir build -j "$cores" --output-on-failure --no-tests=error
