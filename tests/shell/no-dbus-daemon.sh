#!/usr/bin/env bash
# Without a session bus the program starts no dbus-daemon: libdbus would
# autolaunch one (for the accessibility bridge, the keyring, the portal)
# that outlives the program. Runs in a PID namespace of its own, so what it
# leaves behind is counted there and ends with it.
set -u
own_xvfb=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/own-xvfb
program=$1
if ! unshare --fork --pid --mount-proc true 2>/dev/null; then
    echo "skipped: a PID namespace needs root"
    exit 0
fi
work=$(mktemp -d)
chmod 0700 "$work"
trap 'rm -rf "$work"' EXIT
# The X server stays outside the namespace: one inside would see the other
# servers' locks as left by dead processes and take their displays.
left=$(env -u DBUS_SESSION_BUS_ADDRESS HOME="$work" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" \
    FENNICK_STARTUP_PROBE=1 "$own_xvfb" "-screen 0 1280x800x24" unshare --fork --pid --mount-proc sh -c '
    timeout 30 "$0" > "$1/out" 2>/dev/null
    sleep 0.5
    ps -e -o comm= | grep -c "^dbus-"' "$program" "$work")
grep -q "^first-frame" "$work/out" || { echo "the program showed no first frame"; exit 1; }
[ "$left" = 0 ] || { echo "$left dbus processes outlived the program"; exit 1; }
echo "1 passed, 0 failed"
