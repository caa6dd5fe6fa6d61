#!/bin/sh
# Runs the printing tests against a CUPS of their own (tests/support/private-cups.sh):
# cupsd in a private spool and mount namespace with a queue of the PDF
# printer driver. Needs root; anyone else gets the skip code.
set -u
tests=$1
here=$(dirname "$0")
. "$here/../support/private-cups.sh"
dir=$(mktemp -d /tmp/fennick-cups.XXXXXX)
trap 'stop_private_cups "$dir"; rm -rf "$dir"' EXIT
if ! start_private_cups "$dir" fennick-test >"$dir/start.log" 2>&1; then
    cat "$dir/start.log" >&2
    [ "$(id -u)" != 0 ] && exit 77
    exit 1
fi
FENNICK_TEST_QUEUE=fennick-test FENNICK_TEST_QUEUE_OUT="$dir/out" "$tests" --gtest_filter='CupsPrintJob.*'
