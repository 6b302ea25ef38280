#!/usr/bin/env bash
# Completes command lines of the three programs with the packaged bash
# completion and compares the candidates. Exit 77 (skipped) without the
# bash-completion package.
#   completion_test.sh SOURCE_DIR
set -uo pipefail
src=$1
base=/usr/share/bash-completion/bash_completion
[ -r "$base" ] || { echo "skipped: $base is not there"; exit 77; }
# shellcheck disable=SC1090
source "$base" >/dev/null 2>&1
source "$src/packaging/completion/tarnwick"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir pump.d
touch site.txt other.txt image.hex
printf '; instance mac net remote apdu\n1201 7F000002BAC0 0 0 1476\n35 7F000003BAC0 0 0 480\n' >address_cache

# Complete LINE (the cursor at its end) and print the sorted candidates.
Complete() {
  local line=$1 fn
  read -r -a COMP_WORDS <<<"$line"
  [[ "$line" == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  fn=$(complete -p "${COMP_WORDS[0]}" | sed -E 's/.*-F ([^ ]+) .*/\1/')
  "$fn" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

fail=0
# line | expected candidates
while IFS='|' read -r line expected; do
  got=$(Complete "$line")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$line' completes to '$got', expected '$expected'"
    fail=1
  fi
done <<'CASES'
tarnwick |check find get hex info set time
tarnwick g|get
tarnwick --port 47809 s|set
tarnwick --address 127.0.0.2 i|info
tarnwick info |1201 35
tarnwick get 1|1201
tarnwick get 35 |other.txt pump.d site.txt
tarnwick get 35 site.txt |
tarnwick check s|site.txt
tarnwick find |
tarnwick --|--address --help --interface --port --version
tarnwick --port |
tarnwick-gui --|--demo --help --screenshots
tarnwick-gui --screenshots |pump.d
tarnwick-sim --model QTR-5100M|QTR-5100MB QTR-5100MM
tarnwick-sim --block-fault |abort error reject
tarnwick-sim --image |image.hex pump.d
tarnwick-sim --sil|--silent --silent-after
CASES

# A cache that is not there, or holds no instances, offers nothing.
rm address_cache
[ -z "$(Complete 'tarnwick time ')" ] || { echo "FAIL: devices offered without an address_cache"; fail=1; }
[ "$fail" -eq 0 ] && echo "completion ok"
exit "$fail"
