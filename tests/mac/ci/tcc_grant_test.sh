#!/usr/bin/env bash
# scripts/ci/tcc-grant with fake macOS tools: both forms in which codesign prints a designated
# requirement give a row with the compiled requirement, code without one stops the grant before
# any row, and the log tells when the permission took.
# Usage: tcc_grant_test.sh SOURCE_DIR
# shellcheck disable=SC2016 # the fakes' own expansions happen when they run
set -uo pipefail
source_dir="${1:?usage: tcc_grant_test.sh SOURCE_DIR}"
# shellcheck source=tests/mac/ci/fakes.sh
. "$source_dir/tests/mac/ci/fakes.sh"

fake csrutil 'echo "System Integrity Protection status: disabled."'
fake stat 'echo runner'
fake sw_vers 'echo 15.7'
fake sudo 'exec "$@"'
fake launchctl "touch \"$scratch/restarted\""
fake defaults 'case "$3" in CFBundleIdentifier) echo com.example.test ;; *) echo App ;; esac'
# A schema of the macOS 15 table's columns; every INSERT is kept, and tccd has not reread the
# table since (launchctl below marks a restart).
fake sqlite3 "case \"\$*\" in
    *PRAGMA*) for c in service client client_type auth_value auth_reason auth_version csreq \\
                  policy_id indirect_object_identifier_type indirect_object_identifier \\
                  indirect_object_code_identity flags last_modified pid pid_version boot_uuid \\
                  last_reminded; do echo \"0|\$c|TEXT|0||0\"; done ;;
    *INSERT*) echo \"\${@: -1}\" >>\"$scratch/inserts\"; rm -f \"$scratch/restarted\" ;;
esac"
# The forms codesign -d -r- prints: SIGNED=adhoc, developer or none (unsigned code).
fake codesign "echo \"Executable=\$3\" >&2
case \"\$SIGNED\" in
    adhoc) echo '# designated => cdhash H\"0123abcd\"' ;;
    developer) echo 'designated => identifier \"com.example.test\" and anchor apple generic' ;;
    *) echo \"\$3: code object is not signed at all\" >&2; exit 1 ;;
esac"
# csreq's "compiled" form is the text itself, so the hex in the row can be read back.
fake csreq 'text="$(cat)"; case "$text" in "") exit 1 ;; esac; printf "%s" "$text" >"$3"'
# Trusted once a row names TRUSTED_AFTER, or from the start when that is "always"; with
# RESTART_NEEDED, only once tccd has been restarted after the last row.
fake probe "[ \"\$TRUSTED_AFTER\" = always ] && exit 0
grep -qF \"'\$TRUSTED_AFTER'\" \"$scratch/inserts\" 2>/dev/null || exit 1
[ -z \"\${RESTART_NEEDED:-}\" ] || [ -e \"$scratch/restarted\" ]"

mkdir -p "$scratch/App.app/Contents/MacOS"
touch "$scratch/App.app/Contents/MacOS/App" "$scratch/tool"
tool="$(cd "$scratch" && pwd -P)/tool"
grant() {
    rm -f "$scratch/inserts" "$scratch/log" "$scratch/restarted"
    touch "$scratch/inserts"
    SIGNED="$1" TRUSTED_AFTER="${2:-never}" TARVELLO_TRUST_PROBE=probe \
        "$source_dir/scripts/ci/tcc-grant" "$scratch/log" "$scratch/App.app" "$scratch/tool" \
        >"$scratch/out" 2>&1
}
hex() { printf '%s' "$1" | xxd -p | tr -d '\n'; }

for signed in adhoc developer; do
    case "$signed" in
        adhoc) requirement='cdhash H"0123abcd"' ;;
        developer) requirement='identifier "com.example.test" and anchor apple generic' ;;
    esac
    grant "$signed" || fail "$signed: tcc-grant failed: $(cat "$scratch/out")"
    [ "$(wc -l <"$scratch/inserts")" -eq 3 ] || fail "$signed: not three rows (bundle, its executable, the tool)"
    expect_contains "$signed" "'com.example.test',0,2,4,1,X'$(hex "$requirement")'" "$scratch/inserts"
    expect_contains "$signed" "'$tool',1,2,4,1,X'$(hex "$requirement")'" "$scratch/inserts"
    expect_lacks "$signed" ",," "$scratch/inserts"
done

if grant none; then fail "unsigned code: tcc-grant succeeded"; fi
expect_contains "unsigned code" "tcc-grant: no designated requirement for" "$scratch/log"
[ ! -s "$scratch/inserts" ] || fail "unsigned code: a row was written: $(cat "$scratch/inserts")"

grant adhoc "$tool"
expect_contains "probe" "trusted once the rows for $scratch/tool were in, before tccd" "$scratch/log"
expect_lacks "probe" "before any row" "$scratch/log"
RESTART_NEEDED=1 grant adhoc "$tool"
expect_contains "restart" "rows for $scratch/tool were in, and tccd restarted" "$scratch/log"
grant adhoc always
expect_contains "probe" "trusted before any row of ours" "$scratch/log"
expect_lacks "probe" "trusted once" "$scratch/log"
grant adhoc never
expect_contains "probe" "not trusted even with every row written" "$scratch/log"

finish
