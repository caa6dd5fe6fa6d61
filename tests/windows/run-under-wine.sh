#!/usr/bin/env bash
# The Windows programs under Wine in Xvfb, with a private prefix in the build
# folder: the host with the test engine, and fennick-render.exe. Prints one
# line per check and "N passed, M failed"; exits non-zero on any failure.
# Leaves no Wine process behind.
#   run-under-wine.sh BUILD_DIR [LINUX_FENNICK_RENDER]
# BUILD_DIR is the cross-build folder; with the Linux fennick-render given,
# fennick-render.exe's PDFs must be byte-identical to its.
set -u
own_xvfb=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/own-xvfb
if [ ! -f "$1/fennick-host-test.exe" ]; then
    echo "windows: $1/fennick-host-test.exe is not built (scripts/test builds it)"; exit 1
fi
build=$(cd "$1" && pwd)
linux_render=${2:-}
export WINEPREFIX=$build/wine-prefix TMPDIR=$build/wine-tmp WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    LANG=C.UTF-8 LC_ALL=C.UTF-8 WINEARCH=win64 DISPLAY=
mkdir -p "$TMPDIR"
wineserver -k 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT

exec "$own_xvfb" "-screen 0 2560x1600x24" bash -s "$build" "$linux_render" <<'TESTS'
set -u
build=$1
linux_render=$2
passed=0 failed=0
check() { # name, condition (as a command)
    if eval "$2"; then passed=$((passed + 1)); echo "ok   $1"; else failed=$((failed + 1)); echo "FAIL $1"; fi
}
reg() { wine reg "$@" >/dev/null 2>&1; }
personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout 120 wineboot -i >/dev/null 2>&1
    reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
    timeout 60 wine winecfg -v win10 >/dev/null 2>&1
fi
log=$build/engine.log
run() { # environment assignments; runs fennick.exe, sets $status, $out (stderr+stdout)
    rm -f "$log"
    out=$(cd "$build" && env FENNICK_TEST_ENGINE_LOG="$(winepath -w "$log" 2>/dev/null)" "$@" timeout 60 wine fennick-host-test.exe "${args[@]}" 2>&1)
    status=$?
}
args=()
has() { grep -qxF -- "$1" "$log" 2>/dev/null; }

for dpi in 144:15,15,1920,1080 120:12,12,1600,900 96:10,10,1280,720; do
    reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${dpi%%:*}" /f
    wineserver -w 2>/dev/null
    reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d 0 /f
    run FENNICK_TEST_ENGINE_SCRIPT=1
    check "DPI ${dpi%%:*}: hidden until the first frame at ${dpi#*:}" \
        "has 'before-frame visible=0 rect=${dpi#*:} dark=true'"
    check "DPI ${dpi%%:*}: visible after the first frame" "has 'after-frame visible=1'"
    check "DPI ${dpi%%:*}: closing ends with status 0" "[ $status -eq 0 ]"
done
check "plug-ins registered in order" \
    "[ \"\$(grep '^plugin' "$log" | tr '\n' ' ')\" = 'plugin SecureStoragePlugin plugin UrlLauncherPlugin ' ]"
check "WM_SIZE keeps the child filling the client area" \
    "grep -Eq '^resized client=([0-9]+x[0-9]+) child=\\1$' '$log'"
check "a colour-change notification applies the theme again" "has 'after-colour-change dark=false'"
check "the controller goes with the window" "has 'destroy-controller'"

reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d 1 /f
run FENNICK_TEST_ENGINE_SCRIPT=1
check "AppsUseLightTheme 1: light title bar" "grep -q 'dark=false' '$log'"
reg delete "$personalize" /v AppsUseLightTheme /f
run FENNICK_TEST_ENGINE_SCRIPT=1
check "no AppsUseLightTheme: title bar left alone" "grep -q 'dark=unset' '$log'"

args=("Привет" "日本語" "a b")
run FENNICK_TEST_ENGINE_SCRIPT=1
check "arguments reach the engine as UTF-8, without the program name" \
    "[ \"\$(grep '^arg' "$log" | tr '\n' ' ')\" = 'arg d09fd180d0b8d0b2d0b5d182 arg e697a5e69cace8aa9e arg 612062 ' ]"
args=()

run FENNICK_TEST_ENGINE_FAIL=engine
check "no engine: status 1" "[ $status -eq 1 ]"
check "no engine: no window shown" "! grep -q 'frame' '$log' 2>/dev/null"
run FENNICK_TEST_ENGINE_FAIL=view
check "no view: status 1" "[ $status -eq 1 ]"
check "no view: the controller's message on standard error" "printf '%s' \"\$out\" | grep -q 'Failed to create view controller.'"
run FENNICK_TEST_ENGINE_FAIL=viewwindow
check "no view window: status 1" "[ $status -eq 1 ]"
check "no view window: the controller is shut down once" "[ \"\$(grep -c '^destroy-controller' '$log')\" = 1 ]"

rm -f "$log"
(cd "$build" && FENNICK_TEST_ENGINE_LOG="$(winepath -w "$log" 2>/dev/null)" timeout 60 wine host_window_check.exe >/dev/null 2>&1)
check "a HostWindow destroyed with its window open shuts the controller down once" \
    "[ \"\$(grep -c '^destroy-controller' '$log' 2>/dev/null)\" = 1 ]"
if [ -e "$build/fennick.exe" ]; then
    check "fennick.exe is the host with the Qt engine, not the test engine" \
        "x86_64-w64-mingw32-objdump -p '$build/fennick.exe' | grep -q 'DLL Name: Qt6Widgets.dll' &&
         ! grep -q FENNICK_TEST_ENGINE_LOG '$build/fennick.exe'"
fi

resources=$(cd "$build" && timeout 60 wine resource_check.exe fennick-host-test.exe 2>/dev/null | tr -d '\r')
for line in icon101.images=7 manifest.xml=1 manifest.permonitorv2=1 manifest.asinvoker=1 manifest.windows10=1 \
    version.numeric=1.0.4.5 version.product=1.0.4.5 version.translation=0409:04e4 \
    'version.FileVersion=1.0.4+5' 'version.ProductVersion=1.0.4+5' version.CompanyName=belrino \
    'version.FileDescription=Fennick by belrino' version.InternalName=fennick version.OriginalFilename=fennick.exe \
    version.ProductName=Fennick; do
    check "resource $line" "printf '%s\n' \"\$resources\" | grep -qxF -- '$line'"
done
check "a legal notice" "printf '%s\n' \"\$resources\" | grep -q '^version.LegalCopyright=.\\+'"
decoy=$(cd "$build" && timeout 60 wine resource_check.exe manifest_decoy.exe 2>/dev/null | tr -d '\r' | tr '\n' ' ')
check "the manifest is read as XML: values in comments or the wrong elements do not count" \
    "[ '$decoy' = 'manifest.xml=1 manifest.permonitorv2=0 manifest.asinvoker=0 manifest.windows10=0 ' ]"

# fennick-render.exe: the same bytes as on Linux for the same input and
# pinned clock, Windows paths, standard input and output, exit statuses.
if [ -n "$linux_render" ] && [ -f "$build/fennick-render.exe" ]; then
    work=$build/render-check
    rm -rf "$work" && mkdir -p "$work/Rëchnungen 北京 2026"
    export SOURCE_DATE_EPOCH=1766188800
    rows=
    for i in $(seq 1 50); do
        rows+="${rows:+,}{\"description\":\"Row $i of the work\",\"qty\":$i,\"rate\":12.5}"
    done
    printf '{"businessName":"Ünïcode Büro","clientName":"Zoë Ångström","items":[%s]}' "$rows" >"$work/rows.json"
    winrender() { (cd "$work" && timeout 60 wine "$build/fennick-render.exe" "$@"); }
    "$linux_render" --sample -o "$work/sample-linux.pdf"
    "$linux_render" "$work/rows.json" -o "$work/rows-linux.pdf"
    winrender --sample -o sample.pdf >/dev/null 2>&1
    check "fennick-render.exe --sample: the Linux build's bytes" "cmp -s '$work/sample.pdf' '$work/sample-linux.pdf'"
    winrender rows.json -o rows.pdf >/dev/null 2>&1
    check "fennick-render.exe, 50 rows: the Linux build's bytes" "cmp -s '$work/rows.pdf' '$work/rows-linux.pdf'"
    cp "$work/rows.json" "$work/Rëchnungen 北京 2026/Rechnung für Zoë.json"
    winrender "Rëchnungen 北京 2026/Rechnung für Zoë.json" -o "Rëchnungen 北京 2026/Rechnung für Zoë.pdf" >/dev/null 2>&1
    check "fennick-render.exe: a path with spaces and non-ASCII letters" \
        "cmp -s '$work/Rëchnungen 北京 2026/Rechnung für Zoë.pdf' '$work/rows-linux.pdf'"
    winrender - -o - <"$work/rows.json" >"$work/piped.pdf" 2>/dev/null
    check "fennick-render.exe: standard input to standard output, as bytes" "cmp -s '$work/piped.pdf' '$work/rows-linux.pdf'"
    winrender --out-dir batch rows.json --sample >/dev/null 2>&1
    check "fennick-render.exe: several inputs into a folder" \
        "cmp -s '$work/batch/INV-0042.pdf' '$work/sample-linux.pdf' && [ \$(ls '$work/batch' | wc -l) = 2 ]"
    # The fallback faces, from the Linux build's folder (the same files an
    # installation lays beside the program).
    fonts=$(cd "$(dirname "$linux_render")/../packages/belrino_core/fonts" && pwd)
    printf '{"businessName":"شركة الأمل","clientName":"北京科技有限公司 Zoë 🚀","items":[{"description":"तकनीकी सलाह","qty":2,"rate":99.5}]}' \
        >"$work/scripts.json"
    FENNICK_FONT_DIR=$fonts "$linux_render" "$work/scripts.json" -o "$work/scripts-linux.pdf"
    (export FENNICK_FONT_DIR=$fonts; winrender scripts.json -o scripts.pdf >/dev/null 2>&1)
    check "fennick-render.exe: Arabic, Chinese, Hindi and emoji, the Linux build's bytes" \
        "cmp -s '$work/scripts.pdf' '$work/scripts-linux.pdf'"
    # Page texts, CLDR formats and paper from ICU as the Windows build links it.
    printf '{"documentLanguage":"%s","formatLocale":"%s","pageSize":"letter","currency":"%s","businessName":"Nordlicht","clientName":"Zoë","items":[{"description":"Beratung","qty":3,"rate":1234.5}]}' \
        de de-DE EUR >"$work/german.json"
    printf '{"documentLanguage":"%s","formatLocale":"%s","currency":"%s","businessName":"شركة الأمل","clientName":"Zoë","items":[{"description":"استشارة","qty":3,"rate":1234.5}]}' \
        ar ar-EG KWD >"$work/arabic.json"
    for doc in german arabic; do
        FENNICK_FONT_DIR=$fonts "$linux_render" "$work/$doc.json" -o "$work/$doc-linux.pdf"
        (export FENNICK_FONT_DIR=$fonts; winrender $doc.json -o $doc.pdf >/dev/null 2>&1)
        check "fennick-render.exe: a document in ${doc^} with its own formats, the Linux build's bytes" \
            "cmp -s '$work/$doc.pdf' '$work/$doc-linux.pdf'"
    done
    winrender missing.json -o out.pdf >/dev/null 2>&1
    status=$?
    check "fennick-render.exe: an unreadable input ends with status 1" "[ $status -eq 1 ] && [ ! -e '$work/out.pdf' ]"
    printf '{"clientName":"Zoë"}' >"$work/invalid.json"
    winrender invalid.json -o out.pdf >/dev/null 2>&1
    status=$?
    check "fennick-render.exe: a document that fails its checks ends with status 2" "[ $status -eq 2 ]"
    unset SOURCE_DATE_EPOCH
fi

# ICU and FriBidi as fennick-render.exe links them, in a build configured
# with the libraries that scripts/windows-deps makes.
if grep -q '^FENNICK_WINDOWS_DEPS:PATH=.' "$build/CMakeCache.txt" 2>/dev/null; then
    text=$(cd "$build" && timeout 60 wine text_libraries_check.exe 2>&1 | tr -d '\r')
    for line in 'nfc=Caf\u00e9' 'nfkc=fi1' direction.alef=1 alphabetic.cyrillic=1 script.han=1 \
        digits.JPY=0 digits.KWD=3 digits.EUR=2 'currency.de_DE=1.234.567,89\u00a0\u20ac' \
        'currency.en_US=\u20ac1,234,567.89' 'currency.ja_JP=\uffe51,234,568' \
        'decimal.ar_EG=\u0661\u066c\u0662\u0663\u0664\u066b\u0665' 'decimal.hi_IN=12,34,567.5' \
        'date.de_DE=20. Dezember 2026' 'date.fr_FR=20 d\u00e9cembre 2026' 'date.ja_JP=2026\u5e7412\u670820\u65e5' \
        'bidi.ltr=Total 42 \u05dd\u05d5\u05dc\u05e9' 'bidi.rtl=abc \u05dd\u05d5\u05dc\u05e9'; do
        check "text libraries: $line" "printf '%s\n' \"\$text\" | grep -qxF -- '$line'"
    done
fi
wineserver -k 2>/dev/null
echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
TESTS
