#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests: ICU tr-TR locale, trust on loopback, a private port
# and socket, its databases set up as the README's server set-up says, the server's log in
# DIR/server.log (NV_TEST_PG_LOG). Usage:
#   pg-cluster.sh start DIR   (prints the env lines to source)
#   pg-cluster.sh stop DIR
set -euo pipefail
cmd=${1:?start|stop}
dir=${2:?cluster folder}
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$PGBIN/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

as_pg() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# A loopback port that nothing answers on.
free_port() {
    local p
    for _ in $(seq 1 200); do
        p=$((20000 + RANDOM % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
            echo "$p"
            return 0
        fi
    done
    return 1
}

case "$cmd" in
start)
    rm -rf "$dir"
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    as_pg "$PGBIN/initdb" -D "$dir/data" -U postgres --auth=trust --encoding=UTF8 \
        --locale=C.UTF-8 --locale-provider=icu --icu-locale=tr-TR >"$dir/initdb.log" 2>&1 || {
        echo "initdb failed; its log:" >&2
        tail -n 30 "$dir/initdb.log" >&2
        exit 1
    }
    # Each line of the server's log names its session's role and database (the tests read the
    # lock waits of their own database).
    as_pg sh -c "echo \"log_line_prefix = '%m [%p] %q%u@%d '\" >>'$dir/data/postgresql.conf'"
    # A port can be taken between the probe and the start, and a loaded machine can be slow to
    # start: try a few ports, and show the server's log when none worked.
    started=
    for _ in 1 2 3; do
        port=$(free_port)
        if as_pg "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 120 \
            -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=300 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
            start >/dev/null; then
            started=1
            break
        fi
        as_pg "$PGBIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    done
    if [ -z "$started" ]; then
        echo "PostgreSQL did not start; its log:" >&2
        tail -n 30 "$dir/server.log" >&2 || true
        exit 1
    fi
    # The README's revokes in template1, so that every database made from it (the test database
    # and those the tests make) has them.
    as_pg "$PGBIN/psql" -h 127.0.0.1 -p "$port" -U postgres -d template1 -q -v ON_ERROR_STOP=1 \
        -c "$(cat <<'SQL'
REVOKE EXECUTE ON FUNCTION pg_terminate_backend(integer, bigint), pg_cancel_backend(integer),
    pg_advisory_lock(bigint), pg_advisory_lock(integer, integer),
    pg_advisory_lock_shared(bigint), pg_advisory_lock_shared(integer, integer),
    pg_advisory_xact_lock(bigint), pg_advisory_xact_lock(integer, integer),
    pg_advisory_xact_lock_shared(bigint), pg_advisory_xact_lock_shared(integer, integer),
    pg_try_advisory_lock(bigint), pg_try_advisory_lock(integer, integer),
    pg_try_advisory_lock_shared(bigint), pg_try_advisory_lock_shared(integer, integer),
    pg_try_advisory_xact_lock(bigint), pg_try_advisory_xact_lock(integer, integer),
    pg_try_advisory_xact_lock_shared(bigint), pg_try_advisory_xact_lock_shared(integer, integer)
    FROM PUBLIC
SQL
)" >/dev/null
    as_pg "$PGBIN/psql" -h 127.0.0.1 -p "$port" -U postgres -q -v ON_ERROR_STOP=1 \
        -c "CREATE DATABASE santral_test" >/dev/null
    as_pg "$PGBIN/psql" -h 127.0.0.1 -p "$port" -U postgres -d santral_test -q -v ON_ERROR_STOP=1 \
        -c "CREATE EXTENSION IF NOT EXISTS citext" >/dev/null
    cat <<ENV
export NV_TEST_PG_HOST=127.0.0.1
export NV_TEST_PG_PORT=$port
export NV_TEST_PG_DB=santral_test
export NV_TEST_PG_USER=postgres
export NV_TEST_PG_LOG=$dir/server.log
ENV
    ;;
stop)
    [ -d "$dir/data" ] && as_pg "$PGBIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
esac
