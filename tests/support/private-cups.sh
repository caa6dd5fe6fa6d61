# A CUPS of the test's own: cupsd in a private mount namespace whose
# /etc/cups is a folder of the test, listening only on a socket in that
# folder, with one queue of the PDF printer driver writing into out/. A
# system CUPS is never touched: its configuration, spool, port and socket
# stay as they are. Needs root (the namespace, cupsd, the driver's backend).
#
#   . private-cups.sh; start_private_cups DIR QUEUE   (exports CUPS_SERVER)
#   stop_private_cups DIR
# Sourced, not run.

start_private_cups() {
    dir=$1
    queue=$2
    if [ "$(id -u)" != 0 ] || ! command -v cupsd >/dev/null || [ ! -x /usr/lib/cups/backend/cups-pdf ]; then
        echo "private CUPS: needs root, cups and printer-driver-cups-pdf" >&2
        return 1
    fi
    mkdir -p "$dir/etc/ppd" "$dir/etc/ssl" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" "$dir/out" "$dir/pdf-spool"
    # The filters run as lp: every folder on the way must be passable.
    chmod 755 "$dir" "$dir/out" "$dir/log"
    chmod 1777 "$dir/pdf-spool"
    cp /etc/cups/raw.convs /etc/cups/raw.types "$dir/etc/" 2>/dev/null || true
    cat > "$dir/etc/cupsd.conf" <<CONF
LogLevel warn
Listen $dir/cups.sock
Browsing Off
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
    cat > "$dir/etc/cups-files.conf" <<CONF
SystemGroup root
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
CONF
    cat > "$dir/etc/cups-pdf.conf" <<CONF
Out $dir/out
AnonDirName $dir/out
Spool $dir/pdf-spool
Label 1
Grp root
UserUMask 0022
CONF
    # The driver reads /etc/cups/cups-pdf.conf: the namespace gives it ours.
    unshare --mount --propagation private sh -c \
        "mount --bind '$dir/etc' /etc/cups && exec cupsd -f -c '$dir/etc/cupsd.conf' -s '$dir/etc/cups-files.conf'" \
        >"$dir/log/cupsd.out" 2>&1 &
    echo $! > "$dir/cupsd.pid"
    export CUPS_SERVER="$dir/cups.sock"
    for _ in $(seq 100); do
        [ -S "$dir/cups.sock" ] && lpstat -r >/dev/null 2>&1 && break
        sleep 0.1
    done
    lpadmin -p "$queue" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd &&
        lpadmin -d "$queue" &&
        cupsenable "$queue" && cupsaccept "$queue"
}

stop_private_cups() {
    dir=$1
    [ -f "$dir/cupsd.pid" ] || return 0
    kill "$(cat "$dir/cupsd.pid")" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$dir/cupsd.pid"
}
