#!/usr/bin/env bash
# Properties of a chain on one PostgreSQL server, each its own schema, exchange simulator and
# program (build/bin/santral offscreen with its own SANTRAL_HOME, Database.ini and report login):
# 1. the start-up time: property_start_bench, PROPERTIES starting together on as many empty
#    schemas, beside one alone;
# 2. the server CPU a link a minute: the demo hotel made in each schema (as scripts/demo.sh makes
#    it), the programs started together against their simulators; once every link is at its
#    exchange (and SETTLE_SECONDS more, 0 by default), the CPU of each link's server processes
#    (its sessions told apart by their application name) read from /proc/<pid>/schedstat over
#    MEASURE_SECONDS while the demo's commands go out, then over as long again after.
# The server is the one NV_TEST_PG_HOST, NV_TEST_PG_PORT and NV_TEST_PG_USER (a superuser) name,
# as scripts/pg-cluster.sh prints them; it gets a database `santral` and the README's roles for
# the run, dropped at the end. Needs a build with the benchmarks (cmake -DSANTRAL_BUILD_BENCH=ON,
# targets santral santral-pbx-sim santral-demo-data property_start_bench).
#
#   bench/properties_on_one_server.sh        40 properties, minutes of 60 s measured
#   bench/properties_on_one_server.sh -q     a quick run: 4 properties, 20 s measured
set -euo pipefail
BUILD="${BUILD_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build}"
. "$(dirname "$0")/sim_port.sh"
PROPERTIES="${PROPERTIES:-40}"
MEASURE_SECONDS="${MEASURE_SECONDS:-60}"
SETTLE_SECONDS="${SETTLE_SECONDS:-0}"
if [ "${1:-}" = -q ]; then
    PROPERTIES=4
    MEASURE_SECONDS=20
    export NV_BENCH_ROUNDS="${NV_BENCH_ROUNDS:-4}"
fi
: "${NV_TEST_PG_PORT:?NV_TEST_PG_* must name a server (scripts/pg-cluster.sh start DIR)}"
PGHOST_="${NV_TEST_PG_HOST:-127.0.0.1}"

work=$(mktemp -d "${TMPDIR:-/tmp}/santral-properties.XXXXXX")
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    "$BUILD/bin/property_start_bench" --drop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work"

sql() {
    psql -h "$PGHOST_" -p "$NV_TEST_PG_PORT" -U "${NV_TEST_PG_USER:-postgres}" -d santral \
        -At -F ' ' -c "$1"
}
# A process's CPU time in ns: /proc/PID/schedstat where the kernel keeps it, else utime and
# stime of /proc/PID/stat (in clock ticks; its fields after the command's name, which may hold
# blanks).
hz=$(getconf CLK_TCK)
cpu_ns() {
    if [ -r "/proc/$1/schedstat" ]; then
        awk '{print $1}' "/proc/$1/schedstat"
    elif [ -r "/proc/$1/stat" ]; then
        sed 's/^.*) //' "/proc/$1/stat" | awk -v hz="$hz" '{printf "%.0f\n", ($12 + $13) * 1e9 / hz}'
    else
        echo 0
    fi
}
now() { date +%s.%N; }

echo "== start-up"
"$BUILD/bin/property_start_bench" "$PROPERTIES"

echo "== $PROPERTIES programs with the demo hotel, each against its own exchange simulator"
mapfile -t homes < <("$BUILD/bin/property_start_bench" --prepare "$PROPERTIES" "$work")
for home in "${homes[@]}"; do
    "$BUILD/bin/santral-pbx-sim" --port 0 >"$home/sim.log" 2>&1 &
    pids+=($!)
done
for home in "${homes[@]}"; do
    port=$(sim_port "$home/sim.log")
    [ -n "$port" ] || { echo "a simulator did not start" >&2; exit 1; }
    # One after another: the first start on each schema is not what this part measures.
    SANTRAL_HOME="$home" QT_QPA_PLATFORM=offscreen "$BUILD/bin/santral-demo-data" \
        --exchange 127.0.0.1 --port "$port" >/dev/null
done

day="Actions/$(date +%d.%m.%Y).cincout"
started=$(now)
apps=()
for home in "${homes[@]}"; do
    PGAPPNAME="santral_$(basename "$home")" SANTRAL_HOME="$home" QT_QPA_PLATFORM=offscreen \
        "$BUILD/bin/santral" >"$home/santral.out" 2>&1 &
    pids+=($!)
    apps+=($!)
done
# Each link's first "Santrale Bağlandı" (the link tries the exchange at its first tick, 5 s on).
connected=()
waiting=("${homes[@]}")
deadline=$(( $(date +%s) + 180 ))
while [ "${#waiting[@]}" -gt 0 ] && [ "$(date +%s)" -lt "$deadline" ]; do
    left=()
    for home in "${waiting[@]}"; do
        if grep -qa "Santrale Ba" "$home/$day" 2>/dev/null; then
            connected+=("$(awk -v a="$started" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }')")
        else
            left+=("$home")
        fi
    done
    waiting=("${left[@]+"${left[@]}"}")
    sleep 0.2
done
printf '%s\n' "${connected[@]+"${connected[@]}"}" | sed '/^$/d' | sort -n | awk -v n="$PROPERTIES" '
    { t[NR] = $1 }
    END {
        if (NR == 0) { print "  no link reached its exchange"; exit }
        m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
        printf "  links at their exchange after (s, from the start of all):" \
               " first %.1f  median %.1f  last %.1f  (%d of %d)\n", t[1], m, t[NR], NR, n
    }'
[ "${#waiting[@]}" -eq 0 ] || echo "  ${#waiting[@]} links did not reach their exchange"

sessions_sql="SELECT application_name, pid FROM pg_stat_activity WHERE datname = 'santral'
    AND usename = 'santral' AND application_name LIKE 'santral_p%'"
# measure WHAT: the server CPU of each link's sessions over MEASURE_SECONDS.
measure() {
    local -A before used sessions
    local app pid t born=0 frames0 frames1 load0 load1
    while read -r app pid; do
        before[$pid]=$(cpu_ns "$pid")
    done < <(sql "$sessions_sql")
    frames0=$(cat "${homes[@]/%//sim.log}" | grep -c ' frame ' || true)
    load0=$(awk '{print $1}' /proc/loadavg)
    sleep "$MEASURE_SECONDS"
    while read -r app pid; do
        t=$(cpu_ns "$pid")
        if [ -n "${before[$pid]+x}" ]; then
            used[$app]=$(( ${used[$app]:-0} + t - ${before[$pid]} ))
            unset "before[$pid]"
        else
            # A session opened while it was measured: all of its CPU falls inside.
            used[$app]=$(( ${used[$app]:-0} + t ))
            born=$((born + 1))
        fi
        sessions[$app]=$(( ${sessions[$app]:-0} + 1 ))
    done < <(sql "$sessions_sql")
    frames1=$(cat "${homes[@]/%//sim.log}" | grep -c ' frame ' || true)
    load1=$(awk '{print $1}' /proc/loadavg)
    for home in "${homes[@]}"; do
        app="santral_$(basename "$home")"
        awk -v t="${used[$app]:-0}" -v n="${sessions[$app]:-0}" -v s="$MEASURE_SECONDS" \
            'BEGIN { printf "%.3f %d\n", t / 1e6 * 60 / s, n }'
    done | sort -n | awk -v what="$1" '
        { ms[NR] = $1; sum += $1; nsum += $2 }
        END {
            m = NR % 2 ? ms[(NR + 1) / 2] : (ms[NR / 2] + ms[NR / 2 + 1]) / 2
            printf "  %s: server CPU a link a minute (ms): min %.1f  median %.1f  max %.1f" \
                   "  mean %.1f  (%d links, %d sessions)\n", what, ms[1], m, ms[NR], sum / NR,
                   NR, nsum
        }'
    echo "    sessions opened while measured: $born; ended while measured (their CPU not" \
        "counted): ${#before[@]}; frames the simulators received: $((frames1 - frames0));" \
        "load average ${load0} at the start, ${load1} at the end"
}
sleep "$SETTLE_SECONDS"
# The demo's commands go out over the first minute or so (a check-in, a check-out and a wake-up
# call a poll at most), then the polls find nothing more to send.
measure "the first $MEASURE_SECONDS s at the exchanges"
measure "the next $MEASURE_SECONDS s"
errors=0
first=""
for home in "${homes[@]}"; do
    # Qt's offscreen platform notes aside.
    line=$(grep -v '^This plugin does not support' "$home/santral.out" | head -n 1 || true)
    if [ -n "$line" ]; then
        errors=$((errors + 1))
        [ -n "$first" ] || first=$line
    fi
done
echo "  programs that wrote to standard error: $errors${first:+, the first line: $first}"
