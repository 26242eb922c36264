#!/usr/bin/env bash
# CPU the link uses at rest, offscreen: the demo hotel's commands sent, then IDLE_SECONDS (600)
# measured, beside a bare Qt window over the same time. Needs a build with the benchmarks
# (cmake -DSANTRAL_BUILD_BENCH=ON, targets santral santral-pbx-sim santral-demo-data
# empty_window).
set -euo pipefail
BUILD="${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}"
IDLE_SECONDS="${IDLE_SECONDS:-600}"
SETTLE_SECONDS="${SETTLE_SECONDS:-60}"
work=$(mktemp -d /tmp/santral-idle.XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

mkdir -p "$work/DB"
printf '[Database]\nSQL Server 2000=0\n[Hotel]\nVeri Tabanı Dosyası=DB\\HOTEL.DB\n' >"$work/Database.ini"
"$BUILD/bin/santral-pbx-sim" --port 0 >"$work/sim.log" 2>&1 &
pids+=($!)
port=""
for _ in $(seq 1 100); do
    port=$(head -n 1 "$work/sim.log" 2>/dev/null | sed -n 's/^listening on [^:]*:\([0-9][0-9]*\).*/\1/p')
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "the simulator did not start" >&2; exit 1; }
SANTRAL_HOME="$work" QT_QPA_PLATFORM=offscreen "$BUILD/bin/santral-demo-data" \
    --exchange 127.0.0.1 --port "$port" >/dev/null

QT_QPA_PLATFORM=offscreen SANTRAL_HOME="$work" "$BUILD/bin/santral" 2>"$work/santral.err" &
app=$!
pids+=($app)
QT_QPA_PLATFORM=offscreen "$BUILD/bin/empty_window" &
bare=$!
pids+=($bare)
echo "settling for ${SETTLE_SECONDS} s (the demo's commands go out first)"
sleep "$SETTLE_SECONDS"
a0=$(ticks "$app"); b0=$(ticks "$bare")
echo "measuring ${IDLE_SECONDS} s at rest"
sleep "$IDLE_SECONDS"
a1=$(ticks "$app"); b1=$(ticks "$bare")
per_minute() { awk -v a="$1" -v b="$2" -v hz="$hz" -v s="$IDLE_SECONDS" \
    'BEGIN { printf "%.1f", (b - a) * 1000 / hz * 60 / s }'; }
echo "santral at rest:        $(per_minute "$a0" "$a1") ms CPU a minute"
echo "an empty Qt window:     $(per_minute "$b0" "$b1") ms CPU a minute"
