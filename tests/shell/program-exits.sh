#!/usr/bin/env bash
# The program without a display: one clear line and status 1. On the
# offscreen platform: its first frame, then status 0 when it quits.
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work DBUS_SESSION_BUS_ADDRESS=disabled:
chmod 0700 "$work"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1)
status=$?
[ "$status" -eq 1 ] || { echo "no display: status $status, wanted 1"; exit 1; }
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || { echo "no display: wanted one line, got: $out"; exit 1; }
case "$out" in *"no display"*) ;; *) echo "no display: unclear message: $out"; exit 1 ;; esac
out=$(QT_QPA_PLATFORM=offscreen FENNICK_STARTUP_PROBE=1 timeout 20 "$program" 2>/dev/null)
status=$?
[ "$status" -eq 0 ] || { echo "offscreen: status $status, wanted 0"; exit 1; }
case "$out" in "first-frame rss-kib="*) ;; *) echo "offscreen: no first frame: $out"; exit 1 ;; esac
echo "1 passed, 0 failed"
