#!/usr/bin/env bash
# Installs what is missing, builds, starts a private PostgreSQL for the run, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-rooms.sh
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build

cluster=$(mktemp -d /tmp/santral-pg.XXXXXX)
trap 'bash scripts/pg-cluster.sh stop "$cluster"' EXIT
if env_lines=$(bash scripts/pg-cluster.sh start "$cluster"); then
    eval "$env_lines"
elif [ "${CI:-}" = "true" ]; then
    echo "PostgreSQL could not be started" >&2
    exit 1
else
    echo "PostgreSQL could not be started: its tests are skipped" >&2
fi

jobs=$(nproc)
ctest --test-dir build -j "$jobs" --output-on-failure --no-tests=error
