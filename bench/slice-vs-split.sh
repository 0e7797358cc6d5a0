#!/usr/bin/env bash
# Slicing speed and peak memory of quarvel against split, on one 1 GiB file,
# at the ZIP preset and the floppy preset, in the same run.
#   bench/slice-vs-split.sh [QUARVEL]   default: build/bin/quarvel
# The file lives in a temporary directory under $TMPDIR (default /tmp), which
# should lie on the disk being measured; RUNS sets the timed runs per command.
# Needs hyperfine and /usr/bin/time (both in dev.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

quarvel=$(realpath "${1:-build/bin/quarvel}")
runs=${RUNS:-5}
[ -x "$quarvel" ] || { echo "no quarvel program at $quarvel; build it first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
source="$work/original.bin"
out="$work/out"
head -c $((1 << 30)) /dev/urandom >"$source"

# Peak resident set size in KiB of one run, started on an empty directory.
peak_kib() {
    rm -rf "$out" && mkdir "$out" && sync
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}

# Mean seconds of one command from hyperfine's CSV export (row 2, column 2).
mean_of() {
    awk -F, -v row="$2" 'NR == row + 1 { print $2 }' "$1"
}

printf '%-8s %10s %10s %6s %7s %7s %16s %16s\n' preset quarvel_s split_s ratio target verdict \
    quarvel_peak_KiB split_peak_KiB
for preset in "100Mb ZIP:100431872:0.8" "1.44Mb:1457664:1.0"; do
    IFS=: read -r name bytes target <<<"$preset"
    # Both start on an empty directory with nothing left to write back, so
    # neither pays for the other's dirty pages.
    hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
        --prepare "rm -rf '$out' && mkdir '$out' && sync" \
        "'$quarvel' slice '$source' --size '$name' --dir '$out' --yes" \
        "split -b $bytes '$source' '$out/chunk'" >/dev/null
    quarvel_s=$(mean_of "$work/times.csv" 1)
    split_s=$(mean_of "$work/times.csv" 2)
    ratio=$(awk -v q="$quarvel_s" -v s="$split_s" 'BEGIN { printf "%.2f", q / s }')
    quarvel_rss=$(peak_kib "$quarvel" slice "$source" --size "$name" --dir "$out" --yes)
    split_rss=$(peak_kib split -b "$bytes" "$source" "$out/chunk")
    verdict=$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t ? "met" : "MISSED") }')
    printf '%-8s %10.3f %10.3f %6s %7s %7s %16s %16s\n' "${name%% *}" "$quarvel_s" "$split_s" \
        "$ratio" "<=$target" "$verdict" "$quarvel_rss" "$split_rss"
done
