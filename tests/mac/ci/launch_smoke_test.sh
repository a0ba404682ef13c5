#!/usr/bin/env bash
# scripts/ci/launch-smoke with a fake app: it quits the app with SIGTERM and passes on status 0,
# fails on another status, and its Apple-event probe is logged and bounded, never decisive.
# Usage: launch_smoke_test.sh SOURCE_DIR
# shellcheck disable=SC2016 # the fakes' own expansions happen when they run
set -uo pipefail
source_dir="${1:?usage: launch_smoke_test.sh SOURCE_DIR}"
# shellcheck source=tests/mac/ci/fakes.sh
. "$source_dir/tests/mac/ci/fakes.sh"

fake defaults 'case "$1" in read) echo com.example.test ;; esac'
# OSASCRIPT=hangs never answers; otherwise it answers at once and quits nothing.
fake osascript '[ "${OSASCRIPT:-}" != hangs ] || sleep 30'
mkdir -p "$scratch/Test.app/Contents/MacOS"
fake Tarvello 'trap "exit ${QUIT_STATUS:-0}" TERM; while true; do sleep 0.1; done'
mv "$scratch/bin/Tarvello" "$scratch/Test.app/Contents/MacOS/Tarvello"

smoke() {
    env "$@" TARVELLO_SMOKE_SECONDS=1 TARVELLO_PROBE_SECONDS=1 HOME="$scratch" \
        "$source_dir/scripts/ci/launch-smoke" "$scratch/Test.app" >"$scratch/log" 2>&1
}

smoke QUIT_STATUS=0 || fail "a clean quit failed: $(cat "$scratch/log")"
expect_contains "clean quit" "quit with status 0" "$scratch/log"
expect_contains "clean quit" "probe: a quit Apple event returned 0" "$scratch/log"
expect_contains "clean quit" "probe: Tarvello still ran after the Apple event" "$scratch/log"

if smoke QUIT_STATUS=3; then fail "a quit with status 3 passed"; fi
expect_contains "status 3" "Tarvello quit with status 3" "$scratch/log"

smoke QUIT_STATUS=0 OSASCRIPT=hangs || fail "a hanging probe failed the test: $(cat "$scratch/log")"
expect_contains "hanging probe" "got no answer within 1 s" "$scratch/log"

finish
