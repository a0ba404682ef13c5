#!/usr/bin/env bash
# The release job's scripts with fake macOS tools: placeholder settings stop the release, the
# release text gives the steps that still open a blocked build, notarisation requires Apple's
# "Accepted" and staples only then, and the cask quits the running app before an upgrade.
# Usage: release_scripts_test.sh SOURCE_DIR
# shellcheck disable=SC2016 # the fakes' own expansions happen when they run
set -uo pipefail
source_dir="${1:?usage: release_scripts_test.sh SOURCE_DIR}"
# shellcheck source=tests/mac/ci/fakes.sh
. "$source_dir/tests/mac/ci/fakes.sh"
ci="$source_dir/scripts/ci"

# Settings: each value from the repository's variables, none a placeholder.
settings() {
    env TARVELLO_BUNDLE_ID="$1" TARVELLO_SUPPORT_EMAIL="$2" TARVELLO_WEBSITE="$3" \
        "$ci/release-settings" >"$scratch/log" 2>&1
}
settings org.tarvello.app help@tarvello.org https://tarvello.org || fail "real settings refused"
while read -r bundle mail site placeholder; do
    if settings "$bundle" "$mail" "$site"; then fail "settings with $placeholder passed"; fi
    expect_contains "$placeholder" "$placeholder" "$scratch/log"
done <<'CASES'
com.example.tarvello help@tarvello.org https://tarvello.org TARVELLO_BUNDLE_ID
org.tarvello.app support@EXAMPLE.com https://tarvello.org TARVELLO_SUPPORT_EMAIL
org.tarvello.app help@tarvello.org https://example.com/tarvello TARVELLO_WEBSITE
CASES
if settings org.tarvello.app help@tarvello.org ""; then fail "settings without a website passed"; fi
expect_contains "no website" "TARVELLO_WEBSITE is not set" "$scratch/log"

# The release text: no Control-click, which macOS 15 ignores; Open Anyway where it is needed.
for signing in "- false" "Developer-ID false" "Developer-ID true"; do
    read -r identity notarize <<<"$signing"
    "$ci/release-notes" 1.2.0 13.0 "$identity" "$notarize" "$scratch/notes" >/dev/null ||
        fail "release-notes $signing failed"
    expect_contains "$signing" "Tarvello 1.2.0 for macOS 13 and later" "$scratch/notes"
    expect_lacks "$signing" "Control-click" "$scratch/notes"
    if [ "$notarize" = false ]; then
        expect_contains "$signing" "Open Anyway" "$scratch/notes"
        expect_contains "$signing" "xattr -dr com.apple.quarantine" "$scratch/notes"
    else
        expect_lacks "$signing" "Open Anyway" "$scratch/notes"
    fi
done

# Notarisation: VERDICT is what the fake service answers; every call is logged.
fake xcrun 'echo "xcrun $*" >>"$CALLS"
case "$1 $2" in
    "notarytool submit") echo "{\"id\":\"sub-1\",\"message\":\"Processing complete\",\"status\":\"$VERDICT\"}" ;;
    "notarytool log") echo "{\"issues\":[{\"message\":\"The binary is not signed with a valid Developer ID certificate.\"}]}" ;;
esac'
fake ditto 'echo "ditto $*" >>"$CALLS"; touch "${@: -1}"'
mkdir -p "$scratch/Tarvello.app/Contents"
touch "$scratch/Tarvello.dmg"
notarize() {
    rm -f "$scratch/calls"
    env CALLS="$scratch/calls" VERDICT="$1" NOTARY_APPLE_ID=a NOTARY_TEAM_ID=t NOTARY_PASSWORD=p \
        "$ci/notarize" "$2" >"$scratch/log" 2>&1
}
for target in Tarvello.dmg Tarvello.app; do
    notarize Accepted "$scratch/$target" || fail "accepted $target: $(cat "$scratch/log")"
    expect_contains "accepted $target" "--wait --output-format json" "$scratch/calls"
    expect_contains "accepted $target" "xcrun stapler staple $scratch/$target" "$scratch/calls"
    notarize Invalid "$scratch/$target" && fail "invalid $target passed"
    expect_contains "invalid $target" "not signed with a valid Developer ID" "$scratch/log"
    expect_lacks "invalid $target" "stapler" "$scratch/calls"
done
notarize Accepted "$scratch/Tarvello.app"
expect_contains "app" "ditto -c -k --keepParent $scratch/Tarvello.app" "$scratch/calls"
grep -q "notarytool submit .*/Tarvello.app.zip " "$scratch/calls" || fail "the app went up unzipped"

# The cask: the running app is quit before an upgrade, and the values go in literally.
(cd "$source_dir" && scripts/ci/make-cask 1.2.0 "https://x.org/a&b|c.dmg" "$scratch/Tarvello.dmg" \
    org.tarvello.app https://tarvello.org "$scratch/tarvello.rb" >/dev/null) || fail "make-cask failed"
expect_contains "cask" 'uninstall quit: "org.tarvello.app"' "$scratch/tarvello.rb"
expect_contains "cask" 'zap trash: "~/Library/Preferences/org.tarvello.app.plist"' "$scratch/tarvello.rb"
expect_contains "cask" 'url "https://x.org/a&b|c.dmg"' "$scratch/tarvello.rb"

finish
