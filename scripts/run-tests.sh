#!/usr/bin/env bash
# Starts the services the tests need, runs every test (or those that the
# further arguments pick, as ctest options: -R regex), and stops the services.
#  - a throwaway PostgreSQL 15 cluster on 127.0.0.1 with a free port, run as
#    the postgres user, its data under /tmp
set -euo pipefail
build=${1:?build folder}
shift
build=$(cd "$build" && pwd)
work=$(mktemp -d /tmp/frumento-test.XXXXXX)
chmod 755 "$work"
pgbin=/usr/lib/postgresql/15/bin
pgdata="$work/pgdata"
pgsock="$work/pgsock"
pg_started=0
# Hooks below add the names of functions that stop what they started.
cleanup_hooks=()

cleanup() {
  for hook in "${cleanup_hooks[@]}"; do "$hook" || true; done
  if [ "$pg_started" = 1 ]; then
    runuser -u postgres -- "$pgbin/pg_ctl" -D "$pgdata" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# PostgreSQL ---------------------------------------------------------------
mkdir -p "$pgsock" "$pgdata"
chown postgres "$pgsock" "$pgdata"
runuser -u postgres -- "$pgbin/initdb" -D "$pgdata" -A trust -U postgres --no-sync >/dev/null
pgport=$(free_port)
runuser -u postgres -- "$pgbin/pg_ctl" -D "$pgdata" -l "$pgsock/pg.log" -w \
  -o "-c listen_addresses=127.0.0.1 -c port=$pgport -c unix_socket_directories=$pgsock -c fsync=off" start >/dev/null
pg_started=1
export PGHOST=127.0.0.1 PGPORT=$pgport PGUSER=postgres PGDATABASE=postgres

# The tests' own session folder: the programs' single-start locks and local
# sockets of a Frumento or line monitor that the same user runs meanwhile
# stay out of their way.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The ports a line monitor running on this computer holds (3821 to 3826),
# held for the whole run, so that every run shows that no test needs them.
python3 -c '
import socket, sys, time
held = []
for port in range(3821, 3827):
    for kind in (socket.SOCK_DGRAM, socket.SOCK_STREAM):
        s = socket.socket(socket.AF_INET, kind)
        try:
            s.bind(("0.0.0.0", port))
            held.append(s)
        except OSError:
            s.close()  # already held, by a line monitor or another run
sys.stdout.write("ready\n")
sys.stdout.flush()
time.sleep(86400)
' >"$work/ports.out" &
ports_pid=$!
stop_ports() { kill "$ports_pid" 2>/dev/null && wait "$ports_pid" 2>/dev/null; }
cleanup_hooks+=(stop_ports)
for _ in $(seq 100); do
  grep -q ready "$work/ports.out" 2>/dev/null && break
  sleep 0.1
done

# Extra services of other parts of the system hook in here.
for hook in "$(dirname "$0")"/test-services.d/*.sh; do
  [ -e "$hook" ] || continue
  # shellcheck disable=SC1090
  source "$hook"
done

jobs=$(nproc)
cd "$build"
ctest --output-on-failure --no-tests=error -j "$jobs" "$@"
