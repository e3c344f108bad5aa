#!/usr/bin/env bash
# netns-run.sh without root: one line and the skip code, or with CI=true a
# failure instead. Run as root, it checks that as the user nobody.
set -uo pipefail
harness=$(cd "$(dirname "$0")" && pwd)/netns-run.sh
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    # The checkout may lie in a folder that nobody cannot enter (mktemp -d
    # makes 0700 ones): the unprivileged run reads a copy of the harness.
    copy=$(mktemp -d) || exit 1
    trap 'rm -rf "$copy"' EXIT
    chmod 755 "$copy" && install -m 644 "$harness" "$copy/netns-run.sh" || exit 1
    harness=$copy/netns-run.sh
fi
ok=1
check() {  # expected-code CI-value
    local out rc
    out=$(cd / && env -u CI ${2:+CI=$2} "${as_user[@]}" bash "$harness" true 2>&1)
    rc=$?
    if [ "$rc" -ne "$1" ] || [ "$(printf '%s\n' "$out" | wc -l)" -ne 1 ] || [ -z "$out" ]; then
        echo "CI=${2:-unset}: exit $rc (wanted $1), output: $out"
        ok=0
    fi
}
check 77 ""
check 77 false
check 125 true
[ "$ok" -eq 1 ] && echo "harness skips without root, and fails instead with CI=true"
[ "$ok" -eq 1 ]
