#!/usr/bin/env bash
# What once hung the program or let a second window write the same files,
# with real processes: a FIFO given as a document (on the command line and
# through a second start) or put in place of the stored draft, and a second
# start while the first is stopped and cannot answer.
set -u
program=$(realpath "$1")
work=$(mktemp -d)
first=
trap '[ -n "$first" ] && kill -CONT "$first" 2>/dev/null && kill "$first" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime DBUS_SESSION_BUS_ADDRESS=disabled:
export QT_QPA_PLATFORM=offscreen
mkdir -m 0700 "$work/runtime"
store=$work/data/belrino/Fennick/fennick
draft=$store/draft.json
fail() { echo "FAILED: $*"; exit 1; }
# Waits up to 15 s for the draft to hold a text.
draft_holds() {
    for _ in $(seq 150); do
        # Only a regular file: grep would wait on a FIFO as the program once did.
        [ -f "$draft" ] && grep -q "$1" "$draft" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
stop_first() {
    kill "$first" 2>/dev/null
    wait "$first" 2>/dev/null
    first=
}
document() { printf '{"documentType":"invoice","invoiceNumber":"%s","clientName":"%s"}' "$1" "$2" >"$work/$1.fennick"; }

cd "$work"
mkfifo "$work/pipe.fennick"
document ONE "Client after the FIFO"
document TWO "Client handed over after the FIFO"
document THREE "Client over the stored FIFO"
document FOUR "Client of the second window"
document FIVE "Client once it answers"

# A FIFO on the command line: nothing opens it for writing, and the file
# worker must not wait for that; the next file still opens.
"$program" "$work/pipe.fennick" >/dev/null 2>&1 &
first=$!
sleep 1
timeout 10 "$program" "$work/ONE.fennick" >/dev/null 2>&1 || fail "handing over after a FIFO"
draft_holds "Client after the FIFO" || fail "a FIFO on the command line held the file worker"
# The same FIFO handed over by a second start.
timeout 10 "$program" "$work/pipe.fennick" >/dev/null 2>&1 || fail "handing over a FIFO"
timeout 10 "$program" "$work/TWO.fennick" >/dev/null 2>&1 || fail "handing over after a handed-over FIFO"
draft_holds "Client handed over after the FIFO" || fail "a handed-over FIFO held the file worker"
stop_first

# A FIFO in place of the stored draft: the start-up reads past it, and the
# first write replaces it with the draft.
rm -f "$draft"
mkfifo "$draft"
"$program" "$work/THREE.fennick" >/dev/null 2>&1 &
first=$!
draft_holds "Client over the stored FIFO" || fail "a FIFO as the stored draft held the store"
[ -f "$draft" ] && [ ! -p "$draft" ] || fail "the stored draft is still a FIFO"

# The first is stopped: it holds the socket and the data folder but cannot
# answer. A second start waits, says why (on stderr and in a notice that
# closes itself), and gives up without a program window of
# its own; the draft keeps what the first one wrote.
kill -STOP "$first"
timeout 60 "$program" "$work/FOUR.fennick" >"$work/second.out" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "a second start beside a stopped first: status $status, wanted 1"
grep -q "already running" "$work/second.out" || fail "the second start did not say why: $(cat "$work/second.out")"
kill -CONT "$first"
grep -q "Client over the stored FIFO" "$draft" || fail "the second start wrote the draft"
# Once the first answers again, a start hands over to it.
timeout 30 "$program" "$work/FIVE.fennick" >/dev/null 2>&1 || fail "handing over once the first answers"
draft_holds "Client once it answers" || fail "the first did not open the file handed over"

# A first instance killed outright leaves its lock to the next start.
kill -9 "$first"
wait "$first" 2>/dev/null
first=
"$program" "$work/ONE.fennick" >/dev/null 2>&1 &
first=$!
draft_holds "Client after the FIFO" || fail "a start after a kill did not take the data folder"
echo "1 passed, 0 failed"
