#!/usr/bin/env bash
# Instructions per composition (callgrind), which, unlike milliseconds, do
# not move with the machine's load: each case is composed once and eleven
# times by build/bench/compose_count, and a tenth of the difference printed.
# "first" composes each time as the first composition of a process (the
# composer's caches and the loaded fonts cleared); "cold" as a document new
# to a running program (the composer's caches cleared, the fonts loaded);
# "edit" types one more letter into the client name each time.
# Usage: bench/compose-instructions.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
count=$build/bench/compose_count
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$count" "$@" 2>/dev/null >/dev/null
    awk '/^(summary|totals):/ { print $2; exit }' "$work/out"
}

printf '%-28s %14s\n' case "M instructions"
for rows in 3 50; do
    for language in en de ar; do
        for mode in first cold edit; do
            for purpose in export preview; do
                one=$(instructions "$rows" "$language" "$mode" 1 "$purpose")
                eleven=$(instructions "$rows" "$language" "$mode" 11 "$purpose")
                printf '%-28s %14.3f\n' "$rows rows $language $mode $purpose" \
                    "$(awk -v a="$one" -v b="$eleven" 'BEGIN { print (b - a) / 10 / 1e6 }')"
            done
        done
    done
done
