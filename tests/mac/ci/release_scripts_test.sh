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

# Notarisation: VERDICT is what the fake service answers (ANSWER=none: no JSON at all, SUBMIT:
# its exit status); every call is logged, with the API key file's text and mode when one is
# named.
fake xcrun 'echo "xcrun $*" >>"$CALLS"
command="$1 $2"
for ((i = 1; i <= $#; i++)); do
    if [ "${!i}" = --key ]; then
        j=$((i + 1))
        echo "key file: $(cat "${!j}"), $(ls -l "${!j}" | cut -c1-10)" >>"$CALLS"
    fi
done
case "$command" in
    "notarytool submit")
        [ "${ANSWER:-}" = none ] || echo "{\"id\":\"sub-1\",\"message\":\"Processing complete\",\"status\":\"$VERDICT\"}"
        exit "${SUBMIT:-0}" ;;
    "notarytool log") echo "{\"issues\":[{\"message\":\"The binary is not signed with a valid Developer ID certificate.\"}]}" ;;
esac'
fake ditto 'echo "ditto $*" >>"$CALLS"; touch "${@: -1}"'
mkdir -p "$scratch/Tarvello.app/Contents"
touch "$scratch/Tarvello.dmg"
api_key=(NOTARY_API_KEY="-----BEGIN PRIVATE KEY-----" NOTARY_API_KEY_ID=K1 NOTARY_API_ISSUER=I1)
notarize() {
    rm -f "$scratch/calls"
    touch "$scratch/calls"
    env CALLS="$scratch/calls" VERDICT="$1" "${@:3}" "$ci/notarize" "$2" >"$scratch/log" 2>&1
}
for target in Tarvello.dmg Tarvello.app; do
    notarize Accepted "$scratch/$target" "${api_key[@]}" || fail "accepted $target: $(cat "$scratch/log")"
    expect_contains "accepted $target" "--wait --timeout 30m --output-format json" "$scratch/calls"
    expect_contains "accepted $target" "xcrun notarytool log sub-1" "$scratch/calls"
    expect_contains "accepted $target" "xcrun stapler staple $scratch/$target" "$scratch/calls"
    notarize Invalid "$scratch/$target" "${api_key[@]}" && fail "invalid $target passed"
    expect_contains "invalid $target" "not signed with a valid Developer ID" "$scratch/log"
    expect_lacks "invalid $target" "stapler" "$scratch/calls"
done
notarize Accepted "$scratch/Tarvello.app" "${api_key[@]}"
expect_contains "app" "ditto -c -k --keepParent $scratch/Tarvello.app" "$scratch/calls"
grep -q "notarytool submit .*/Tarvello.app.zip " "$scratch/calls" || fail "the app went up unzipped"

# Credentials: the API key reaches notarytool as a file of its own, gone after the run; a
# keychain profile by its name; never a password; nothing at all is refused before any upload.
notarize Accepted "$scratch/Tarvello.dmg" "${api_key[@]}" || fail "api key: $(cat "$scratch/log")"
expect_contains "api key" "--key-id K1 --issuer I1" "$scratch/calls"
expect_contains "api key" "key file: -----BEGIN PRIVATE KEY-----, -rw-------" "$scratch/calls"
if grep '^xcrun' "$scratch/calls" | grep -q "PRIVATE KEY"; then fail "the key on a command line"; fi
key_file="$(sed -n 's/.*--key \([^ ]*\) .*/\1/p' "$scratch/calls" | head -n 1)"
if [ -z "$key_file" ] || [ -e "$key_file" ]; then fail "the key file $key_file outlived the run"; fi
notarize Accepted "$scratch/Tarvello.dmg" NOTARY_KEYCHAIN_PROFILE=tarvello-notary ||
    fail "keychain profile: $(cat "$scratch/log")"
expect_contains "keychain profile" "--keychain-profile tarvello-notary --wait" "$scratch/calls"
expect_contains "keychain profile" "notarytool log sub-1 --keychain-profile tarvello-notary" \
    "$scratch/calls"
expect_lacks "credentials" "--password" "$scratch/calls"
if notarize Accepted "$scratch/Tarvello.dmg" NOTARY_API_KEY_ID=K1; then
    fail "notarised without credentials"
fi
expect_contains "no credentials" "notarize: no credentials" "$scratch/log"
[ ! -s "$scratch/calls" ] || fail "no credentials, yet: $(cat "$scratch/calls")"

# A failed or timed-out wait still shows the log of the submission it names, and fails.
if notarize "In Progress" "$scratch/Tarvello.dmg" "${api_key[@]}" SUBMIT=1; then
    fail "a failed wait passed"
fi
expect_contains "failed wait" "xcrun notarytool log sub-1" "$scratch/calls"
expect_contains "failed wait" "notarytool status 1" "$scratch/log"
expect_lacks "failed wait" "stapler" "$scratch/calls"
if notarize Accepted "$scratch/Tarvello.dmg" "${api_key[@]}" SUBMIT=1 ANSWER=none; then
    fail "a submission without an answer passed"
fi
expect_lacks "no answer" "notarytool log" "$scratch/calls"

# The cask: the running app is ended by SIGTERM before an upgrade, never by a quit Apple event,
# the zap removes its settings and saved window state, and the values go in literally.
(cd "$source_dir" && scripts/ci/make-cask 1.2.0 "https://x.org/a&b|c.dmg" "$scratch/Tarvello.dmg" \
    org.tarvello.app https://tarvello.org "$scratch/tarvello.rb" >/dev/null) || fail "make-cask failed"
expect_contains "cask" 'uninstall signal: [["TERM", "org.tarvello.app"]]' "$scratch/tarvello.rb"
expect_lacks "cask" 'quit:' "$scratch/tarvello.rb"
expect_contains "cask" '"~/Library/Preferences/org.tarvello.app.plist",' "$scratch/tarvello.rb"
expect_contains "cask" '"~/Library/Saved Application State/org.tarvello.app.savedState",' \
    "$scratch/tarvello.rb"
expect_contains "cask" 'url "https://x.org/a&b|c.dmg"' "$scratch/tarvello.rb"

finish
