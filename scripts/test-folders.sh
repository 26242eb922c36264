# Sourced by test.sh and build-time.sh: the tests' files ($test_tmp) and the PostgreSQL
# cluster ($cluster) in memory where the machine has it: on a disk the SQLite tests spend most of
# their time waiting for its syncs.
tmp_root=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp_root=/dev/shm
test_tmp=$(mktemp -d "$tmp_root/santral-tests.XXXXXX")
# The private print server's helpers run as its own user and pass through this folder.
chmod 0711 "$test_tmp"
cluster=$(mktemp -d "$tmp_root/santral-pg.XXXXXX")
