#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under /usr, as the package does,
# and checks the tree: exactly the expected files, bin/ links that resolve
# into lib/quarvel/ beside Mendrel, a desktop entry and AppStream file that
# the validators accept, and an installed quarvel that copies its Mendrel
# into a chunk set.
#   installed-tree.sh BUILD-DIR REBUILD-PROGRAM...
# Exits 77 (skipped) when a validator is missing.
set -euo pipefail
build=$(realpath "$1")
shift
rebuild_programs=("$@")
app_id=com.brevanta.Quarvel

. "$(dirname "$0")/checks.sh"
require_tools desktop-file-validate appstreamcli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$work/root/usr"

# Exactly these files and links; anything else would ship unnoticed.
expected="bin/quarvel
bin/slice
lib/quarvel/Readme.txt
lib/quarvel/quarvel
lib/quarvel/quarvel-full
lib/quarvel/slice
share/applications/$app_id.desktop
share/doc/quarvel/changelog.gz
share/doc/quarvel/copyright
share/lintian/overrides/quarvel"
for size in 16 32 48 64 128 256; do
    expected+=$'\n'"share/icons/hicolor/${size}x${size}/apps/$app_id.png"
done
expected+="
share/icons/hicolor/scalable/apps/$app_id.svg
share/man/man1/quarvel.1.gz
share/man/man1/slice.1.gz
share/metainfo/$app_id.metainfo.xml"
actual=$(cd "$usr" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
for program in "${rebuild_programs[@]}"; do
    expected+=$'\n'"lib/quarvel/$program"
done
expected=$(LC_ALL=C sort <<<"$expected")
if [ "$actual" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the installed tree differs from the expected one (< expected, > installed)"
fi
[ -z "$(find "$work/root" -mindepth 1 -maxdepth 1 ! -name usr)" ] ||
    fail "something was installed outside the prefix"

# The slicer copies Mendrel from the folder of its resolved executable, so the
# links must be relative (the tree may be unpacked anywhere) and lead into
# the folder that holds Mendrel.
for program in slice quarvel; do
    link="$usr/bin/$program"
    [ -L "$link" ] || fail "bin/$program is not a link"
    target=$(readlink "$link")
    [ "${target#/}" = "$target" ] || fail "bin/$program links to an absolute path: $target"
    [ "$(realpath "$link")" = "$usr/lib/quarvel/$program" ] ||
        fail "bin/$program does not lead to lib/quarvel/$program"
    [ -x "$usr/lib/quarvel/$program" ] || fail "lib/quarvel/$program is not executable"
done
[ -x "$usr/lib/quarvel/Mendrel" ] || fail "lib/quarvel/Mendrel is not executable"

# The same path through the link, run for real: quarvel started as bin/quarvel
# must put the rebuild programs of lib/quarvel/ into the chunk set.
head -c 2500 /dev/urandom >"$work/Letter.txt"
"$usr/bin/quarvel" slice "$work/Letter.txt" --size 1000 --dir "$work/set" --yes ||
    fail "the installed quarvel could not slice"
for program in "${rebuild_programs[@]}"; do
    cmp -s "$work/set/$program" "$usr/lib/quarvel/$program" ||
        fail "the installed quarvel did not copy its $program into the chunk set"
done

desktop-file-validate "$usr/share/applications/$app_id.desktop" ||
    fail "desktop-file-validate refuses the desktop entry"
appstreamcli validate --no-net "$usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "appstreamcli refuses the AppStream metadata"

# What the entries name must be in the tree.
grep -qx 'Exec=slice %f' "$usr/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not start slice with the file"
grep -qx "Icon=$app_id" "$usr/share/applications/$app_id.desktop" ||
    fail "the desktop entry names another icon"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
    "$usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the AppStream metadata launches another desktop entry"

# Each bitmap is of the size its folder names; PNG keeps it at bytes 16..23.
for size in 16 32 48 64 128 256; do
    png="$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$width $height" = "$size $size" ] || fail "$png is ${width}x$height"
done

for gz in "$usr"/share/man/man1/*.gz "$usr/share/doc/quarvel/changelog.gz"; do
    gzip -t "$gz" || fail "$gz is not a valid gzip file"
done

echo "installed tree OK"
