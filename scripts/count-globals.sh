#!/usr/bin/env bash
# Lists the mutable objects with static storage (globals, class statics and
# function-local statics) of the static libraries of a build, and counts
# those outside the stack (libtw_bacnet) and inside it.
#
# Rule: a symbol counts when objdump -t marks it an object (O) and its
# section is .bss*, .data* or .tbss/.tdata, except .data.rel.ro* (constant
# tables that hold pointers: read-only once relocated). The section name
# decides, not nm's letter (nm says "d" for .data.rel.ro too). Guard
# variables of function-local statics (_ZGV*) are not counted apart from
# the object they guard, nor the compiler's DW.ref.__gxx_personality_v0 and
# the sanitizers' bookkeeping (__odr_asan*, __asan*, __ubsan*, __sancov*),
# nor Qt's meta-type records that its headers instantiate (QtPrivate::*).
#
# Usage: scripts/count-globals.sh [BUILD_DIR] [--max-outside N]
#   exits 1 when more than N mutable objects remain outside the stack.
set -euo pipefail
build=build
max_outside=
while [ $# -gt 0 ]; do
  case "$1" in
    --max-outside) max_outside="$2"; shift 2 ;;
    *) build="$1"; shift ;;
  esac
done
libdir="$build/src"
[ -d "$libdir" ] || { echo "no $libdir (build first)" >&2; exit 2; }

list_lib() {
  objdump -t "$1" 2>/dev/null |
    awk '$3 == "O" || $2 == "O" {
           # objdump -t: VALUE FLAGS... SECTION SIZE NAME; the section is the
           # field before the size.
           for (i = 1; i <= NF; ++i) if ($i == "O") { sec = $(i + 1); name = $NF; break }
           if (sec ~ /^\.data\.rel\.ro/) next
           if (sec !~ /^\.(bss|data|tbss|tdata)/) next
           if (name ~ /^_ZGV/) next
           if (name ~ /^DW\.ref\./) next   # the compiler'"'"'s exception-personality pointer
           if (name ~ /^(__odr_asan|__asan|___asan|__ubsan|__sancov|\.L)/) next   # sanitizer bookkeeping
           if (name ~ /^_ZN9QtPrivate/) next   # Qt'"'"'s meta-type records, instantiated from its headers
           print sec "\t" name
         }' | sort -u
}

inside=0
outside=0
for lib in "$libdir"/libtw_*.a; do
  name=$(basename "$lib" .a)
  rows=$(list_lib "$lib")
  [ -n "$rows" ] || continue
  n=$(printf '%s\n' "$rows" | wc -l)
  if [ "$name" = libtw_bacnet ]; then inside=$((inside + n)); else outside=$((outside + n)); fi
  printf '%s\n' "$rows" | while IFS=$'\t' read -r sec sym; do
    printf '%-14s %-10s %s\n' "$name" "$sec" "$(c++filt "$sym")"
  done
done
echo "mutable objects: ${outside} outside the stack, ${inside} in the stack (libtw_bacnet)"
if [ -n "$max_outside" ] && [ "$outside" -gt "$max_outside" ]; then
  echo "more than ${max_outside} mutable objects outside the stack" >&2
  exit 1
fi
