#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks it as a user's
# machine would see it: lintian, the desktop entry and the metainfo
# validators, then the package unpacked into a folder of its own, where
# fennick-render makes the sample PDF, fennick shows its window under Xvfb,
# and the folder's MIME database knows .fennick files.
#   check-package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
own_xvfb=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/own-xvfb
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*"; exit 1; }

FENNICK_BUILD_DIR=$build_dir "$source_dir/scripts/package" --no-build
deb=$(ls "$build_dir"/package/fennick_*_amd64.deb)
[ "$(dpkg-deb -f "$deb" Package)" = fennick ] || fail "wrong package name"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "no dependencies from dpkg-shlibdeps"
# The libraries the programs open only when a document or a backup needs them.
for loaded in libfribidi0 libxml2 libqrencode4 libpng16-16 libzip4 libqpdf29; do
    dpkg-deb -f "$deb" Depends | grep -q "$loaded" || fail "Depends lacks $loaded, which the programs load at run time"
done

# lintian: no errors and no warnings (the kept tags are listed in docs/PACKAGING.md).
lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
    { cat "$work/lintian.txt"; fail "lintian reports errors or warnings"; }

root=$work/root
dpkg -x "$deb" "$root"

# The faces Debian packages are links to that package's files, never copies,
# and the package depends on their packages. Resolved as installed, each link
# leads to the very bytes the build tree's copy has, which the tests compose
# with: the PDFs of this machine's Debian release are the PDFs the tests pin.
fonts=usr/share/fennick/packages/belrino_core/fonts
for package in fonts-noto-core fonts-noto-cjk fonts-symbola fonts-liberation2; do
    dpkg-deb -f "$deb" Depends | grep -q "$package" || fail "Depends lacks $package, whose fonts the package links to"
done
while IFS= read -r -d '' file; do
    relative=${file#"$root"/}
    [ -L "$file" ] || fail "$relative is a copy, not a link to Debian's file"
    case "$(readlink "$file")" in /*) fail "$relative links to an absolute path" ;; esac
    installed=$(realpath -m "/$(dirname "$relative")/$(readlink "$file")")
    dpkg -S "$installed" >/dev/null 2>&1 || fail "$relative leads to $installed, which no installed package holds"
    cmp -s "$installed" "$build_dir/packages/belrino_core/fonts/${relative#"$fonts"/}" ||
        fail "$relative leads to $installed, which differs from the build tree's copy"
done < <(find "$root/$fonts" \( -name '*.ttf' -o -name '*.ttc' \) ! -name 'PublicSans-*' -print0)
# Every face of the build tree is there.
faces() { (cd "$1" && find . \( -name '*.ttf' -o -name '*.ttc' \) | sort); }
[ "$(faces "$root/$fonts")" = "$(faces "$build_dir/packages/belrino_core/fonts")" ] ||
    fail "the package's fonts are not the build tree's"
app_id=example.belrino.Fennick
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.txt" 2>&1 ||
    { cat "$work/appstream.txt"; fail "metainfo"; }
for size in 16 22 24 32 48 64 128 256 512; do
    png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    file "$png" | grep -q "$size x $size" || fail "icon $size: $(file "$png")"
done
[ -s "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "no scalable icon"
zcat "$root/usr/share/man/man1/fennick.1.gz" | grep -q '^\.TH FENNICK 1' || fail "man page fennick(1)"
zcat "$root/usr/share/man/man1/fennick-render.1.gz" | grep -q '^\.TH FENNICK-RENDER 1' || fail "man page fennick-render(1)"

# The unpacked programs find their fonts beside themselves. As root, the
# build tree's fonts (the fallback compiled in) are hidden first, so only the
# unpacked ones can serve.
render=("$root/usr/bin/fennick-render" --sample -o "$work/sample.pdf")
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
    unshare -m sh -c 'mount -t tmpfs none "$0" && exec env -u FENNICK_FONT_DIR "$@"' \
        "$build_dir/packages" "${render[@]}" || fail "fennick-render --sample with only the unpacked fonts"
else
    env -u FENNICK_FONT_DIR "${render[@]}" || fail "fennick-render --sample"
fi
pdfinfo "$work/sample.pdf" | grep -q '^Pages: *1' || fail "the sample PDF: $(pdfinfo "$work/sample.pdf" 2>&1)"
pdftotext "$work/sample.pdf" - | grep -q 'INVOICE' || fail "the sample PDF has no INVOICE"

mkdir -m 0700 "$work/runtime"
out=$(env HOME="$work" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: \
    QT_QPA_PLATFORM=xcb FENNICK_STARTUP_PROBE=1 \
    timeout 60 "$own_xvfb" "-screen 0 1600x1000x24" "$root/usr/bin/fennick" 2>"$work/fennick.err") ||
    { cat "$work/fennick.err"; fail "fennick under Xvfb: status $?"; }
case "$out" in "first-frame rss-kib="*) ;; *) cat "$work/fennick.err"; fail "fennick showed no window: $out" ;; esac

# The MIME type, by name and by content, once the folder's database is built.
update-mime-database "$root/usr/share/mime"
printf '{"documentType":"invoice","invoiceNumber":"INV-1"}' >"$work/INV-1.fennick"
cp "$work/INV-1.fennick" "$work/no-extension"
for file in "$work/INV-1.fennick" "$work/no-extension"; do
    type=$(XDG_DATA_DIRS="$root/usr/share:/usr/share" xdg-mime query filetype "$file")
    [ "$type" = application/x-fennick-document ] || fail "xdg-mime gives $type for $(basename "$file")"
done
echo "package: $(basename "$deb") checked"
