#!/usr/bin/env bash
# End-to-end tests of the Windows binaries under Wine: tarnwick.exe against
# tarnwick-sim.exe, over real Winsock sockets.
#
#   wine_e2e.sh TARNWICK.EXE TARNWICK-SIM.EXE CLIENT_PREFIX DEVICE_PREFIX SOURCE_DIR WORK_DIR
#
# Topology. Wine gives a socket bound to an interface address Windows'
# broadcast semantics by taking the port on the whole interface, so a second
# Wine process on the same host cannot bind port 47808 on another loopback
# alias (WSAEADDRINUSE). Each side therefore runs in a network namespace of
# its own, with its own Wine prefix (Wine's wineserver creates the sockets, in
# its own namespace), and a veth pair joins the two. Both namespaces live
# inside a private one that this script makes first, and the addresses are
# loopback addresses (127.77.0.1/24 and 127.77.0.2/24, with route_localnet so
# that Linux carries them over the veth): nothing leaves the test.
#
# Where Wine differs from Windows: the adapter list comes from Linux (the veth
# shows as an Ethernet adapter, its prefix length as given here), and
# broadcasts reach the bound socket because Wine listens on the whole
# interface, where Windows delivers them to a socket bound to the address.
# The single-socket datalink that relies on this is also tested on the fake
# socket layer (windows_datalink_test).
#
# Prints one line per check and ends with "wine e2e: N passed, N failed";
# the exit status is 0 only when every check passed. Every wait is bounded.
set -uo pipefail

if [ "${TW_WINE_E2E_INNER:-}" != 1 ]; then
  exec unshare --net env TW_WINE_E2E_INNER=1 bash "$0" "$@"
fi

[ $# -eq 6 ] || { echo "usage: $0 TARNWICK.EXE TARNWICK-SIM.EXE CLIENT_PREFIX DEVICE_PREFIX SOURCE_DIR WORK_DIR" >&2; exit 2; }
cli_exe=$1 sim_exe=$2 client_prefix=$3 device_prefix=$4 source_dir=$5 work=$6
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="

client_ip=127.77.0.1
device_ip=127.77.0.2
device=1201

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1"; [ $# -gt 1 ] && printf '%s\n' "$2" | sed 's/^/     /'; }

# Two namespaces, each held by a sleeping process (bounded) until the end.
unshare --net sleep 900 & client_ns=$!
unshare --net sleep 900 & device_ns=$!
sim_pid=
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  WINEPREFIX=$client_prefix timeout 20 nsenter -t "$client_ns" -n "$wineserver" -k 2>/dev/null
  WINEPREFIX=$device_prefix timeout 20 nsenter -t "$device_ns" -n "$wineserver" -k 2>/dev/null
  kill "$client_ns" "$device_ns" 2>/dev/null
}
trap cleanup EXIT

for i in $(seq 50); do
  [ "$(readlink /proc/$client_ns/ns/net)" != "$(readlink /proc/self/ns/net)" ] &&
    [ "$(readlink /proc/$device_ns/ns/net)" != "$(readlink /proc/self/ns/net)" ] && break
  sleep 0.1
done
ip link add twc0 type veth peer name twd0 || { echo "cannot make the veth pair"; exit 1; }
ip link set twc0 netns "$client_ns"
ip link set twd0 netns "$device_ns"
for side in "$client_ns twc0 $client_ip" "$device_ns twd0 $device_ip"; do
  set -- $side
  nsenter -t "$1" -n sysctl -qw "net.ipv4.conf.all.route_localnet=1" "net.ipv4.conf.$2.route_localnet=1"
  nsenter -t "$1" -n ip addr add "$3/24" brd 127.77.0.255 dev "$2"
  nsenter -t "$1" -n ip link set "$2" up
done

rm -rf "$work"
mkdir -p "$work/client" "$work/device"
cp "$source_dir"/examples/*.txt "$work/client/"

# Servers that stay for the whole run, so that each command starts quickly.
WINEPREFIX=$client_prefix nsenter -t "$client_ns" -n "$wineserver" -p
WINEPREFIX=$device_prefix nsenter -t "$device_ns" -n "$wineserver" -p

# run NAME ARGS...: tarnwick.exe on the client side, in $work/client.
# Leaves $out (standard output, CR removed), $last (its last line), $rc.
run() {
  local name=$1
  shift
  (cd "$work/client" &&
    WINEPREFIX=$client_prefix BACNET_IFACE=$client_ip timeout 60 \
      nsenter -t "$client_ns" -n "$wine" "$cli_exe" "$@" >"$name.out" 2>"$name.err")
  rc=$?
  out=$(tr -d '\r' <"$work/client/$name.out")
  last=$(printf '%s\n' "$out" | tail -n 1)
}

# expect NAME STATUS LAST-LINE: the last run's exit status and status text.
expect() {
  if [ "$rc" = "$2" ] && [ "$last" = "$3" ]; then pass "$1"; else fail "$1" "status $rc, output:"$'\n'"$out"; fi
}

start_sim() {
  (cd "$work/device" &&
    exec env WINEPREFIX="$device_prefix" BACNET_IFACE="$device_ip" timeout 300 \
      nsenter -t "$device_ns" -n "$wine" "$sim_exe" "$@" >sim.log 2>&1) &
  sim_pid=$!
  for i in $(seq 150); do
    grep -q "ready" "$work/device/sim.log" 2>/dev/null && return 0
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.2
  done
  return 1
}

# Offline commands: every model's example checks, and its HEX image is the
# reviewed golden image byte for byte (CR LF line ends included), also when
# an older file stands at the output path.
for model in qtr5100 qtr5100wm qtr5100mm qtr5100mb qtr5100spmm; do
  run "check-$model" check "$model.txt"
  expect "check $model" 0 "File check ok"
  printf 'stale\r\n' >"$work/client/$model.hex"
  run "hex-$model" hex "$model.txt"
  if [ "$rc" = 0 ] && [ "$last" = "HEX file created ok" ] &&
    cmp -s "$work/client/$model.hex" "$source_dir/tests/golden/$model.hex"; then
    pass "hex $model matches the golden image"
  else
    fail "hex $model matches the golden image" "status $rc, $last"
  fi
done

# An error on a file's last line fails the check with its line number.
sed '$ s/: Off/: Maybe/' "$work/client/qtr5100.txt" >"$work/client/broken.txt"
run check-broken check broken.txt
lines=$(wc -l <"$work/client/broken.txt")
if [ "$rc" = 1 ] && [[ "$last" == "Line $lines:"* ]]; then
  pass "check names the failing last line"
else
  fail "check names the failing last line" "status $rc, output:"$'\n'"$out"
fi

# A file that fails leaves the previous image as it was, and no temporary
# file beside it.
printf 'previous\r\n' >"$work/client/broken.hex"
run hex-broken hex broken.txt
leftovers=$(ls "$work/client" | grep -c '^broken\.hex\.' || true)
if [ "$rc" = 1 ] && [ "$(cat "$work/client/broken.hex")" = $'previous\r' ] && [ "$leftovers" = 0 ]; then
  pass "a failed hex keeps the previous image"
else
  fail "a failed hex keeps the previous image" "status $rc, $leftovers temporary files, output:"$'\n'"$out"
fi

# Network commands against one simulated controller.
if start_sim --device "$device@$device_ip" --model QTR-5100MM --trend-logs 12; then
  pass "simulator starts"

  run find find
  if [ "$rc" = 0 ] && [ "$last" = "Found 1 device(s)" ] &&
    printf '%s\n' "$out" | grep -qx "$device	$device_ip:47808"; then
    pass "find lists the controller (broadcast Who-Is, I-Am back)"
  else
    fail "find lists the controller (broadcast Who-Is, I-Am back)" "status $rc, output:"$'\n'"$out"
  fi

  run info info "$device"
  expect "info" 0 "Device read ok"
  printf '%s\n' "$out" | grep -qx "Model Name: QTR-5100MM" && pass "info shows the model" ||
    fail "info shows the model" "$out"

  run time time "$device"
  expect "time" 0 "Time sent to device $device"

  run set set "$device" qtr5100mm.txt
  expect "set" 0 "Config sent ok"

  run get get "$device" retrieved.txt
  expect "get" 0 "Config retrieved ok"
  run check-retrieved check retrieved.txt
  expect "retrieved file checks" 0 "File check ok"
  # Get Config is a faithful backup: the retrieved text makes the image of
  # the file that was sent.
  run hex-retrieved hex retrieved.txt
  if [ "$rc" = 0 ] && cmp -s "$work/client/retrieved.hex" "$source_dir/tests/golden/qtr5100mm.hex"; then
    pass "set then get round trip gives the same image"
  else
    fail "set then get round trip gives the same image" "status $rc, $last"
  fi

  # Two copies at once on one address: the second finds 47808 taken (the
  # first holds it exclusively) and works from a free port; neither takes
  # the other's replies.
  for copy in 1 2; do
    (cd "$work/client" &&
      exec env WINEPREFIX="$client_prefix" BACNET_IFACE="$client_ip" timeout 60 \
        nsenter -t "$client_ns" -n "$wine" "$cli_exe" get "$device" "copy$copy.txt" --address "$device_ip" \
        >"copy$copy.out" 2>"copy$copy.err") &
    eval "copy_pid$copy=\$!"
  done
  wait "$copy_pid1"; rc1=$?
  wait "$copy_pid2"; rc2=$?
  last1=$(tr -d '\r' <"$work/client/copy1.out" | tail -n 1)
  last2=$(tr -d '\r' <"$work/client/copy2.out" | tail -n 1)
  if [ "$rc1" = 0 ] && [ "$rc2" = 0 ] && [ "$last1" = "Config retrieved ok" ] && [ "$last2" = "Config retrieved ok" ] &&
    cmp -s "$work/client/copy1.txt" "$work/client/retrieved.txt" && cmp -s "$work/client/copy2.txt" "$work/client/retrieved.txt"; then
    pass "two copies at once both get the whole configuration"
  else
    fail "two copies at once both get the whole configuration" \
      "status $rc1 and $rc2: $last1 / $last2; $(tr -d '\r' <"$work/client/copy1.err") $(tr -d '\r' <"$work/client/copy2.err")"
  fi

  run absent info 4242
  expect "a device that does not answer is not found" 1 "Error: Device 4242 not found"

  # Ctrl-C: Wine turns SIGINT into CTRL_C_EVENT for the console handler.
  # (timeout passes the signal on to the Windows process.)
  (cd "$work/client" &&
    exec env WINEPREFIX="$client_prefix" BACNET_IFACE="$client_ip" timeout 60 \
      nsenter -t "$client_ns" -n "$wine" "$cli_exe" info 999 --address "$device_ip:47809" >stop.out 2>stop.err) &
  stopped=$!
  sleep 2
  kill -INT "$stopped" 2>/dev/null
  for i in $(seq 100); do kill -0 "$stopped" 2>/dev/null || break; sleep 0.1; done
  wait "$stopped"
  rc=$?
  out=$(tr -d '\r' <"$work/client/stop.out")
  last=$(printf '%s\n' "$out" | tail -n 1)
  expect "Ctrl-C stops a waiting command" 1 "Error: Command stopped by the operator"

  # The simulator stops cleanly on Ctrl-C as well.
  kill -INT "$sim_pid" 2>/dev/null
  for i in $(seq 100); do kill -0 "$sim_pid" 2>/dev/null || break; sleep 0.1; done
  if ! kill -0 "$sim_pid" 2>/dev/null && grep -q "device $device stopped" "$work/device/sim.log"; then
    pass "simulator stops on Ctrl-C"
  else
    fail "simulator stops on Ctrl-C" "$(tr -d '\r' <"$work/device/sim.log" | tail -n 5)"
  fi
  sim_pid=
else
  fail "simulator starts" "$(cat "$work/device/sim.log" 2>/dev/null)"
fi

echo "wine e2e: $passed passed, $failed failed"
[ "$failed" = 0 ]
