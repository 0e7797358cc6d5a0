#!/usr/bin/env bash
# Compiles every source of core/ outside platform/ for Windows, syntax only:
# POSIX calls belong behind the platform seam. isal/ is the Linux slicer's
# encoder over a Linux library, which Mendrel.exe does without.
#   check-core-portable.sh MINGW_CXX SOURCE_ROOT BINARY_ROOT XXHASH_HEADER
set -euo pipefail
compiler=$1 root=$2 binary=$3 xxhash=$4
source=$root/core
# The digest header alone, not the rest of the host's /usr/include.
headers=$(mktemp -d)
trap 'rm -rf "$headers"' EXIT
ln -s "$xxhash" "$headers/xxhash.h"
status=0
while IFS= read -r file; do
    # A file built for a vector extension gets it here too, as in the build.
    extra=()
    [[ $file == *Avx2.cpp ]] && extra=(-mavx2)
    [[ $file == *Avx512.cpp ]] && extra=(-mavx512f)
    "$compiler" -std=c++20 -fsyntax-only -Wall -Wextra -Werror "${extra[@]}" -I"$root" \
        -I"$binary" -idirafter "$headers" "$file" || status=1
done < <(find "$source" \( -path "$source/platform" -o -path "$source/isal" \) -prune -o -name '*.cpp' \
    -print | sort)
exit $status
