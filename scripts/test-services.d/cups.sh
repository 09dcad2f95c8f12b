# Sourced by run-tests.sh: a private CUPS scheduler for the ticket printer's
# tests, with one raw queue whose jobs land as files (job-<id>.prn).
#   CUPS_SERVER                 its socket
#   FRUMENTO_TEST_CUPS_QUEUE    the queue's name
#   FRUMENTO_TEST_CUPS_OUTPUT   the folder the jobs land in
cupsdir="$work/cups"
mkdir -p "$cupsdir"/conf "$cupsdir"/spool/tmp "$cupsdir"/cache "$cupsdir"/state "$cupsdir"/log \
  "$cupsdir"/out "$cupsdir"/bin/backend
ln -s /usr/lib/cups/daemon "$cupsdir/bin/daemon"

cat >"$cupsdir/conf/cupsd.conf" <<CONF
Listen $cupsdir/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
CONF
cat >"$cupsdir/conf/cups-files.conf" <<CONF
ServerRoot $cupsdir/conf
ServerBin $cupsdir/bin
RequestRoot $cupsdir/spool
TempDir $cupsdir/spool/tmp
CacheDir $cupsdir/cache
StateDir $cupsdir/state
ErrorLog $cupsdir/log/error_log
AccessLog $cupsdir/log/access_log
PageLog $cupsdir/log/page_log
Printcap $cupsdir/state/printcap
User lp
Group lp
CONF
# No PPD: a raw queue, the job's bytes reach the backend unchanged.
cat >"$cupsdir/conf/printers.conf" <<CONF
<Printer FRUMENTO_TESTE>
Info Frumento tests
DeviceURI frumento:$cupsdir/out
State Idle
Accepting Yes
Shared No
</Printer>
CONF
# Mode 0700: cupsd runs it as root, so it can write into the output folder.
cat >"$cupsdir/bin/backend/frumento" <<'BACKEND'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct frumento "Unknown" "Frumento test output"'; exit 0; }
out=${DEVICE_URI#frumento:}/job-$1.prn
if [ -n "$6" ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi && mv "$out.part" "$out"
BACKEND
chmod 700 "$cupsdir/bin/backend/frumento"

/usr/sbin/cupsd -f -c "$cupsdir/conf/cupsd.conf" -s "$cupsdir/conf/cups-files.conf" >"$cupsdir/log/cupsd.out" 2>&1 &
cups_pid=$!
stop_cups() { kill "$cups_pid" 2>/dev/null && wait "$cups_pid" 2>/dev/null; }
cleanup_hooks+=(stop_cups)
for _ in $(seq 100); do
  [ -S "$cupsdir/cups.sock" ] && break
  kill -0 "$cups_pid" 2>/dev/null || { cat "$cupsdir/log/cupsd.out" "$cupsdir/log/error_log" >&2; exit 1; }
  sleep 0.1
done
[ -S "$cupsdir/cups.sock" ] || { echo "cupsd did not start" >&2; exit 1; }
export CUPS_SERVER="$cupsdir/cups.sock" FRUMENTO_TEST_CUPS_QUEUE=FRUMENTO_TESTE FRUMENTO_TEST_CUPS_OUTPUT="$cupsdir/out"
