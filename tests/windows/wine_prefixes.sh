#!/usr/bin/env bash
# Creates the Wine prefixes (one per argument) that the Windows test runs
# use, all at once: wineboot takes seconds per prefix and runs once for each.
# Waits until their wineservers have gone, so that a later start in another
# network namespace starts its own server there (Wine's sockets are made by
# the server, in the server's namespace).
set -euo pipefail
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
start=$(date +%s%N)
pids=()
for prefix in "$@"; do
  rm -rf "$prefix"
  mkdir -p "$(dirname "$prefix")"
  WINEPREFIX="$prefix" timeout 240 "$wine" wineboot --init >"$prefix.boot.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for prefix in "$@"; do WINEPREFIX="$prefix" timeout 60 "$wineserver" -w || status=1; done
echo "wineboot of $# prefixes: $(( ($(date +%s%N) - start) / 1000000 )) ms"
exit $status
