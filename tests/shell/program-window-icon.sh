#!/usr/bin/env bash
# The window icon waits for the program's first frame (looking it up walks
# the icon themes' folders): once the window is up, the icon is on it.
set -u
own_xvfb=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/own-xvfb
program=$1
work=$(mktemp -d)
chmod 0700 "$work"
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work DBUS_SESSION_BUS_ADDRESS=disabled:
"$own_xvfb" "-screen 0 1280x800x24" bash -c '
    "$1" >/dev/null 2>"$HOME/program.err" &
    pid=$!
    id=
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^Fennick$" 2>/dev/null | head -1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    icon=
    for _ in $(seq 50); do
        [ -n "$id" ] || break
        icon=$(xprop -id "$id" _NET_WM_ICON 2>/dev/null | head -1)
        case $icon in *"Icon ("*) break ;; esac
        sleep 0.1
    done
    kill "$pid"
    wait "$pid" 2>/dev/null
    [ -n "$id" ] || { echo "the window did not appear:"; tail -5 "$HOME/program.err"; exit 1; }
    case $icon in *"Icon ("*) ;; *) echo "the window has no icon: $icon"; exit 1 ;; esac
' _ "$program" || exit 1
echo "1 passed, 0 failed"
