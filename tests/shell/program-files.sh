#!/usr/bin/env bash
# Document files from outside the window, with two real processes: the first
# start opens the file it is given; a second start hands its file to the
# first and exits; a file that cannot be read changes nothing.
set -u
program=$1
work=$(mktemp -d)
first=
trap '[ -n "$first" ] && kill "$first" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime DBUS_SESSION_BUS_ADDRESS=disabled:
export QT_QPA_PLATFORM=offscreen
mkdir -m 0700 "$work/runtime"
draft=$work/data/belrino/Fennick/fennick/draft.json
fail() { echo "FAILED: $*"; exit 1; }
# Waits up to 15 s for the draft to hold a text.
draft_holds() {
    for _ in $(seq 150); do
        grep -q "$1" "$draft" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

"$program" --version | grep -q '^fennick [0-9]' || fail "--version"
"$program" one.fennick two.fennick 2>/dev/null
[ $? -eq 64 ] || fail "two files: wanted status 64"

printf '{"documentType":"invoice","invoiceNumber":"CLI-1","clientName":"Client from the command line"}' >"$work/first.fennick"
# A name with a space, a letter outside ASCII and a line end travels whole.
second=$'handed over\n\u00fc.fennick'
printf '{"documentType":"estimate","invoiceNumber":"HAND-2","clientName":"Client handed over"}' >"$work/$second"
printf 'not a document' >"$work/broken.fennick"

cd "$work"
"$program" first.fennick >/dev/null 2>&1 &
first=$!
draft_holds "Client from the command line" || fail "the first start did not open its file"
[ -S "$work/runtime/fennick.socket" ] || fail "no socket in the runtime folder"
[ "$(stat -c %a "$work/runtime")" = 700 ] || fail "the runtime folder is not private"

# A second window would never exit: timeout would give 124.
timeout 10 "$program" "$second" >/dev/null 2>&1
[ $? -eq 0 ] || fail "the second start did not hand over and exit"
draft_holds "Client handed over" || fail "the running window did not open the handed-over file"
kill -0 "$first" 2>/dev/null || fail "the first instance is gone"

timeout 10 "$program" "$work/broken.fennick" >/dev/null 2>&1 || fail "handing over a broken file"
timeout 10 "$program" >/dev/null 2>&1 || fail "a second start without a file"
sleep 1
grep -q "Client handed over" "$draft" || fail "a broken file changed the draft"

# A stale socket of a crashed run does not stop the next start.
kill -9 "$first"
wait "$first" 2>/dev/null
first=
"$program" first.fennick >/dev/null 2>&1 &
first=$!
draft_holds "Client from the command line" || fail "a start after a crash did not open its file"
echo "1 passed, 0 failed"
