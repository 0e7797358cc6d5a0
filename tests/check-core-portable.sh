#!/usr/bin/env bash
# Compiles every source of core/ outside platform/ for Windows, syntax only:
# POSIX calls belong behind the platform seam.
#   check-core-portable.sh MINGW_CXX CORE_SOURCE_DIR CORE_BINARY_DIR
set -euo pipefail
compiler=$1 source=$2 binary=$3
status=0
while IFS= read -r file; do
    "$compiler" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I"$source" -I"$binary" "$file" ||
        status=1
done < <(find "$source" -path "$source/platform" -prune -o -name '*.cpp' -print | sort)
exit $status
