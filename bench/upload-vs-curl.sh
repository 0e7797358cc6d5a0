#!/usr/bin/env bash
# Upload speed of quarvel against curl -T on one chunk set, to local servers
# (pyftpdlib plain and with explicit TLS, asyncssh SFTP) on 127.0.0.1, in the
# same run. quarvel reads every file's size back after it is stored; curl
# does not.
#   bench/upload-vs-curl.sh [QUARVEL]   default: build/bin/quarvel
# SET chooses the set: "large" (default) is 1 GiB in "100Mb ZIP" chunks,
# "many" is 2,000 chunks of 100 KB, where the round trips per file dominate.
# SERVERS names the servers to use (default "plain tls sftp").
# The set is sliced once; then `quarvel upload DIR --all` and curl -T of the
# same files take turns, RUNS times each (default 5), each on an emptied
# server folder, and the medians are compared: on a shared machine the
# turns keep a slow minute from falling on one side only. Files live under
# $TMPDIR (default /tmp).
# Per file over a kept connection, quarvel costs EPSV, STOR (two replies),
# RNFR, RNTO and MLST or SIZE on FTP (curl: EPSV and STOR); open, writes,
# close and rename on SFTP (curl: open, writes, close), whose sizes are read
# back by listings of the folder, about one per doubling of the set. libcurl 7.88 leaves a transfer without a socket to wait on after
# an FTP server's EPSV reply, and curl -T then sleeps up to a second per
# file; quarvel's transfer worker does not, so the FTP ratios fall below 1
# for many files.
# Needs curl, python3-pyftpdlib and python3-asyncssh (all in dev.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

quarvel=$(realpath "${1:-build/bin/quarvel}")
servers=$(realpath tests/support/servers)
runs=${RUNS:-5}
[ -x "$quarvel" ] || { echo "no quarvel program at $quarvel; build it first" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-upload-bench.XXXXXX")
pids=()
cleanup() {
    # Each server ends when its standard input closes.
    exec 7>&- 8>&- 9>&- || true
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

source="$work/original.bin"
set_dir="$work/set"
case "${SET:-large}" in
large) length=$((1 << 30)) size="100Mb ZIP" ;;
many) length=$((2000 * 102400)) size="100Kb" ;;
*) echo "SET is large or many, not ${SET}" >&2; exit 2 ;;
esac
head -c "$length" /dev/urandom >"$source"
"$quarvel" slice "$source" --size "$size" --dir "$set_dir" --yes

user=bench
password=bench-Pa55word
export QUARVEL_FTP_PASSWORD=$password

# start NAME FD SCRIPT ARGS...: runs a server, its input held open on FD,
# and waits for its READY line.
start() {
    local name=$1 fd=$2
    shift 2
    mkdir -p "$work/$name"
    mkfifo "$work/$name.in"
    /usr/bin/python3 "$servers/$1" "${@:2}" <"$work/$name.in" >"$work/$name.out" 2>/dev/null &
    pids+=($!)
    eval "exec $fd>\"$work/$name.in\""
    until grep -q READY "$work/$name.out" 2>/dev/null; do sleep 0.2; done
}
value() { awk -v key="$2" '$1 == key { print $2 }' "$work/$1.out"; }

start plain 7 ftp_server.py "$work/plain" plain "$user" "$password"
start tls 8 ftp_server.py "$work/tls" tls "$user" "$password"
start sftp 9 sftp_server.py "$work/sftp" "$work/hostkey" "$user" "$password"

# settings NAME HOST SECURITY: a settings file for quarvel in its own home.
settings() {
    mkdir -p "$work/home-$1/Brevanta"
    cat >"$work/home-$1/Brevanta/Quarvel.ini" <<INI
[Settings]
FTPhost=$2
FTPuserID=$user
FTPsecurity=$3
FTPcafile=$(value tls CA)
FTPhostkey=$(value sftp FINGERPRINT)
INI
}
settings plain "127.0.0.1:$(value plain PORT)" none
settings tls "127.0.0.1:$(value tls PORT)" tls
settings sftp "sftp://127.0.0.1:$(value sftp PORT)" none

files=$(cd "$set_dir" && ls | sed "s|^|$set_dir/|" | paste -sd, -)
declare -A curl_url curl_options
curl_url[plain]="ftp://127.0.0.1:$(value plain PORT)/"
curl_url[tls]="ftp://127.0.0.1:$(value tls PORT)/"
curl_options[tls]="--ssl-reqd --cacert $(value tls CA)"
curl_url[sftp]="sftp://127.0.0.1:$(value sftp PORT)/~/"
curl_options[sftp]="--insecure" # the baseline pins no key; quarvel does

# Seconds that a command takes, on a freshly emptied server folder.
seconds() {
    local root=$1 command=$2 start end
    rm -rf "$root"/* "$root"/.[!.]*
    start=$(date +%s.%N)
    eval "$command" >/dev/null || { echo "failed: $command" >&2; exit 1; }
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-6s %6s %16s %13s %7s %7s\n' server files quarvel_median_s curl_median_s ratio target
for name in ${SERVERS:-plain tls sftp}; do
    root="$work/$name"
    upload="XDG_CONFIG_HOME='$work/home-$name' '$quarvel' upload '$set_dir' --all"
    curl="curl -sS -u '$user:$password' ${curl_options[$name]:-} -T '{$files}' '${curl_url[$name]}'"
    quarvel_times="" curl_times=""
    for _ in $(seq "$runs"); do
        quarvel_times+=" $(seconds "$root" "$upload")"
        curl_times+=" $(seconds "$root" "$curl")"
    done
    [ "$(ls "$root" | wc -l)" -eq "$(ls "$set_dir" | wc -l)" ] ||
        { echo "$name: curl left $(ls "$root" | wc -l) files" >&2; exit 1; }
    q=$(echo $quarvel_times | median) c=$(echo $curl_times | median)
    awk -v name="$name" -v n="$(ls "$set_dir" | wc -l)" -v q="$q" -v c="$c" 'BEGIN {
        r = q / c
        printf "%-6s %6d %16.3f %13.3f %7.2f %7s   %s\n", name, n, q, c, r, "<=1.1", (r <= 1.1 ? "met" : "MISSED") }'
done
