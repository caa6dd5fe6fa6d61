#!/usr/bin/env bash
# Typing that never pauses long enough for the usual autosave (a key every
# 0.3 s for 6 s) still reaches the draft file while it goes on: through the
# real window under Xvfb, with real key presses.
set -u
program=$(realpath "$1")
work=$(mktemp -d)
chmod 0700 "$work"
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work DBUS_SESSION_BUS_ADDRESS=disabled:
# A server number of its own: xvfb-run -a alone can pick the one another
# test's server is taking at the same moment.
xvfb-run -a -n $((200 + $$ % 700)) -s "-screen 0 1280x800x24" bash -c '
    draft=$HOME/data/belrino/Fennick/fennick/draft.json
    "$1" >/dev/null 2>&1 &
    pid=$!
    id=
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^Fennick$" 2>/dev/null | head -1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { echo "the window did not appear"; kill "$pid"; exit 1; }
    sleep 2
    # The document number, the first input of the form.
    xdotool mousemove --window "$id" 240 291 click 1
    sleep 0.5
    xdotool key End
    for i in $(seq 20); do
        xdotool type x
        [ "$i" -lt 20 ] && sleep 0.3
    done
    # At once after the last key: only a write made while typing can be there.
    saved=$(grep -oE "INV-0001x*" "$draft" 2>/dev/null | head -1)
    kill "$pid"
    wait "$pid" 2>/dev/null
    case $saved in
    INV-0001xxxxxxxxxx*) ;;
    *) echo "nothing typed reached the draft while typing went on: \"$saved\""; exit 1 ;;
    esac
' _ "$program" || exit 1
echo "1 passed, 0 failed"
