#!/usr/bin/env bash
# Set-up, build, run and test Quarvel on Debian 12.
#   ./dev.sh run             install what is missing, build, start slice
#   ./dev.sh test            install what is missing, build, run every test
#   ./dev.sh test --sanitize the same in a build with ASan and UBSan
#   ./dev.sh fuzz SECONDS    run the descriptor fuzzer (clang, libFuzzer)
set -euo pipefail
cd "$(dirname "$0")"

packages=(
    cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
    qt6-base-dev libgtest-dev libgmock-dev libsodium-dev libcurl4-openssl-dev
    libfltk1.3-dev libx11-dev libxext-dev libxft-dev libxrender-dev libxfixes-dev
    libxcursor-dev libxinerama-dev libfontconfig1-dev
    python3-pyftpdlib python3-aiosmtpd fonts-comic-neue xvfb xdotool hyperfine time xxhash
    g++-mingw-w64-x86-64
    libbsd-dev libmd-dev
    g++-mingw-w64-x86-64-posix wine64 wine icoutils
    librsvg2-bin file dpkg-dev desktop-file-utils appstream lintian
    libxxhash-dev
    dbus-daemon dbus-bin
    openssl
    python3-asyncssh
    python3-openssl
    libisal-dev par2
)

install_missing() {
    local missing=()
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

configure() { # build-dir [cmake options...]
    local dir=$1
    shift
    [ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

build() { # build-dir [cmake options...]
    configure "$@"
    cmake --build "$1" --parallel "$(nproc)"
}

command=${1:-}
case "$command" in
run)
    install_missing
    # Only the three programs: the tests wait for ./dev.sh test.
    configure build
    cmake --build build --parallel "$(nproc)" --target programs
    exec build/bin/slice
    ;;
test)
    install_missing
    skip=()
    if [ "${2:-}" = "--sanitize" ]; then
        dir=build-sanitize
        build "$dir" -DQUARVEL_SANITIZE=ON
        export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
        # The file above 4 GiB takes minutes even unsanitized; the plain run covers it.
        skip=(-LE big)
    else
        dir=build
        build "$dir"
    fi
    ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" "${skip[@]}"
    ;;
fuzz)
    install_missing
    CXX=clang++ build build-fuzz -DQUARVEL_FUZZ=ON
    seconds=${2:-60}
    corpus=$(mktemp -d)
    # New inputs go to the scratch corpus; the committed seeds are only read.
    build-fuzz/tests/fuzz/DescriptorFuzzer -max_total_time="$seconds" -rss_limit_mb=1024 \
        "$corpus" tests/fuzz/corpus
    rm -rf "$corpus"
    ;;
*)
    sed -n '2,6p' "$0"
    exit 2
    ;;
esac
