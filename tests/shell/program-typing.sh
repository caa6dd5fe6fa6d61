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
# An X server of its own: xvfb-run -a picks a display by looking, and under
# parallel tests another server can take it first. Xvfb -displayfd picks
# one itself; a server that still loses its display is replaced.
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
display=
for _ in $(seq 5); do
    rm -f "$work/display"
    # -noreset: else the server resets when the check below disconnects,
    # and the program connecting during the reset is refused.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
    server=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    display=:$(head -1 "$work/display" 2>/dev/null)
    sleep 0.5
    DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break
    kill "$server" 2>/dev/null
    server=
done
[ -n "$server" ] || { echo "FAILED: no X server"; exit 1; }
DISPLAY=$display bash -c '
    draft=$HOME/data/belrino/Fennick/fennick/draft.json
    "$1" >/dev/null 2>"$HOME/program.err" &
    pid=$!
    id=
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^Fennick$" 2>/dev/null | head -1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || { echo "the window did not appear:"; tail -5 "$HOME/program.err"; kill "$pid"; exit 1; }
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
