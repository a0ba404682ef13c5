# shellcheck shell=bash
# Helpers for the CI scripts' tests: a scratch folder with a bin/ of fake macOS tools in front of
# PATH, and checks that end the test with one line naming what went wrong.
# Sourced by the tests; SOURCE_DIR is the repository.

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"
export PATH="$scratch/bin:$PATH"
failures=0

# fake NAME SCRIPT: a command NAME on PATH that runs the shell script SCRIPT.
fake() {
    printf '#!/usr/bin/env bash\n%s\n' "$2" >"$scratch/bin/$1"
    chmod +x "$scratch/bin/$1"
}

fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

expect_contains() {
    grep -qF -- "$2" "$3" || fail "$1: no \"$2\" in $3:"$'\n'"$(cat "$3")"
}

expect_lacks() {
    if grep -qF -- "$2" "$3"; then fail "$1: \"$2\" in $3:"$'\n'"$(cat "$3")"; fi
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}
