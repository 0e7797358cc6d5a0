#!/usr/bin/env bash
# Runs a Windows program of the tests in the session of wine-session.sh:
#   wine-run.sh DIR PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
dir=$1
shift
export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=:$(head -n1 "$dir/display")
exec wine "$@" </dev/null
