# Helpers shared by the benchmarks; each script sets $work and $runs first.

# Mean seconds of row N of hyperfine's CSV export.
mean_of() {
    awk -F, -v row="$2" 'NR == row + 1 { print $2 }' "$1"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

# Peak resident set size in KiB of one run.
peak_kib() {
    /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}

median() {
    tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# interleaved PREPARE COMMAND...: the commands run in turns, $runs times,
# each after PREPARE, so that the disk's slow drifts fall on all of them
# alike; prints each command's median seconds, one per line.
interleaved() {
    local prepare=$1
    shift
    local times=() r i command
    for ((r = 0; r < runs; r++)); do
        i=0
        for command in "$@"; do
            hyperfine --style none --runs 1 --prepare "$prepare" --export-csv "$work/one.csv" \
                "$command" >/dev/null
            times[i]+="$(mean_of "$work/one.csv" 1) "
            i=$((i + 1))
        done
    done
    for i in "${!times[@]}"; do median <<<"${times[i]}"; done
}
