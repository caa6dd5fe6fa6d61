#!/usr/bin/env bash
# Start-up to the first frame under Wine: the installed-layout fennick.exe
# against a one-label window on the same Qt, each reporting its first frame
# with the program's own probe; prints the median wall time of RUNS starts
# of each and their ratio. Wine's own start is in both.
#   bench/windows-startup.sh WINDOWS_BUILD PACKAGE_FOLDER [RUNS]
set -euo pipefail
build=$(cd "$1" && pwd)
folder=$(cd "$2" && pwd)
runs=${3:-7}
export WINEPREFIX=$build/wine-bench-prefix HOME=$build/wine-bench-home WINEDEBUG=-all WINEARCH=win64 \
    WINEDLLOVERRIDES="mscoree,mshtml=" FENNICK_STARTUP_PROBE=1
mkdir -p "$HOME"
cp "$build/minimal_window.exe" "$folder/"
trap 'rm -f "$folder/minimal_window.exe"; wineserver -k 2>/dev/null || true' EXIT
xvfb-run -a -s "-screen 0 1600x1000x24" bash -s "$folder" "$runs" <<'RUN'
folder=$1 runs=$2
[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
wineserver -p 60 # one server for all the runs, as a desktop session has
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
measure() { # program
    for _ in $(seq 1 "$runs"); do
        start=$(date +%s%N)
        out=$(cd "$folder" && timeout 60 wine "$1" 2>/dev/null | tr -d '\r')
        end=$(date +%s%N)
        case "$out" in first-frame*) echo $(((end - start) / 1000000)) ;; *) echo "no first frame from $1" >&2 ;; esac
    done | median
}
measure fennick.exe >/dev/null # warms the prefix's caches
program=$(measure fennick.exe)
minimal=$(measure minimal_window.exe)
echo "fennick.exe first frame: $program ms (median of $runs)"
echo "minimal Qt window first frame: $minimal ms"
awk -v a="$program" -v b="$minimal" 'BEGIN { printf "ratio: %.2f\n", a / b }'
RUN
