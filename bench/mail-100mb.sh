#!/usr/bin/env bash
# What mailing costs quarvel. First a 100 MiB file sliced at 100 MiB (one full
# chunk, the empty last chunk, then the additional files: three messages),
# once without mail and once with --mail-to to a local sink (bench/
# smtp_sink.py, plain SMTP on 127.0.0.1 that discards what it reads), in the
# same run; then 200 small messages over STARTTLS (below).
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

# Many small messages over STARTTLS: a set of 200 chunks of 100 KB (the last
# one byte short) mailed by `quarvel mail` on one connection and one login,
# against one connection per message as mailing was before: one curl per
# chunk, which builds and base64-encodes the same MIME message itself and
# pays for its own start, TLS handshake and AUTH. Both talk to the same sink,
# which requires STARTTLS; the sink's own CPU is in neither figure.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$work/key.pem" -out "$work/cert.pem" \
    >/dev/null 2>&1
mkfifo "$work/tls-sink.in"
/usr/bin/python3 "$sink" --starttls "$work/cert.pem" "$work/key.pem" \
    <"$work/tls-sink.in" >"$work/tls-sink.out" &
tls_sink_pid=$!
exec 8>"$work/tls-sink.in"
stop_tls_sink() {
    exec 8>&- || true
    wait "$tls_sink_pid" 2>/dev/null || true
    cleanup
}
trap stop_tls_sink EXIT
until grep -q READY "$work/tls-sink.out" 2>/dev/null; do sleep 0.2; done
tls_port=$(awk '$1 == "PORT" { print $2 }' "$work/tls-sink.out")
cat >"$work/home/Brevanta/Quarvel.ini" <<INI
[Mail]
Server=127.0.0.1
Port=$tls_port
Security=starttls
User=bench
From=bench@example.org
CaFile=$work/cert.pem
INI

chunk=102400
chunks=200
head -c $((chunk * chunks - 1)) /dev/urandom >"$work/Small.bin"
rm -rf "$work/small"
"$quarvel" slice "$work/Small.bin" --size $chunk --dir "$work/small" --yes >/dev/null

cat >"$work/per-message.sh" <<SCRIPT
for ((c = 1; c <= $chunks; c++)); do
    curl -sS --ssl-reqd --cacert '$work/cert.pem' --user bench:bench \\
        --mail-from bench@example.org --mail-rcpt bob@example.org \\
        -H "Subject: Small.bin - Chunk \$c of $chunks" -F "=@$work/small/chunk\$c;encoder=base64" \\
        smtp://127.0.0.1:$tls_port >/dev/null || exit 1
done
SCRIPT
one_connection="'$quarvel' mail '$work/small' --to bob@example.org --chunks 1-$chunks >/dev/null"
per_message="bash '$work/per-message.sh'"

# A mail run purges nothing: measure's rm of out does no harm.
before=$(grep -c MESSAGE "$work/tls-sink.out" || true)
connections() { grep -c CONNECTION "$work/tls-sink.out" || true; }
opened=$(connections)
read -r one_wall one_user one_sys one_cpu one_rss < <(measure "$one_connection")
one_connections=$((($(connections) - opened) / runs))
opened=$(connections)
read -r per_wall per_user per_sys per_cpu per_rss < <(measure "$per_message")
per_connections=$((($(connections) - opened) / runs))
delivered=$(($(grep -c MESSAGE "$work/tls-sink.out") - before))
[ "$delivered" -eq $((2 * chunks * runs)) ] ||
    { echo "the TLS sink took $delivered messages, not $((2 * chunks * runs))" >&2; exit 1; }

echo
echo "$chunks chunks of $chunk bytes over STARTTLS; $runs runs each; per message in ms"
awk -v one="$one_wall $one_cpu $one_connections" -v per="$per_wall $per_cpu $per_connections" \
    -v n="$chunks" 'BEGIN {
    split(one, a, " "); split(per, b, " ")
    printf "%-14s %11s %8s %8s %12s %12s\n", "way", "connections", "wall_s", "cpu_s",
        "wall_ms/msg", "cpu_ms/msg"
    printf "%-14s %11d %8.3f %8.3f %12.2f %12.2f\n", "quarvel mail", a[3], a[1], a[2],
        1000 * a[1] / n, 1000 * a[2] / n
    printf "%-14s %11d %8.3f %8.3f %12.2f %12.2f\n", "curl each", b[3], b[1], b[2],
        1000 * b[1] / n, 1000 * b[2] / n }'
