#!/usr/bin/env bash
# End to end: the real Mendrel under a private Xvfb, copied beside a chunk set
# and started from another folder (as a file manager may), rebuilds the set in
# its own folder, shows "Splice Successful", ends when it is answered;
# then (unless told "no") Mendrel must link neither Qt nor libstdc++.
#   mendrel-end-to-end.sh MENDREL WRITESLICEDAT yes|no
set -euo pipefail
mendrel=$(realpath "$1")
write_slice_dat=$(realpath "$2")
check_links=${3:-yes}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
source "$(dirname "$(realpath "$0")")/../support/desktop.sh"

work=$(mktemp -d)
xvfb_pid=
mendrel_pid=
cleanup() {
    [ -n "$mendrel_pid" ] && kill "$mendrel_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [ "$check_links" = yes ]; then
    # A static program has none to list ("not a dynamic executable").
    links=$(ldd "$mendrel" 2>&1 || true)
    echo "$links"
    if grep -Ei 'libQt|libstdc\+\+|libfltk' <<<"$links"; then
        fail "Mendrel links a library it must carry inside itself"
    fi
fi

# A chunk set of 12 full chunks and a short 13th, cut with dd like split.
mkdir "$work/set"
head -c 123457 /dev/urandom >"$work/Holiday Film.avi"
size=10000
count=$((123457 / size + 1))
for ((i = 1; i <= count; i++)); do
    dd if="$work/Holiday Film.avi" of="$work/set/chunk$i" bs=$size skip=$((i - 1)) count=1 status=none
done
"$write_slice_dat" "$work/set/slice.dat" "Holiday Film.avi" 123457 $count $size $((123457 % size))

start_xvfb "$work"

cp "$mendrel" "$work/set/Mendrel"
(cd "$work" && exec "$work/set/Mendrel") &
mendrel_pid=$!

# The result box appears after Timer1 (2 s) and the rebuild.
box=$(timeout 30 xdotool search --sync --name '^Splice Successful$' | head -n1) ||
    fail "no \"Splice Successful\" box; windows: $(xdotool search --name . getwindowname %@ 2>&1 || true)"
timeout 10 xdotool windowfocus --sync "$box" key --clearmodifiers Return ||
    fail "could not answer the box"

wait_until_ended "$mendrel_pid" Mendrel
mendrel_pid=

cmp "$work/Holiday Film.avi" "$work/set/Holiday Film.avi" || fail "rebuilt file differs"
echo "PASS: rebuilt $count chunks byte for byte; Mendrel ended"
