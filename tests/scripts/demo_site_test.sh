#!/usr/bin/env bash
# Runs scripts/demo.sh in a private network namespace (its own loopback, so
# port 47808 is free and nothing reaches the host's network): the whole run
# must pass every step, and a run stopped part-way must leave no simulator
# behind. Exit 77 (skipped) where unprivileged namespaces are not allowed.
#   demo_site_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=$1
build=$2
if ! unshare -rn true 2>/dev/null; then
  echo "skipped: no unprivileged network namespace here"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# The demo's port in this test: other tests running beside it (the dialog's
# demo among them) start simulators on the same addresses, so a port of its
# own tells this test's simulators apart.
export BACNET_IP_PORT=47871
# Simulators of this run, by their binary, the demo's addresses and port.
Leftovers() { pgrep -f "^$build/tarnwick-sim --device [0-9]+@127\.0\.0\.[234] .*--port $BACNET_IP_PORT" || true; }

# 1. The whole demo, under a bound.
unshare -rn bash -c 'ip link set lo up && exec timeout -k 5 120 bash "$1/scripts/demo.sh" --build "$2" --out "$3"' \
  _ "$src" "$build" "$work/full" >"$work/full.log" 2>&1
rc=$?
if [ "$rc" -ne 0 ] || ! tail -n 1 "$work/full.log" | grep -q "^Demo summary: 13 of 13 steps ok, 0 failed"; then
  echo "FAIL: the demo did not pass every step (status $rc):"; cat "$work/full.log"; fail=1
fi
for f in backup-1201.txt backup-35.txt backup-7.txt readback-1201.txt; do
  [ -s "$work/full/$f" ] || { echo "FAIL: $f was not written"; fail=1; }
done
[ -e "$work/full/readback-1201.txt.tmp" ] && { echo "FAIL: a temporary file remains"; fail=1; }

# 2. Ctrl-C (SIGINT to the demo's process group, as a terminal sends it) at
#    a few points of the run, and SIGTERM: the demo ends, and every simulator
#    it started is gone.
for stop in INT:0.3 INT:1.5 INT:3 TERM:2; do
  unshare -rn bash -c 'ip link set lo up
    set -m  # the demo in a process group of its own, like a terminal job
    bash "$1/scripts/demo.sh" --build "$2" --out "$3" & demo=$!
    sleep "${4#*:}"; kill -"${4%%:*}" -- -"$demo"
    for _ in $(seq 100); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$demo" 2>/dev/null && { echo "demo still running 10 s after the signal"; exit 3; }
    wait "$demo"; echo "demo status $?"
    left=$(pgrep -f "tarnwick-sim --device [0-9]+@127\.0\.0\.[234] .*--port $BACNET_IP_PORT")
    [ -z "$left" ] || { echo "left running: $left"; exit 4; }' \
    _ "$src" "$build" "$work/stop-${stop#*:}" "$stop" >"$work/stop.log" 2>&1
  rc=$?
  if [ "$rc" -ne 0 ] || grep -q "^Demo summary: 13 of 13" "$work/stop.log"; then
    echo "FAIL: SIG${stop%%:*} after ${stop#*:}s (status $rc):"; cat "$work/stop.log"; fail=1
  fi
done
left=$(Leftovers)
[ -z "$left" ] || { echo "FAIL: simulators left running: $left"; fail=1; }
[ "$fail" -eq 0 ] && echo "demo site ok"
exit "$fail"
