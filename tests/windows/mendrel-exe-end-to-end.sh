#!/usr/bin/env bash
# End to end: the real Mendrel.exe under wine, copied beside a chunk set and
# started from another folder, rebuilds the set byte for byte (chunk names in
# mixed case, an original's name in UTF-8), says "Splice Successful" and ends
# when it is answered; with a chunk missing it says "Splice Failed", leaves
# no output and ends; a set under the safe name the slicer offers for a name
# Windows refuses rebuilds, clearing what a killed rebuild left; a set with
# recovery chunks (sliced by the Linux quarvel) is rebuilt with a chunk lost
# or damaged, and one group over its share is said and writes nothing.
#   mendrel-exe-end-to-end.sh SESSION_DIR MENDREL_EXE QUARVEL
set -euo pipefail
session=$(realpath "$1")
mendrel_exe=$(realpath "$2")
quarvel=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
export DISPLAY=:$(head -n1 "$session/display")

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
source "$here/../support/desktop.sh"

work=$(mktemp -d)
mendrel_pid=
cleanup() {
    [ -n "$mendrel_pid" ] && kill "$mendrel_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# slice.dat as its writer lays it out: 64-byte records, the name after its
# 16-bit length, then four 32-bit little-endian integers.
record() { # bytes...
    local bytes=$1
    printf '%b' "$bytes"
    head -c $((64 - $(printf '%b' "$bytes" | wc -c))) /dev/zero
}
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
write_slice_dat() { # path name length count size last
    local name_bytes
    name_bytes=$(printf '%s' "$2" | od -An -tx1 -v | tr -d ' \n' | sed 's/../\\x&/g')
    {
        record "$(le16 "$(printf '%s' "$2" | wc -c)")$name_bytes"
        record "$(le32 "$3")"
        record "$(le32 "$4")"
        record "$(le32 "$5")"
        record "$(le32 "$6")"
    } >"$1"
}

# "Ω" lies outside Windows-1252, so record 1 holds the name's UTF-8 bytes.
name='Ωmega café.bin'
length=25000 size=10000
mkdir "$work/set" "$work/elsewhere"
head -c $length /dev/urandom >"$work/original"
dd if="$work/original" of="$work/set/chunk1" bs=$size count=1 status=none
dd if="$work/original" of="$work/set/Chunk2" bs=$size skip=1 count=1 status=none
dd if="$work/original" of="$work/set/CHUNK3" bs=$size skip=2 count=1 status=none
write_slice_dat "$work/set/slice.dat" "$name" $length 3 $size $((length % size))
cp "$mendrel_exe" "$work/set/Mendrel.exe"

# Starts Mendrel.exe from elsewhere, answers the box titled $1 with Return
# and waits for the program to end.
run_and_answer() { # title
    (cd "$work/elsewhere" && exec "$here/wine-run.sh" "$session" "$work/set/Mendrel.exe") \
        >/dev/null 2>&1 &
    mendrel_pid=$!
    local box
    box=$(timeout 60 xdotool search --sync --name "^$1\$" | head -n1) ||
        fail "no \"$1\" box; windows: $(xdotool search --name . getwindowname %@ 2>&1 || true)"
    timeout 10 xdotool windowfocus --sync "$box" key --clearmodifiers Return ||
        fail "could not answer the \"$1\" box"
    wait_until_ended "$mendrel_pid" Mendrel.exe
    mendrel_pid=
}

run_and_answer "Splice Successful"
cmp "$work/original" "$work/set/$name" || fail "rebuilt file differs"
echo "PASS: rebuilt \"$name\" byte for byte from its own folder"

rm "$work/set/$name" "$work/set/Chunk2"
run_and_answer "Splice Failed"
[ ! -e "$work/set/$name" ] || fail "a failed rebuild left its output"
[ -z "$(find "$work/set" -name '.*')" ] || fail "a failed rebuild left a temporary file"
echo "PASS: a missing chunk is reported and leaves nothing"

# The name the slicer offers for "aux.avi" (AUX is a device on Windows)
# rebuilds there, and a temporary file that a killed rebuild of it left is
# cleared on the way.
safe='_aux.avi'
dd if="$work/original" of="$work/set/Chunk2" bs=$size skip=1 count=1 status=none
write_slice_dat "$work/set/slice.dat" "$safe" $length 3 $size $((length % size))
head -c 5000 /dev/zero >"$work/set/.$safe.part0"
run_and_answer "Splice Successful"
cmp "$work/original" "$work/set/$safe" || fail "the set of the offered name was not rebuilt"
[ ! -e "$work/set/.$safe.part0" ] || fail "a killed rebuild's temporary file was left"
echo "PASS: the offered safe name rebuilds and a killed rebuild's leftover is cleared"

# A fresh set of a random original of $1 bytes cut every $2 bytes, with
# $3 % recovery chunks, and Mendrel.exe beside it.
recovery_set() { # length size percent
    rm -rf "$work/set" "$work/original"
    head -c "$1" /dev/urandom >"$work/original"
    "$quarvel" slice "$work/original" --size "$2" --dir "$work/set" --recovery "$3%" >/dev/null ||
        fail "quarvel could not slice with recovery chunks"
    cp "$mendrel_exe" "$work/set/Mendrel.exe"
}
# Every file of the set with its digest, hidden ones included.
set_state() { (cd "$work/set" && find . -type f -exec sha256sum {} + | sort); }

# 26 chunks and 3 recovery chunks: a lost chunk, then a damaged one.
for loss in lost damaged; do
    recovery_set 25000 1000 10
    if [ $loss = lost ]; then
        rm "$work/set/chunk7"
    else
        printf 'X' | dd of="$work/set/chunk12" bs=1 seek=500 conv=notrunc status=none
    fi
    before=$(set_state)
    run_and_answer "Splice Successful"
    cmp "$work/original" "$work/set/original" || fail "a set with a $loss chunk was not rebuilt"
    rm "$work/set/original"
    [ "$(set_state)" = "$before" ] || fail "the rebuild of a $loss chunk changed the set"
    echo "PASS: a $loss chunk is rebuilt from the recovery chunks, the set left as it was"
done

# 301 chunks in two interleaved groups of 16 and 15 recovery chunks: 18 odd
# chunks are all of the first group.
recovery_set 30037 100 10
for i in $(seq 1 2 35); do rm "$work/set/chunk$i"; done
before=$(set_state)
run_and_answer "Splice Failed"
[ ! -e "$work/set/original" ] || fail "a set that cannot be rebuilt left an output"
[ "$(set_state)" = "$before" ] || fail "a set that cannot be rebuilt was changed"
echo "PASS: a group over its share is reported and nothing is written"
