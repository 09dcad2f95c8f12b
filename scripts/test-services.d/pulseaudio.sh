# Sourced by run-tests.sh: a PulseAudio daemon of our own whose inputs are
# pipes (the plug-in's mono one, listed first, and a line pair's stereo one),
# so that the tests can play sound into a real capture.
#  PULSE_SERVER              where the tests' programs find the daemon
#  FRUMENTO_TEST_PULSE_FIFO  the pipe: 16-bit little-endian mono at 11025 Hz
#  FRUMENTO_TEST_PULSE_FIFO_STEREO  a second pipe, a line pair's input:
#                            16-bit little-endian stereo at 8000 Hz
pulse_dir="$work/pulse"
mkdir -p "$pulse_dir/runtime" "$pulse_dir/home"
chmod 700 "$pulse_dir" "$pulse_dir/runtime" "$pulse_dir/home"
# The pipe source makes its pipe. Anonymous access is safe here: the socket's folder is open to this user only.
XDG_RUNTIME_DIR="$pulse_dir/runtime" HOME="$pulse_dir/home" \
  pulseaudio --daemonize=no --system=false --exit-idle-time=-1 -n --use-pid-file=no \
  --disable-shm=yes --log-target=stderr \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$pulse_dir/runtime/native" \
  --load="module-pipe-source file=$pulse_dir/source.fifo source_name=frumento_linha format=s16le rate=11025 channels=1" \
  --load="module-pipe-source file=$pulse_dir/stereo.fifo source_name=frumento_par format=s16le rate=8000 channels=2" \
  >"$pulse_dir/pulse.log" 2>&1 &
pulse_pid=$!

stop_pulseaudio() {
  kill "$pulse_pid" 2>/dev/null || true
  wait "$pulse_pid" 2>/dev/null || true
}
cleanup_hooks+=(stop_pulseaudio)

export PULSE_SERVER="unix:$pulse_dir/runtime/native"
export FRUMENTO_TEST_PULSE_FIFO="$pulse_dir/source.fifo"
export FRUMENTO_TEST_PULSE_FIFO_STEREO="$pulse_dir/stereo.fifo"
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  if ! kill -0 "$pulse_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if ! pactl list short sources 2>/dev/null | grep -q frumento_linha ||
  ! pactl list short sources 2>/dev/null | grep -q frumento_par; then
  echo "PulseAudio did not start:" >&2
  cat "$pulse_dir/pulse.log" >&2
  exit 1
fi
# The mono pipe stays the default input, as it was before the stereo one came.
pactl set-default-source frumento_linha
