# Shared by the packaging tests: sourced, not run.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Skips the test (CTest's code 77) unless every named tool is on the PATH.
require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed (./dev.sh installs it)"
            exit 77
        fi
    done
}
