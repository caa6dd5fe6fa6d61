#!/usr/bin/env bash
# The real window prints: Ctrl+P opens the print dialog, its Print sends the
# document to a queue of a private CUPS (tests/support/private-cups.sh) whose
# PDF printer writes it out; then once more to a file, the pages rasterised
# on a worker. The longest stall of the event thread from the first Ctrl+P on
# (FENNICK_STALL_PROBE) is printed. Needs root for the private CUPS; others
# get the skip code.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
own_xvfb=$here/../support/own-xvfb
. "$here/../support/private-cups.sh"
work=$(mktemp -d /tmp/fennick-print-window.XXXXXX)
chmod 0755 "$work"
trap 'stop_private_cups "$work/cups"; rm -rf "$work"' EXIT
mkdir -p "$work/cups" "$work/home" "$work/run"
chmod 0700 "$work/run"
if ! start_private_cups "$work/cups" fennick-test >"$work/cups-start.log" 2>&1; then
    cat "$work/cups-start.log" >&2
    [ "$(id -u)" != 0 ] && exit 77
    exit 1
fi
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_RUNTIME_DIR=$work/run DBUS_SESSION_BUS_ADDRESS=disabled:
export FENNICK_STALL_PROBE=1 LANG=C.UTF-8
"$own_xvfb" "-screen 0 1600x1000x24" bash -c '
    work=$1
    "$2" >"$work/probe.txt" 2>"$work/program.err" &
    pid=$!
    fail() { echo "$1"; kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 1; }
    window() { # name: the first visible window of that name, waiting for it
        for _ in $(seq 150); do
            found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
            [ -n "$found" ] && { echo "$found"; return 0; }
            sleep 0.1
        done
        return 1
    }
    main=$(window "^Fennick$") || fail "the window did not appear"
    sleep 0.5
    date +%s%3N >"$work/printing-from"
    # printTo KEYS: Ctrl+P, then KEYS in the dialog (its printer list has the focus), then Print.
    printTo() {
        xdotool windowfocus --sync "$main" 2>/dev/null
        xdotool key --window "$main" ctrl+p
        dialog=$(window "^Print") || fail "Ctrl+P opened no print dialog"
        sleep 0.5
        [ -n "$1" ] && xdotool key --window "$dialog" $1 && sleep 0.3
        xdotool key --window "$dialog" Return
    }
    printTo ""
    for _ in $(seq 600); do
        ls "$work"/cups/out/*.pdf >/dev/null 2>&1 && [ -z "$(lpstat -o 2>/dev/null)" ] && break
        sleep 0.1
    done
    printed=$(ls "$work"/cups/out/*.pdf 2>/dev/null | head -1)
    [ -n "$printed" ] || fail "nothing came out of the queue"
    pdfinfo "$printed" | grep -q "^Pages: *1$" || fail "the queue printed $(pdfinfo "$printed" | grep Pages)"
    pdfinfo "$printed" | grep -q "^Page size: *595 x 842 pts" || fail "not on A4: $(pdfinfo "$printed" | grep size)"

    # The last printer of the list is a PDF file in the home folder.
    printTo End
    for _ in $(seq 600); do
        [ -s "$HOME/INV-0001.pdf" ] && pdfinfo "$HOME/INV-0001.pdf" >/dev/null 2>&1 && break
        sleep 0.1
    done
    pdfinfo "$HOME/INV-0001.pdf" 2>/dev/null | grep -q "^Pages: *1$" || fail "printing to a file gave no page"
    sleep 0.5
    kill "$pid"
    wait "$pid" 2>/dev/null
    exit 0
' _ "$work" "$program" || { cat "$work/program.err" >&2; exit 1; }
from=$(cat "$work/printing-from")
longest=$(sed -n "s/^event-stall-ms=\([0-9]*\) at=\([0-9]*\)$/\1 \2/p" "$work/probe.txt" |
    awk -v from="$from" '$2 >= from && $1 > max { max = $1 } END { print max + 0 }')
echo "longest event-thread stall while printing: ${longest} ms (gaps under 10 ms not counted)"
echo "2 passed, 0 failed"
