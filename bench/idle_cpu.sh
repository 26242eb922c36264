#!/usr/bin/env bash
# CPU, minor page faults and resident memory of the link at rest, offscreen: the demo hotel's
# commands sent, then IDLE_SECONDS (600) measured, beside a bare Qt window over the same time;
# then TRAFFIC_SECONDS (60; 0 leaves it out) under steady traffic, the demo's actions made by
# santral-demo-data --traffic (each poll a check-in, a check-out and a wake-up to send).
# The machine's load average is printed with the figures (CPU at rest grows with it). Needs a build with the benchmarks
# (cmake -DSANTRAL_BUILD_BENCH=ON, targets santral santral-pbx-sim santral-demo-data
# empty_window).
set -euo pipefail
BUILD="${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}"
. "$(dirname "$0")/sim_port.sh"
IDLE_SECONDS="${IDLE_SECONDS:-600}"
TRAFFIC_SECONDS="${TRAFFIC_SECONDS:-60}"
SETTLE_SECONDS="${SETTLE_SECONDS:-60}"
work=$(mktemp -d /tmp/santral-idle.XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Fields of /proc/PID/stat after the command's name, which may hold blanks.
stat_field() { sed 's/^.*) //' "/proc/$1/stat" | awk -v f="$2" '{print $(f - 2)}'; }
ticks() { echo $(( $(stat_field "$1" 14) + $(stat_field "$1" 15) )); }
faults() { stat_field "$1" 10; }
rss_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
load() { awk '{print $1}' /proc/loadavg; }
hz=$(getconf CLK_TCK)

mkdir -p "$work/DB"
printf '[Database]\nSQL Server 2000=0\n[Hotel]\nVeri Tabanı Dosyası=DB\\HOTEL.DB\n' >"$work/Database.ini"
"$BUILD/bin/santral-pbx-sim" --port 0 >"$work/sim.log" 2>&1 &
pids+=($!)
port=$(sim_port "$work/sim.log")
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
fa0=$(faults "$app"); fb0=$(faults "$bare")
load0=$(load)
echo "measuring ${IDLE_SECONDS} s at rest"
sleep "$IDLE_SECONDS"
a1=$(ticks "$app"); b1=$(ticks "$bare")
fa1=$(faults "$app"); fb1=$(faults "$bare")
load1=$(load)
per_minute() { awk -v a="$1" -v b="$2" -v hz="$hz" -v s="$3" \
    'BEGIN { printf "%.1f", (b - a) * 1000 / hz * 60 / s }'; }
faults_per_minute() { awk -v a="$1" -v b="$2" -v s="$3" \
    'BEGIN { printf "%.0f", (b - a) * 60 / s }'; }
echo "load average:           ${load0} at the start, ${load1} at the end"
echo "santral at rest:        $(per_minute "$a0" "$a1" "$IDLE_SECONDS") ms CPU a minute," \
    "$(faults_per_minute "$fa0" "$fa1" "$IDLE_SECONDS") minor page faults a minute, RSS $(rss_mb "$app") MB"
echo "an empty Qt window:     $(per_minute "$b0" "$b1" "$IDLE_SECONDS") ms CPU a minute," \
    "$(faults_per_minute "$fb0" "$fb1" "$IDLE_SECONDS") minor page faults a minute, RSS $(rss_mb "$bare") MB"
[ "$TRAFFIC_SECONDS" -gt 0 ] || exit 0

# Under traffic: the counters start with the traffic, which runs a little past the measure.
a0=$(ticks "$app"); b0=$(ticks "$bare")
acks0=$(grep -c -- '-> ACK' "$work/sim.log" || true)
SANTRAL_HOME="$work" QT_QPA_PLATFORM=offscreen "$BUILD/bin/santral-demo-data" \
    --traffic $((TRAFFIC_SECONDS + 10)) >/dev/null &
pids+=($!)
echo "measuring ${TRAFFIC_SECONDS} s under traffic"
sleep "$TRAFFIC_SECONDS"
a1=$(ticks "$app"); b1=$(ticks "$bare")
acks1=$(grep -c -- '-> ACK' "$work/sim.log" || true)
echo "load average:           $(load) at the end"
echo "santral under traffic:  $(per_minute "$a0" "$a1" "$TRAFFIC_SECONDS") ms CPU a minute," \
    "$(( (acks1 - acks0) * 60 / TRAFFIC_SECONDS )) frames and ENQs acknowledged a minute"
echo "an empty Qt window:     $(per_minute "$b0" "$b1" "$TRAFFIC_SECONDS") ms CPU a minute"
