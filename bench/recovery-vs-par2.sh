#!/usr/bin/env bash
# Recovery chunks against PAR2 (par2cmdline), in the same run and on the
# same files, with peak memory:
#   slice with 10 % recovery against the plain slice and `par2 create -r10`,
#   repair of 10 % lost chunks against `par2 repair` of the same loss,
# for a 200 MB file at 100 KB slices and a 1 GiB file at "100Mb ZIP".
#   bench/recovery-vs-par2.sh [QUARVEL]   default: build/bin/quarvel
# Files live under $TMPDIR (default /tmp); RUNS sets the timed runs (3).
# The commands compared run in turns, each after its preparation, so that
# the disk's slow drifts fall on all of them alike; the medians are shown.
# Needs hyperfine, /usr/bin/time and par2 (all in dev.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

quarvel=$(realpath "${1:-build/bin/quarvel}")
runs=${RUNS:-3}
[ -x "$quarvel" ] || { echo "no quarvel program at $quarvel; build it first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-recovery-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

. bench/lib.sh

printf '%-16s %-28s %10s %10s %8s %12s\n' shape step quarvel_s other_s ratio quarvel_KiB

measure() { # label bytes slice-size-argument slice-bytes
    local label=$1 length=$2 size=$3 bytes=$4
    local source="$work/original.bin" set="$work/set" par="$work/par"
    head -c "$length" /dev/urandom >"$source"
    local clean="rm -rf '$set' '$par' && mkdir '$par' && sync"
    local withRecovery plain par2
    { read -r withRecovery && read -r plain && read -r par2; } < <(interleaved "$clean" \
        "'$quarvel' slice '$source' --size '$size' --dir '$set' --yes --recovery 10%" \
        "'$quarvel' slice '$source' --size '$size' --dir '$set' --yes" \
        "split -b $bytes -a 5 '$source' '$par/chunk' && par2 create -q -q -r10 -n1 '$par/set.par2' '$par'/chunk* && sync")
    eval "$clean"
    local memory
    memory=$(peak_kib "$quarvel" slice "$source" --size "$size" --dir "$set" --yes --recovery 10%)
    printf '%-16s %-28s %10.2f %10.2f %8s %12s\n' "$label" "slice +10% / plain slice" \
        "$withRecovery" "$plain" "$(ratio "$withRecovery" "$plain")" "$memory"
    # The bytes the recovery chunks add: on a disk that bounds both slices,
    # the least the first ratio above can be.
    local bytes_ratio
    bytes_ratio=$(find "$set" -maxdepth 1 -type f \( -name 'chunk*' -o -name 'recovery*' \) \
        -printf '%s %f\n' | awk '{ all += $1 } /chunk/ { data += $1 } END { printf "%.2f", all / data }')
    printf '%-16s %-28s %10s %10s %8s\n' "$label" "bytes written +10% / plain" - - "$bytes_ratio"
    printf '%-16s %-28s %10.2f %10.2f %8s\n' "$label" "slice +10% / par2 create" \
        "$withRecovery" "$par2" "$(ratio "$par2" "$withRecovery")x faster"

    # The same chunks lost from both sets: every eleventh (9 %), which both
    # the recovery chunks and the PAR2 blocks of 10 % rebuild.
    split -b "$bytes" -a 5 "$source" "$par/chunk"
    par2 create -q -q -r10 -n1 "$par/set.par2" "$par"/chunk* >/dev/null
    local chunks lose=()
    chunks=$(ls "$set" | grep -c '^chunk')
    for ((i = 1; i <= chunks; i += 11)); do lose+=("$i"); done
    local restore="cp -a '$set' '$work/set.saved' && cp -a '$par' '$work/par.saved'"
    eval "$restore"
    local damage="rm -rf '$set' '$par' && cp -a '$work/set.saved' '$set' && cp -a '$work/par.saved' '$par'"
    for i in "${lose[@]}"; do
        damage+=" && rm -f '$set/chunk$i' '$(ls "$par"/chunk* | sed -n "${i}p")'"
    done
    damage+=" && sync"
    local repair par2repair
    { read -r repair && read -r par2repair; } < <(interleaved "$damage" \
        "'$quarvel' repair '$set'" \
        "par2 repair -q -q '$par/set.par2' && sync")
    eval "$damage"
    memory=$(peak_kib "$quarvel" repair "$set")
    printf '%-16s %-28s %10.2f %10.2f %8s %12s\n' "$label" "repair ${#lose[@]} lost / par2" \
        "$repair" "$par2repair" "$(ratio "$par2repair" "$repair")x faster" "$memory"
    rm -rf "$set" "$par" "$work/set.saved" "$work/par.saved" "$source"
}

measure "200MB@100KB" 200000000 102400 102400
measure "1GiB@100MbZIP" 1073741824 "100Mb ZIP" 100431872
