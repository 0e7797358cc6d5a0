#!/usr/bin/env bash
# What mailing costs quarvel: a 100 MiB file sliced at 100 MiB (one full
# chunk, the empty last chunk, then the additional files: three messages),
# once without mail and once with --mail-to to a local sink (bench/
# smtp_sink.py, plain SMTP on 127.0.0.1 that discards what it reads), in the
# same run.
#   bench/mail-100mb.sh [QUARVEL]   default: build/bin/quarvel
# /usr/bin/time -v gives the CPU time (user + system) and the peak memory of
# each command, averaged over RUNS runs (default 3); hyperfine, when present,
# the wall time. The difference of the two rows is the mail's own cost.
# Files live under $TMPDIR (default /tmp). Needs time (and hyperfine), in dev.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

quarvel=$(realpath "${1:-build/bin/quarvel}")
sink=$(realpath bench/smtp_sink.py)
runs=${RUNS:-3}
[ -x "$quarvel" ] || { echo "no quarvel program at $quarvel; build it first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-mail-bench.XXXXXX")
sink_pid=
cleanup() {
    # The sink ends when its standard input closes.
    exec 9>&- || true
    [ -z "$sink_pid" ] || wait "$sink_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

size=$((100 << 20))
source="$work/Movie.avi"
head -c "$size" /dev/urandom >"$source"

mkfifo "$work/sink.in"
/usr/bin/python3 "$sink" <"$work/sink.in" >"$work/sink.out" &
sink_pid=$!
exec 9>"$work/sink.in"
until grep -q READY "$work/sink.out" 2>/dev/null; do sleep 0.2; done
port=$(awk '$1 == "PORT" { print $2 }' "$work/sink.out")

# The sink takes any login; the password travels as the command line's would.
mkdir -p "$work/home/Brevanta"
cat >"$work/home/Brevanta/Quarvel.ini" <<INI
[Mail]
Server=127.0.0.1
Port=$port
Security=none
User=bench
From=bench@example.org
INI
export XDG_CONFIG_HOME="$work/home" XDG_DATA_HOME="$work/data" QUARVEL_SMTP_PASSWORD=bench

slice="'$quarvel' slice '$source' --size $size --dir '$work/out' --yes"
mail="$slice --mail-to bob@example.org >/dev/null"

# measure COMMAND: mean wall, user and system seconds and the largest peak
# resident set (KiB) of RUNS runs of /usr/bin/time -v.
measure() {
    local run
    : >"$work/times"
    for ((run = 0; run < runs; run++)); do
        rm -rf "$work/out"
        sync
        /usr/bin/time -v -o "$work/time.txt" bash -c "exec $1"
        awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); w = 0
                                               for (i = 1; i <= n; i++) w = w * 60 + p[i] }
                    /User time/ { u = $2 } /System time/ { s = $2 }
                    /Maximum resident set size/ { r = $2 }
                    END { print w, u, s, r }' "$work/time.txt" >>"$work/times"
    done
    awk '{ w += $1; u += $2; s += $3; if ($4 > r) r = $4 }
         END { printf "%.3f %.3f %.3f %.3f %d\n", w / NR, u / NR, s / NR, (u + s) / NR, r }' \
        "$work/times"
}

read -r slice_wall slice_user slice_sys slice_cpu slice_rss < <(measure "$slice")
before=$(grep -c MESSAGE "$work/sink.out" || true)
read -r mail_wall mail_user mail_sys mail_cpu mail_rss < <(measure "$mail")
# Every run must have delivered its three messages, or the figures mean nothing.
delivered=$(($(grep -c MESSAGE "$work/sink.out") - before))
[ "$delivered" -eq $((3 * runs)) ] ||
    { echo "the sink took $delivered messages, not $((3 * runs))" >&2; exit 1; }
largest=$(awk '$1 == "MESSAGE" && $2 > m { m = $2 } END { print m }' "$work/sink.out")

echo "100 MiB source, slice size $size bytes; largest message $largest bytes; $runs runs each"
awk -v slice="$slice_wall $slice_user $slice_sys $slice_cpu $slice_rss" \
    -v mail="$mail_wall $mail_user $mail_sys $mail_cpu $mail_rss" 'BEGIN {
    split(slice, a, " "); split(mail, b, " ")
    printf "%-10s %8s %8s %8s %8s %12s\n", "command", "wall_s", "user_s", "sys_s", "cpu_s",
        "max_rss_MiB"
    printf "%-10s %8.3f %8.3f %8.3f %8.3f %12.1f\n", "slice", a[1], a[2], a[3], a[4], a[5] / 1024
    printf "%-10s %8.3f %8.3f %8.3f %8.3f %12.1f\n", "slice+mail", b[1], b[2], b[3], b[4],
        b[5] / 1024
    printf "%-10s %8.3f %8.3f %8.3f %8.3f %12.1f\n", "mail only", b[1] - a[1], b[2] - a[2],
        b[3] - a[3], b[4] - a[4], (b[5] - a[5]) / 1024 }'

if command -v hyperfine >/dev/null; then
    echo
    hyperfine --style basic --runs "$runs" --prepare "rm -rf '$work/out' && sync" \
        -n slice "$slice" -n slice+mail "$mail"
fi
