#!/usr/bin/env bash
# The demo: builds the program, makes a demo program folder with a small hotel on SQLite,
# starts the exchange simulator on loopback and runs the link against it.
#
# With a display the link's window opens; close it to end the demo. Without one the program
# runs offscreen and this terminal follows the link's day file; it ends after DEMO_SECONDS
# (90 by default) or on Ctrl+C.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
DEMO="$BUILD/demo"
cd "$ROOT"

echo "== installing what the build needs"
"$ROOT/scripts/install-deps.sh"

echo "== building"
cmake -S . -B "$BUILD" -G Ninja >/dev/null
# Only what the demo runs; the tests are built by scripts/test.sh.
cmake --build "$BUILD" --target santral santral-pbx-sim santral-demo-data

DEMO_DATA="$BUILD/bin/santral-demo-data"
if [ ! -x "$DEMO_DATA" ]; then
    # The tool is not part of this build tree yet: build it alone against the built libraries.
    SCRATCH="$BUILD/demo-data-tool"
    mkdir -p "$SCRATCH/src"
    cat >"$SCRATCH/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(santral_demo_data LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_AUTOMOC ON)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Sql Network)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
add_executable(santral-demo-data "$ROOT/tools/demo_data/main.cpp")
target_include_directories(santral-demo-data PRIVATE "$ROOT/src")
target_link_libraries(santral-demo-data PRIVATE
    "$BUILD/lib/libnv_pbx.a" "$BUILD/lib/libnv_core.a" "$BUILD/lib/libnv_platform.a"
    Qt6::Widgets Qt6::Sql Qt6::Network PkgConfig::SQLITE3 PkgConfig::LIBPQ)
CMAKE
    cmake -S "$SCRATCH/src" -B "$SCRATCH" -G Ninja >/dev/null
    cmake --build "$SCRATCH" >/dev/null
    DEMO_DATA="$SCRATCH/santral-demo-data"
fi

echo "== demo program folder: $DEMO"
rm -rf "$DEMO"
mkdir -p "$DEMO/DB"
cat >"$DEMO/Database.ini" <<'INI'
[Database]
SQL Server 2000=0

[Hotel]
Veri Tabanı Dosyası=DB\HOTEL.DB
INI
chmod 600 "$DEMO/Database.ini"
export SANTRAL_HOME="$DEMO"

SIM_PID=""
APP_PID=""
TAIL_PID=""
cleanup() {
    for pid in "$TAIL_PID" "$APP_PID" "$SIM_PID"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "== starting the exchange simulator"
SIM_LOG="$DEMO/pbx-sim.log"
"$BUILD/bin/santral-pbx-sim" --port 0 >"$SIM_LOG" 2>&1 &
SIM_PID=$!
PORT=""
for _ in $(seq 1 100); do
    PORT="$(head -n 1 "$SIM_LOG" 2>/dev/null \
        | sed -n 's/^listening on [^:]*:\([0-9][0-9]*\).*/\1/p')"
    [ -n "$PORT" ] && break
    kill -0 "$SIM_PID" 2>/dev/null || { cat "$SIM_LOG" >&2; exit 1; }
    sleep 0.1
done
[ -n "$PORT" ] || { echo "the simulator did not start" >&2; exit 1; }
echo "   listening on 127.0.0.1:$PORT (what it receives: $SIM_LOG)"

echo "== demo hotel"
QT_QPA_PLATFORM=offscreen "$DEMO_DATA" --exchange 127.0.0.1 --port "$PORT"

DAY_FILE="$DEMO/Actions/$(date +%d.%m.%Y).cincout"
if [ -n "${QT_QPA_PLATFORM:-}" ]; then
    HEADLESS=$([ "$QT_QPA_PLATFORM" = offscreen ] && echo 1 || echo 0)
elif [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    HEADLESS=0
else
    HEADLESS=1
fi

echo "== starting the link (polls every 5 seconds)"
if [ "$HEADLESS" = 0 ]; then
    echo "   close the window to end the demo; the day file is $DAY_FILE"
    "$BUILD/bin/santral" &
    APP_PID=$!
    wait "$APP_PID" || true
    APP_PID=""
else
    SECONDS_LEFT="${DEMO_SECONDS:-90}"
    echo "   no display: running offscreen for $SECONDS_LEFT s (Ctrl+C ends it sooner)"
    echo "   following $DAY_FILE"
    QT_QPA_PLATFORM=offscreen "$BUILD/bin/santral" >"$DEMO/santral.out" 2>&1 &
    APP_PID=$!
    tail -n +1 -F "$DAY_FILE" 2>/dev/null &
    TAIL_PID=$!
    for _ in $(seq 1 "$SECONDS_LEFT"); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 1
    done
fi
cleanup
echo "== demo over"
if command -v sqlite3 >/dev/null 2>&1; then
    echo "   checked in at the exchange now (SANTRALCIN):"
    # Text columns carry the program's own Turkish collation, which this tool does not have.
    sqlite3 -separator '  ' "$DEMO/DB/HOTEL.DB" \
        "SELECT '     room ' || ODANO, KNO, MADI FROM SANTRALCIN \
         ORDER BY ODANO COLLATE BINARY, KNO" || true
    echo "   commands sent but not recorded yet (SANTRALKOMUT, none once the link settled):"
    sqlite3 -separator '  ' "$DEMO/DB/HOTEL.DB" \
        "SELECT '     ' || COUNT(*) FROM SANTRALKOMUT" || true
    echo "   wake-up calls (1 = still to send, 0 = sent):"
    sqlite3 -separator '  ' "$DEMO/DB/HOTEL.DB" \
        "SELECT '     room ' || ODANO, substr(TARIH, 1, 10), substr(SAAT, 12, 5), \
         COALESCE(STATU, 'NULL') FROM WAKEUP ORDER BY WUPID" || true
fi
echo "   messages the exchange acknowledged: $(grep -c '^[^ ]* frame .* -> ACK' "$SIM_LOG" || true)"
echo "   what the exchange received: $SIM_LOG"
