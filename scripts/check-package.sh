#!/usr/bin/env bash
# Builds the Debian package from a build folder, has lintian check it (any
# error fails), unpacks it into a scratch root and runs the installed
# programs from there.
#   bash scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
build=$(cd "${1:-build}" && pwd)

(cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1 || { cat "$build/cpack.log" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/tarnwick_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "package: $deb was not built" >&2; exit 1; }

# lintian warns about running as root, which CI containers do.
lintian --fail-on error --allow-root "$deb" | tee "$build/lintian.log"
echo "package: lintian: $(grep -c '^E:' "$build/lintian.log" || true) error(s), $(grep -c '^W:' "$build/lintian.log" || true) warning(s)"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for f in usr/bin/tarnwick usr/bin/tarnwick-sim usr/share/man/man1/tarnwick.1.gz usr/share/man/man1/tarnwick-sim.1.gz \
         usr/share/doc/tarnwick/copyright usr/share/doc/tarnwick/changelog.gz \
         usr/share/bash-completion/completions/tarnwick; do
  [ -e "$root/$f" ] || { echo "package: $f is missing" >&2; exit 1; }
done
if dpkg-deb -c "$deb" | grep -Eq '_test|_bench|_fuzz|/tests/'; then
  echo "package: holds test or benchmark files:" >&2
  dpkg-deb -c "$deb" | grep -E '_test|_bench|_fuzz|/tests/' >&2
  exit 1
fi
"$root/usr/bin/tarnwick" --version
(cd "$root" && ./usr/bin/tarnwick check usr/share/doc/tarnwick/examples/qtr5100mm.txt)
# The completion file must at least parse.
bash -n "$root/usr/share/bash-completion/completions/tarnwick"
echo "package: $(basename "$deb") ok"
