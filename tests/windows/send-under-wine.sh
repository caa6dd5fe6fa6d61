#!/usr/bin/env bash
# Send in fennick.exe under Wine, through its real window: the sample,
# Ctrl+Shift+E, the native save dialog, then Simple MAPI (MAPISendMailW).
# Wine has no MAPI provider and opens the message as a mailto address on
# the Linux side, through xdg-open, where a desktop entry of the test records
# it. Wine's stand-in drops the attachments and turns what its code page
# lacks into "?", so the test holds the recipient and the English subject and
# body, and the PDF written. Prints one line per check and "N passed, M failed".
#   send-under-wine.sh WINDOWS_BUILD   (its fennick.exe beside Qt's DLLs)
set -u
build=$(cd "$1" && pwd)
program_dir=$build/../windows-package/Fennick
[ -f "$program_dir/fennick.exe" ] || { echo "windows: no packaged fennick.exe in $program_dir"; exit 1; }
work=$build/wine-send
rm -rf "$work"
mkdir -p "$work/home" "$work/tmp" "$work/xdg/data/applications" "$work/xdg/config"
export WINEPREFIX=$work/prefix HOME=$work/home TMPDIR=$work/tmp WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    LANG=C.UTF-8 LC_ALL=C.UTF-8 WINEARCH=win64 DISPLAY=
# The mail program: records the address it is given.
cat >"$work/record-mail" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" > '$work/mail-arguments'
SCRIPT
chmod +x "$work/record-mail"
printf '[Desktop Entry]\nType=Application\nName=Test mail\nExec=%s %%u\nMimeType=x-scheme-handler/mailto;\n' \
    "$work/record-mail" >"$work/xdg/data/applications/testmail.desktop"
printf '[Default Applications]\nx-scheme-handler/mailto=testmail.desktop\n' >"$work/xdg/config/mimeapps.list"
export XDG_DATA_HOME=$work/xdg/data XDG_CONFIG_HOME=$work/xdg/config XDG_DATA_DIRS=$work/xdg/data BROWSER=none-such
wineserver -k 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT

own_xvfb=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/own-xvfb
exec "$own_xvfb" "-screen 0 1600x1000x24" bash -s "$work" "$program_dir" <<'TESTS'
set -u
work=$1 program_dir=$2
passed=0 failed=0
check() { if eval "$2"; then passed=$((passed + 1)); echo "ok   $1"; else failed=$((failed + 1)); echo "FAIL $1"; fi; }
window() { for _ in $(seq 1 $(($2 * 4))); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.25
    done; return 1; }
until_true() { for _ in $(seq 1 $(($1 * 4))); do eval "$2" && return 0; sleep 0.25; done; return 1; }
timeout 120 wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
timeout 60 wine winecfg -v win10 >/dev/null 2>&1
wineserver -w
mkdir -p "$WINEPREFIX/drive_c/out"
(cd "$program_dir" && exec wine fennick.exe >"$work/program.out" 2>&1) &
program=$!
main=$(window Fennick 60)
check "fennick.exe shows its window" "[ -n '$main' ]"
sleep 2
xdotool mousemove 991 63 click 1 # Sample
sleep 1
xdotool key ctrl+shift+e
dialog=$(window 'Save File' 20)
check "Ctrl+Shift+E exports through the native save dialog" "[ -n '$dialog' ]"
xdotool key Home shift+End
xdotool type --delay 30 'C:\out\sent.pdf'
xdotool key Return
check "the PDF is written where the dialog said" "until_true 20 \"[ -s '$WINEPREFIX/drive_c/out/sent.pdf' ]\""
check "the mail program is opened" "until_true 30 \"[ -s '$work/mail-arguments' ]\""
mail=$(cat "$work/mail-arguments" 2>/dev/null)
check "to the client" "case '$mail' in mailto:accounts@acme.example*|*to=accounts@acme.example*) true ;; *) false ;; esac"
check "with the subject" "case '$mail' in *subject=Invoice%20INV-0042%20from%20Northstar%20Studio*) true ;; *) false ;; esac"
check "and the body" "case '$mail' in *body=Please%20find%20attached%20invoice%20INV-0042%20for%20*) true ;; *) false ;; esac"
check "the window is still there" "xdotool search --onlyvisible --name '^Fennick$' >/dev/null 2>&1"
kill "$program" 2>/dev/null
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
TESTS
