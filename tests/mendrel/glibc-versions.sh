#!/usr/bin/env bash
# Mendrel must start on desktops whose C library is older than the build
# machine's: no dynamic symbol of it may ask for a version above MAX. A
# program without dynamic symbols (linked statically) asks for none.
#   glibc-versions.sh PROGRAM MAX        e.g. glibc-versions.sh Mendrel 2.31
set -euo pipefail
program=$1 max=$2

if ! table=$(objdump -T "$program" 2>&1); then
    grep -q 'not a dynamic object' <<<"$table" || {
        echo "FAIL: objdump -T $program: $table" >&2
        exit 1
    }
    echo "PASS: $program has no dynamic symbols"
    exit 0
fi
newest=$( (grep -o 'GLIBC_[0-9][0-9.]*' <<<"$table" || true) | sed 's/GLIBC_//' | sort -uV | tail -n1)
if [ -n "$newest" ] && [ "$(printf '%s\n%s\n' "$newest" "$max" | sort -V | tail -n1)" != "$max" ]; then
    echo "FAIL: $program needs GLIBC_$newest, above $max:" >&2
    grep -E "GLIBC_$newest\b" <<<"$table" >&2
    exit 1
fi
echo "PASS: $program needs at most GLIBC_${newest:-none}"
