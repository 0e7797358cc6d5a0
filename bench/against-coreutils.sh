#!/usr/bin/env bash
# Speed and peak memory of quarvel against split, xxhsum and cat, in the same
# run: slicing against `split -b`, verifying against `xxhsum -H2` of the
# chunks, splicing against `cat chunk1 .. chunkN`, with
# digests on (quarvel always takes them), in two shapes:
#   a 1 GiB file at the "100Mb ZIP" preset (11 chunks), and
#   a 200 MB file at 100 KB slices (about 2,000 chunks), and
#   an 80 MB file at 10 KB slices (8,000 chunks: a lookup per chunk must stay cheap).
#   bench/against-coreutils.sh [QUARVEL]   default: build/bin/quarvel
# quarvel says "Finished" only once the data is on the disk, so split and cat
# are timed with a `sync` after them too; the verdict uses that fair pair and
# the bare ratio is shown beside it. The files live under $TMPDIR (default
# /tmp), which should lie on the disk being measured; RUNS sets the timed runs.
# The compared commands run in turns (interleaved), and medians are shown.
# Needs hyperfine, xxhsum and /usr/bin/time (all in dev.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

quarvel=$(realpath "${1:-build/bin/quarvel}")
runs=${RUNS:-5}
[ -x "$quarvel" ] || { echo "no quarvel program at $quarvel; build it first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
set_dir="$work/set"
split_dir="$work/split"

. bench/lib.sh

verdict() {
    awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "met" : "MISSED") }'
}

printf '%-22s %-6s %9s %9s %9s %10s %6s %7s %12s %12s\n' shape step quarvel_s tool_s \
    tool+sync ratio_sync bare target quarvel_KiB tool_KiB

measure() { # label bytes-of-file slice-size-argument slice-bytes
    local label=$1 length=$2 size=$3 bytes=$4
    local source="$work/original.bin"
    head -c "$length" /dev/urandom >"$source"

    # Slicing: every command starts on an empty folder with nothing left to write back.
    local clean="rm -rf '$set_dir' '$split_dir' && mkdir '$split_dir' && sync"
    local q s ss
    { read -r q && read -r s && read -r ss; } < <(interleaved "$clean" \
        "'$quarvel' slice '$source' --size '$size' --dir '$set_dir' --yes" \
        "split -b $bytes -a 5 '$source' '$split_dir/chunk'" \
        "split -b $bytes -a 5 '$source' '$split_dir/chunk' && sync")
    eval "$clean"
    local q_rss s_rss
    q_rss=$(peak_kib "$quarvel" slice "$source" --size "$size" --dir "$set_dir" --yes)
    s_rss=$(peak_kib split -b "$bytes" -a 5 "$source" "$split_dir/chunk")
    local r
    r=$(ratio "$q" "$ss")
    printf '%-22s %-6s %9.3f %9.3f %9.3f %10s %6s %7s %12s %12s   %s\n' "$label" slice "$q" "$s" \
        "$ss" "$r" "$(ratio "$q" "$s")" "<=1.0" "$q_rss" "$s_rss" "$(verdict "$r" 1.0)"

    # Verifying: quarvel checks every chunk against its digest; xxhsum hashes
    # the same chunk files (the shell expands their names, in chunk order or
    # not, which costs xxhsum nothing).
    local xxh_all="xxhsum -H2 '$set_dir'/chunk* >/dev/null"
    { read -r q && read -r s; } < <(interleaved true "'$quarvel' verify '$set_dir'" "$xxh_all")
    q_rss=$(peak_kib "$quarvel" verify "$set_dir")
    s_rss=$(peak_kib sh -c "$xxh_all")
    r=$(ratio "$q" "$s")
    printf '%-22s %-6s %9.3f %9.3f %9s %10s %6s %7s %12s %12s   %s\n' "$label" verify "$q" "$s" \
        - "$r" "$r" "<=1.1" "$q_rss" "$s_rss" "$(verdict "$r" 1.1)"

    # Splicing: quarvel rebuilds inside the set, cat writes beside it. The
    # shell expands split's names (chunkaaaaa ..) in their order, so that
    # 8,000 of them never pass through an argument list of ours.
    local name
    name=$(basename "$source")
    local cat_all="cat '$split_dir'/chunk* > '$work/cat.out'"
    local tidy="rm -f '$set_dir/$name' '$work/cat.out' && sync"
    { read -r q && read -r s && read -r ss; } < <(interleaved "$tidy" \
        "'$quarvel' splice '$set_dir'" "$cat_all" "$cat_all && sync")
    eval "$tidy"
    q_rss=$(peak_kib "$quarvel" splice "$set_dir")
    s_rss=$(peak_kib sh -c "$cat_all")
    r=$(ratio "$q" "$ss")
    printf '%-22s %-6s %9.3f %9.3f %9.3f %10s %6s %7s %12s %12s   %s\n' "$label" splice "$q" "$s" \
        "$ss" "$r" "$(ratio "$q" "$s")" "<=1.0" "$q_rss" "$s_rss" "$(verdict "$r" 1.0)"
    cmp -s "$set_dir/$name" "$source" || { echo "the rebuilt file differs" >&2; exit 1; }
    rm -rf "$source" "$set_dir" "$split_dir" "$work/cat.out"
    mkdir -p "$split_dir"
}

mkdir -p "$split_dir"
measure "1 GiB, 100Mb ZIP" $((1 << 30)) "100Mb ZIP" 100431872
measure "200 MB, 100 KB" 200000000 102400 102400
measure "80 MB, 8,000 chunks" 81920000 10240 10240
