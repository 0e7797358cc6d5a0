#!/usr/bin/env bash
# The wine tests' surroundings, set up once before them and taken down after:
#   wine-session.sh start DIR   a private Xvfb, a fresh wine prefix DIR/prefix,
#                               a wineserver that outlives the tests
#   wine-session.sh stop DIR    ends the wineserver and Xvfb, leaves nothing
# Every process started here has its standard streams closed: one holding
# CTest's pipe would keep CTest waiting for ever.
set -euo pipefail
action=$1 dir=$2
export WINEPREFIX=$dir/prefix WINEDEBUG=-all
# No offer to download Mono or Gecko into the fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
source "$(dirname "$(realpath "$0")")/../support/desktop.sh"

case "$action" in
start)
    [ -d "$dir/prefix" ] && WINEPREFIX=$dir/prefix wineserver -k 2>/dev/null || true
    [ -f "$dir/xvfb.pid" ] && kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
    rm -rf "$dir"
    mkdir -p "$dir"
    start_xvfb "$dir"
    echo "$xvfb_pid" >"$dir/xvfb.pid"
    mkdir "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1 || fail "the wineserver did not start"
    wineboot --init </dev/null >/dev/null 2>&1 || fail "wineboot could not make the prefix"
    # Unmanaged windows: a hidden window then costs no wait for a window manager.
    # On a busy machine the fresh prefix's first reg call can fail: try again.
    for attempt in 1 2 3 4; do
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
            </dev/null >/dev/null 2>&1 && break
        [ "$attempt" -lt 4 ] || fail "could not set Managed=N"
        sleep 2
    done
    ;;
stop)
    if [ -d "$dir/prefix" ]; then
        wineserver -k </dev/null >/dev/null 2>&1 || true
        wineserver -w </dev/null >/dev/null 2>&1 || true
    fi
    [ -f "$dir/xvfb.pid" ] && kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
    rm -f "$dir/xvfb.pid"
    ;;
*)
    sed -n '2,6p' "$0"
    exit 2
    ;;
esac
