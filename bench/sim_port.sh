# Sourced by the benchmark scripts.
# sim_port LOG: the port of the exchange simulator whose output goes to LOG, once its first line
# says it listens (empty when it has not after 10 s).
sim_port() {
    local port=""
    for _ in $(seq 1 100); do
        port=$(head -n 1 "$1" 2>/dev/null | sed -n 's/^listening on [^:]*:\([0-9][0-9]*\).*/\1/p')
        [ -n "$port" ] && break
        sleep 0.1
    done
    echo "$port"
}
