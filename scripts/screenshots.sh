#!/usr/bin/env bash
# Pictures the dialog under Xvfb: `tarnwick-gui --screenshots` runs the demo
# (three simulated controllers on loopback) and saves the dialog after
# start-up, after Find Devices, after Get Info and during Set Config into
# docs/screenshots/. As root it runs in a private network namespace of its
# own, so that nothing else on the host hears its broadcasts.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs/screenshots
[ -x "$build/tarnwick-gui" ] || { echo "build $build/tarnwick-gui first" >&2; exit 1; }
[ -x "$build/tarnwick-sim" ] || { echo "build $build/tarnwick-sim first" >&2; exit 1; }
mkdir -p "$out"

run=(xvfb-run -a -s "-screen 0 1280x800x24" timeout 120 "$build/tarnwick-gui" --screenshots "$out")
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null; then
  unshare -n sh -c 'ip link set lo up && exec "$@"' sh "${run[@]}"
else
  "${run[@]}"
fi
ls -l "$out"
