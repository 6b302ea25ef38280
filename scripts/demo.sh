#!/usr/bin/env bash
# A simulated site on loopback, worked through as an engineer would on the
# first visit: find the controllers, read each one, back each one up, check
# the backups, change one setting, write it back and read it again.
#
#   bash scripts/demo.sh [--gui] [--build DIR] [--out DIR]
#
# Three tarnwick-sim controllers of different models run on 127.0.0.2-4,
# preloaded from examples/; tarnwick runs on 127.0.0.1. Nothing needs root
# (every 127.x address is on lo already). Every simulator is stopped on exit,
# also on Ctrl-C or an error, and every command has a time limit.
#
# BACNET_IP_PORT (default 47808, the BACnet port) picks another UDP port when
# a BACnet service on this host already holds 47808.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
out=""
gui=0
while [ $# -gt 0 ]; do
  case "$1" in
    --gui) gui=1 ;;
    --build) build=$(cd "$2" && pwd); shift ;;
    --out) out="$2"; shift ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo.sh: unknown argument $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done

if [ "$gui" = 1 ]; then
  # The dialog runs the same simulated site itself and stops it on close.
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "demo.sh: --gui needs a display (DISPLAY or WAYLAND_DISPLAY); run without --gui here" >&2
    exit 2
  fi
  if [ ! -x "$build/tarnwick-gui" ]; then
    echo "demo.sh: $build/tarnwick-gui is not built: cmake --build build --target tarnwick-gui tarnwick-sim" >&2
    exit 2
  fi
  exec "$build/tarnwick-gui" --demo
fi

tool="$build/tarnwick"
sim="$build/tarnwick-sim"
for b in "$tool" "$sim"; do
  if [ ! -x "$b" ]; then
    echo "demo.sh: $b is not built: cmake --build build --target tarnwick tarnwick-sim" >&2
    exit 2
  fi
done

port="${BACNET_IP_PORT:-47808}"
out="${out:-$build/demo-site}"
mkdir -p "$out"
out=$(cd "$out" && pwd)
logs="$out/logs"
mkdir -p "$logs"

# instance, address, model, example file
site=(
  "1201 127.0.0.2 QTR-5100MM qtr5100mm.txt"
  "35 127.0.0.3 QTR-5100WM qtr5100wm.txt"
  "7 127.0.0.4 QTR-5100MB qtr5100mb.txt"
)

pids=()
StopSims() {
  local p
  # Also the shell's own jobs: a stop that lands between starting a simulator
  # and noting its process id must not leave it behind.
  pids+=($(jobs -p))
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do
    # Bounded: a simulator that ignores SIGTERM for 3 s gets SIGKILL.
    for _ in $(seq 30); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null
    wait "$p" 2>/dev/null
  done
  pids=()
}
trap StopSims EXIT
trap 'echo; echo "demo.sh: stopped"; exit 130' INT TERM

export BACNET_IFACE=127.0.0.1 BACNET_IP_PORT="$port"
passed=0
failed=0
step=0

# Step TITLE COMMAND...: runs one command in the demo folder (where tarnwick
# keeps its address_cache), limited to 60 s, and prints its last line.
Step() {
  local title=$1 rc last
  shift
  step=$((step + 1))
  printf '\n[%d] %s\n    $ %s\n' "$step" "$title" "$*"
  (cd "$out" && exec timeout --foreground -s INT -k 5 60 "$@") >"$logs/step$step.out" 2>"$logs/step$step.err"
  rc=$?
  sed 's/^/    /' "$logs/step$step.out"
  last=$(tail -n 1 "$logs/step$step.out")
  if [ "$rc" -eq 0 ]; then
    passed=$((passed + 1))
    printf '    -> ok: %s\n' "$last"
  else
    failed=$((failed + 1))
    sed 's/^/    stderr: /' "$logs/step$step.err" | tail -n 5
    printf '    -> FAILED (status %d): %s\n' "$rc" "$last"
  fi
  return "$rc"
}

echo "Starting the simulated site (UDP port $port, logs in $logs):"
for entry in "${site[@]}"; do
  read -r instance address model example <<<"$entry"
  "$sim" --device "$instance@$address" --model "$model" --config "$root/examples/$example" \
    --port "$port" >"$logs/sim-$instance.log" 2>&1 &
  pids+=($!)
  ready=0
  for _ in $(seq 50); do
    if grep -q " ready" "$logs/sim-$instance.log"; then ready=1; break; fi
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  if [ "$ready" != 1 ]; then
    echo "demo.sh: the simulated $model $instance on $address did not start:" >&2
    sed 's/^/    /' "$logs/sim-$instance.log" >&2
    echo "  (another BACnet program may hold port $port: try BACNET_IP_PORT=47809 bash scripts/demo.sh)" >&2
    exit 1
  fi
  printf '  %-12s device %-5s on %s:%s, preloaded from examples/%s\n' "$model" "$instance" "$address" "$port" "$example"
done
rm -f "$out/address_cache"

Step "Find Devices" "$tool" find
for entry in "${site[@]}"; do
  read -r instance _ <<<"$entry"
  Step "Get Info of $instance" "$tool" info "$instance"
done
for entry in "${site[@]}"; do
  read -r instance _ <<<"$entry"
  Step "Get Config of $instance into $out/backup-$instance.txt" "$tool" get "$instance" "backup-$instance.txt"
done
for entry in "${site[@]}"; do
  read -r instance _ <<<"$entry"
  Step "Check Config of backup-$instance.txt" "$tool" check "backup-$instance.txt"
done

# One change written back: the baud rate of 1201's serial port.
changed="$out/changed-1201.txt"
if [ -f "$out/backup-1201.txt" ]; then
  sed -E 's/^(Baud Rate +: ).*/\19600\r/' "$out/backup-1201.txt" >"$changed"
  printf '\n    changed in changed-1201.txt: %s\n' "$(grep -a '^Baud Rate' "$changed" | tr -d '\r')"
fi
Step "Set Config of 1201 from changed-1201.txt" "$tool" set 1201 changed-1201.txt
Step "Get Config of 1201 again into readback-1201.txt" "$tool" get 1201 readback-1201.txt
step=$((step + 1))
printf '\n[%d] Compare what was written with what was read back\n' "$step"
if [ -f "$out/readback-1201.txt" ] && diff -q "$changed" "$out/readback-1201.txt" >/dev/null; then
  passed=$((passed + 1))
  printf '    %s\n    -> ok: the controller holds the change\n' \
    "$(grep -a '^Baud Rate' "$out/readback-1201.txt" | tr -d '\r')"
else
  failed=$((failed + 1))
  diff "$changed" "$out/readback-1201.txt" 2>&1 | head -n 10 | sed 's/^/    /'
  printf '    -> FAILED: the read-back file differs\n'
fi

StopSims
printf '\nDemo summary: %d of %d steps ok, %d failed; files in %s\n' "$passed" "$step" "$failed" "$out"
[ "$failed" -eq 0 ]
