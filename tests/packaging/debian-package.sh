#!/usr/bin/env bash
# Builds the Debian package from the build into a temporary folder and checks
# its control fields, the dependencies computed from the binaries, the links
# in it, and that lintian finds no error.
#   debian-package.sh BUILD-DIR
# Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail
build=$(realpath "$1")

. "$(dirname "$0")/checks.sh"
require_tools cpack dpkg-deb dpkg-shlibdeps lintian

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" ||
    { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
debs=("$work"/quarvel_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no quarvel_*.deb"
deb=${debs[0]}

dpkg-deb --field "$deb"
for field in Maintainer Section Description Homepage; do
    [ -n "$(dpkg-deb --field "$deb" "$field")" ] || fail "the package has no $field"
done
# dpkg-shlibdeps names the libraries' packages; Qt and libsodium must be among
# them, or the package would install on a machine that cannot run it.
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libsodium23 libc6; do
    grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

contents=$(dpkg-deb --contents "$deb")
grep -q ' ./usr/bin/slice -> \.\./lib/quarvel/slice$' <<<"$contents" ||
    fail "the package lacks the relative link usr/bin/slice"
grep -q ' ./usr/lib/quarvel/Mendrel$' <<<"$contents" || fail "the package lacks Mendrel"

lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian finds errors"
echo "Debian package OK: $(basename "$deb")"
