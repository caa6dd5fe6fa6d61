#!/usr/bin/env bash
# fennick.exe as a Windows user gets it, under Wine in Xvfb: installed with
# its installer, used through its real window with xdotool (typing, the
# native save dialog, the saved panel, the language menu; widgets found by
# name in the map the program keeps when FENNICK_WIDGET_MAP is set), a second start
# handing its file over, and uninstalled. A private prefix and home in the
# build folder; prints one line per check and "N passed, M failed".
#   program-under-wine.sh WINDOWS_BUILD PACKAGE_DIR LINUX_FENNICK_RENDER
# PACKAGE_DIR holds fennick-setup-*.exe (scripts/package-windows).
set -u
own_xvfb=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/own-xvfb
build=$(cd "$1" && pwd)
package=$(cd "$2" && pwd)
linux_render=$3
setup=$(ls "$package"/fennick-setup-*.exe 2>/dev/null | head -1)
[ -f "$setup" ] || { echo "windows: no installer in $package"; exit 1; }
# Wine links the prefix's Documents and Desktop to $HOME: a home of its own,
# so nothing the test saves lands in the real one.
export WINEPREFIX=$build/wine-program-prefix HOME=$build/wine-program-home TMPDIR=$build/wine-tmp WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 LC_ALL=C.UTF-8 WINEARCH=win64 DISPLAY= SOURCE_DATE_EPOCH=1766188800
rm -rf "$WINEPREFIX" "$HOME"
mkdir -p "$TMPDIR" "$HOME"
wineserver -k 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT

exec "$own_xvfb" "-screen 0 1600x1000x24" bash -s "$build" "$setup" "$linux_render" "$(cd "$(dirname "$0")" && pwd)" <<'TESTS'
set -u
build=$1 setup=$2 linux_render=$3 here=$4
passed=0 failed=0
check() { # name, condition (as a command)
    if eval "$2"; then passed=$((passed + 1)); echo "ok   $1"; else failed=$((failed + 1)); echo "FAIL $1"; fi
}
shots=$build/program-screenshots
mkdir -p "$shots"
timeout 120 wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
timeout 60 wine winecfg -v win10 >/dev/null 2>&1
wineserver -w
user=$(wine cmd /c echo %USERNAME% 2>/dev/null | tr -d '\r')
local_appdata=$WINEPREFIX/drive_c/users/$user/AppData/Local
data=$WINEPREFIX/drive_c/users/$user/AppData/Roaming/belrino/Fennick/fennick
installed=$local_appdata/Programs/Fennick
mkdir -p "$WINEPREFIX/drive_c/out"

# Waits until a visible window of that exact name exists; prints its id.
window() { # name, seconds
    local id=""
    for _ in $(seq 1 $(($2 * 4))); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.25
    done
    return 1
}
# Waits until a command succeeds.
until_true() { # seconds, command
    for _ in $(seq 1 $(($1 * 4))); do eval "$2" && return 0; sleep 0.25; done
    return 1
}
map=$WINEPREFIX/drive_c/out/widgets.txt
start() { # arguments for fennick.exe; the program runs in the background
    rm -f "$map"
    (cd "$installed" && FENNICK_WIDGET_MAP='C:\out\widgets.txt' exec wine fennick.exe "$@" >"$build/program.out" 2>&1) &
    program=$!
}
stop() { # the window to close
    [ -n "${1:-}" ] && xdotool windowclose "$1" 2>/dev/null
    until_true 20 "! kill -0 $program 2>/dev/null"
    local done=$?
    wineserver -w
    return $done
}
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.4; }
# The shown part of the widget whose path of names ends so: x y width height.
where() {
    awk -F'\t' -v n="$1" 'length($1) >= length(n) && substr($1, length($1) - length(n) + 1) == n { print $2; exit }' \
        "$map" 2>/dev/null
}
click_on() { # a widget's path of names, or its end
    local at=""
    until_true 10 "at=\$(where '$1'); [ -n \"\$at\" ]" || { echo "no '$1' in the window" >&2; return 1; }
    set -- $at
    click $(($1 + $3 / 2)) $(($2 + $4 / 2))
}
# Scrolls the form with the wheel until the widget is wholly in view.
reveal() {
    local at form fx fy fw fh
    for _ in $(seq 1 40); do
        at=$(where "$1") form=$(where /formContent)
        [ -n "$form" ] || { sleep 0.5; continue; }
        read -r fx fy fw fh <<<"$form"
        if [ -n "$at" ]; then
            set -- "$1" $at
            [ "$3" -gt $((fy + 4)) ] && [ $(($3 + $5)) -lt $((fy + fh - 4)) ] && return 0
        fi
        xdotool mousemove $((fx + fw / 2)) $((fy + fh / 2)) click 5 click 5 click 5
        sleep 0.6
    done
    echo "'$1' never came into view" >&2
    return 1
}
type_text() { xdotool type --delay 30 "$1"; }
crashed() { xdotool search --onlyvisible --name '^Program Error$' >/dev/null 2>&1; }

# The installer: per user, silent.
(cd "$build" && timeout 180 wine "$setup" /S >/dev/null 2>&1)
wineserver -w
check "the installer puts fennick.exe under %LOCALAPPDATA%\\Programs" "[ -f '$installed/fennick.exe' ]"
check "the installer lays out the Qt platform plug-in and the fonts" \
    "[ -f '$installed/plugins/platforms/qwindows.dll' ] && [ -f '$installed/packages/belrino_core/fonts/fallback/index.txt' ]"
check "the Start menu entry" "ls '$WINEPREFIX'/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/'Start Menu'/Programs/Fennick.lnk >/dev/null 2>&1"
check "the .fennick file type" \
    "wine reg query 'HKCU\\Software\\Classes\\belrino.Fennick.Document\\shell\\open\\command' 2>/dev/null | grep -q 'fennick.exe'"

# First start: the window appears once its first frame is drawn.
start
main=$(window Fennick 60)
check "the installed fennick.exe shows its window" "[ -n '$main' ]"
# The preview's page: white, where the screen's background is tinted.
page_white() {
    import -window root "$shots/light.png"
    convert "$shots/light.png" -crop 560x420+540+190 -fill black +opaque white -format '%[fx:mean>0.5]' info:
}
click_on /action-Sample
sleep 4 # the preview follows a pause in the edits
check "the window shows the form and the sample's page in the preview" "until_true 30 \"[ \\\$(page_white) = 1 ]\""
cp "$shots/light.png" "$shots/light-sample.png"
click_on /action-New
sleep 1

# Typing goes into the draft in the Windows data folder.
reveal "/sectionFrom/Business name"
click_on "/sectionFrom/Business name"
xdotool key ctrl+a
type_text "Acme Tools"
check "typing the business name changes the draft" \
    "until_true 10 \"grep -q '\\\"businessName\\\":\\\"Acme Tools\\\"' '$data/draft.json' 2>/dev/null\""
reveal "/sectionClient/Client name"
click_on "/sectionClient/Client name"
xdotool key ctrl+a
type_text "Bolt Ltd"
reveal /item-0/itemRate
click_on /item-0/itemDescription/Description
xdotool key ctrl+a
type_text "Design work"
click_on /item-0/itemRate/Rate
xdotool key ctrl+a
type_text "120"
check "typing into a row changes the draft" \
    "until_true 10 \"grep -q '\\\"description\\\":\\\"Design work\\\",\\\"qty\\\":1.0,\\\"rate\\\":120.0' '$data/draft.json' 2>/dev/null\""

# Export through the native save dialog.
click_on /previewExportButton
dialog=$(window 'Save File' 20)
check "Export PDF opens the native save dialog" "[ -n '$dialog' ]"
xdotool key Home shift+End
type_text 'C:\out\acme.pdf'
xdotool key Return
check "the PDF is written where the dialog said" "until_true 20 \"[ -s '$WINEPREFIX/drive_c/out/acme.pdf' ]\""
cp "$data/draft.json" "$build/program-draft.json"
"$linux_render" "$build/program-draft.json" -o "$build/program-linux.pdf"
check "the exported PDF has the Linux build's bytes for the same document and clock" \
    "cmp -s '$WINEPREFIX/drive_c/out/acme.pdf' '$build/program-linux.pdf'"

# The saved panel: save to the list, then open it.
click_on /action-Save
check "Save puts the document into the saved list" \
    "until_true 10 \"grep -q 'Bolt Ltd' '$data/history.json' 2>/dev/null\""
import -window root -crop 1280x300+10+400 "$build/before-panel.png"
click_on /action-Saved
sleep 2
import -window root -crop 1280x300+10+400 "$build/after-panel.png"
import -window root "$shots/saved-panel.png"
check "the saved panel opens over the screen" \
    "[ \"\$(compare -metric AE '$build/before-panel.png' '$build/after-panel.png' null: 2>&1)\" -gt 10000 ]"
xdotool key Escape
sleep 0.5

# A second start with a document file: the first window takes it.
printf '{"documentType":"invoice","invoiceNumber":"INV-0777","businessName":"Handed Over","clientName":"Zoë","items":[{"description":"Work","qty":2,"rate":50}]}' \
    >"$WINEPREFIX/drive_c/out/handed.fennick"
(cd "$installed" && timeout 60 wine fennick.exe 'C:\out\handed.fennick' >/dev/null 2>&1)
second=$?
check "a second start with a .fennick file ends at once with status 0" "[ $second -eq 0 ]"
check "the first window opens the handed-over file" \
    "until_true 10 \"grep -q 'Handed Over' '$data/draft.json' 2>/dev/null\""
check "still one Fennick window" "[ \"\$(xdotool search --onlyvisible --name '^Fennick\$' | wc -l)\" -eq 1 ]"

# The interface language, kept in the Credential Manager: picked in the
# language menu, there again after a restart.
click_on /languagePicker
sleep 1
import -window root "$shots/language-menu.png"
xdotool key Down Down Return # the second language of the menu
sleep 2
check "no crash in the whole session" "! crashed"
stop "$main"
check "closing the window ends the program" "[ $? -eq 0 ]"
probe=$(cd "$installed" && FENNICK_STARTUP_PROBE=1 timeout 60 wine fennick.exe 2>/dev/null | tr -d '\r' | grep '^first-frame')
check "the chosen language survives a restart (Credential Manager)" \
    "printf '%s' '$probe' | grep -q 'locale=' && ! printf '%s' '$probe' | grep -q 'locale=en'"
wineserver -w

# Screenshots of the dark and the Arabic window, to hold against Linux's.
printf '{"documentType":"invoice","invoiceNumber":"INV-0042","businessName":"شركة الأمل","clientName":"Zoë","documentLanguage":"ar","formatLocale":"ar-EG","items":[{"description":"استشارة","qty":3,"rate":1234.5}]}' \
    >"$WINEPREFIX/drive_c/out/arabic.fennick"
FENNICK_COLOR_SCHEME=dark start 'C:\out\arabic.fennick'
main=$(window Fennick 60)
sleep 4
import -window root "$shots/dark-arabic-document.png"
stop "$main"

# The update check, in namespaces of its own with its own Wine server.
wineserver -k 2>/dev/null
while read -r line; do
    echo "$line"
    case "$line" in ok*) passed=$((passed + 1)) ;; FAIL*) failed=$((failed + 1)) ;; esac
done < <("$here/update-check-under-wine.sh" "$installed" "$build/update-check" 2>&1 | grep -E '^(ok|FAIL|skip)')

# Uninstalling leaves the documents.
(cd "$build" && timeout 120 wine "$installed/uninstall.exe" /S >/dev/null 2>&1)
until_true 30 "[ ! -e '$installed/fennick.exe' ]"
check "uninstalling removes the program" "[ ! -e '$installed/fennick.exe' ]"
check "uninstalling leaves the draft and the saved list" "[ -s '$data/draft.json' ] && [ -s '$data/history.json' ]"
# The uninstaller removes the files before the registry's keys.
file_type_gone() { ! wine reg query 'HKCU\Software\Classes\belrino.Fennick.Document' >/dev/null 2>&1; }
check "uninstalling removes the file type" "until_true 30 file_type_gone"
wineserver -k 2>/dev/null
echo "windows program: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
TESTS
