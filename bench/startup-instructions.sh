#!/usr/bin/env bash
# Instructions from exec to the first painted frame (callgrind), for fennick
# and for the minimal Qt window, each with a fresh app-data folder. The probe
# quits right after the frame; the count stops where it calls quit, so the
# teardown is not in it. Needs a display: run it under xvfb-run -a.
# Usage: bench/startup-instructions.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() { # name, program
    mkdir -p "$work/$1"
    env HOME="$work/$1" XDG_DATA_HOME="$work/$1/data" XDG_RUNTIME_DIR="$work/$1" FENNICK_STARTUP_PROBE=1 \
        valgrind --tool=callgrind --dump-before='QCoreApplication::quit*' \
        --callgrind-out-file="$work/$1.out" "$2" >/dev/null 2>"$work/$1.log"
    local instructions
    instructions=$(awk '/^(summary|totals):/ { print $2; exit }' "$work/$1.out.1")
    echo "$1: $instructions instructions to the first frame ($(awk -v n="$instructions" 'BEGIN { printf "%.1f", n / 1e6 }') M)"
}
count fennick "$build/host/fennick"
count minimal-window "$build/bench/minimal_window"
