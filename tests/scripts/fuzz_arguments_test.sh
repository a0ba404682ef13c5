#!/usr/bin/env bash
# scripts/fuzz refuses a duration or a fuzzer it cannot honour, before it builds anything: 0
# would fuzz forever, 1.5 would run 1 s.
# Usage: fuzz_arguments_test.sh SOURCE_DIR
set -uo pipefail
source_dir="${1:?usage: fuzz_arguments_test.sh SOURCE_DIR}"
failed=0
cases=("0" "-1" "abc" "1.5" "1e3" "" "1 nosuch")
for arguments in "${cases[@]}"; do
    read -ra words <<<"$arguments"
    [ -n "$arguments" ] || words=("")
    errors=$("$source_dir/scripts/fuzz" "${words[@]}" 2>&1 >/dev/null)
    status=$?
    if [ "$status" -ne 2 ] || [ "$(printf '%s\n' "$errors" | wc -l)" -ne 1 ] ||
        ! [[ "$errors" == "scripts/fuzz: "* ]]; then
        echo "scripts/fuzz $arguments: status $status, said: $errors" >&2
        failed=1
    fi
done
exit "$failed"
