#!/usr/bin/env bash
# The installed fennick.exe's update check under Wine, against a local HTTPS
# server that answers for the compiled-in download address: once with the
# server's test authority trusted (the check is made, the Update button
# shows), once without (the connection is refused before any request).
# Runs itself again in private mount and network namespaces, so the name
# belrino.example, the trusted authorities and the server are the test's
# alone and nothing leaves the machine. Prints "ok"/"FAIL" lines and a count.
#   update-check-under-wine.sh INSTALLED_FOLDER WORK_DIR
set -u
own_xvfb=$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/own-xvfb
installed=$1 work=$2
if [ -z "${FENNICK_IN_NAMESPACE:-}" ]; then
    if ! unshare -mn true 2>/dev/null; then
        echo "skip the update check: no private namespaces here (unshare -mn needs root)"
        exit 0
    fi
    exec env FENNICK_IN_NAMESPACE=1 unshare -mn bash "$0" "$@"
fi
set -e
mkdir -p "$work"
cd "$work"
ip link set lo up
# A test authority and the server's certificate for the download host.
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Fennick Test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=belrino.example" 2>/dev/null
printf 'subjectAltName=DNS:belrino.example\nextendedKeyUsage=serverAuth\n' >server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 \
    -extfile server.ext 2>/dev/null
printf '127.0.0.1 localhost belrino.example\n' >hosts
mount --bind hosts /etc/hosts
# Wine's root store takes the host's authorities from /etc/ssl/certs.
mkdir -p untrusted trusted
cp -L /etc/ssl/certs/*.pem untrusted/ 2>/dev/null || true
cp untrusted/* trusted/ 2>/dev/null || true
cp ca.pem trusted/fennick-test-ca.pem
cat >server.py <<'PY'
import http.server, ssl, sys
class Answer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open('requests.log', 'a') as log:
            log.write(self.path + '\n')
        body = b'9.9.9\n' if self.path.endswith('.version') else b''
        self.send_response(200 if body else 404)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 443), Answer)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain('server.pem', 'server.key')
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
PY
set +e
passed=0 failed=0
check() { if eval "$2"; then passed=$((passed + 1)); echo "ok   $1"; else failed=$((failed + 1)); echo "FAIL $1"; fi; }
run() { # authorities folder; leaves requests.log and update.png
    umount /etc/ssl/certs 2>/dev/null
    mount --bind "$work/$1" /etc/ssl/certs
    rm -f requests.log
    python3 server.py &
    local server=$!
    "$own_xvfb" "-screen 0 1600x1000x24" bash -c "cd '$installed' && (timeout 60 wine fennick.exe >/dev/null 2>&1 &)
        sleep 30; import -window root '$work/update-$1.png'; wineserver -k" >/dev/null 2>&1
    kill $server
    wait $server 2>/dev/null
}
# The Update button's orange text, anywhere in the top bar (its side follows
# the interface language's direction).
orange() { # screenshot
    convert "$1" -crop 1260x40+20+45 -fx '(r>0.8 && g>0.4 && g<0.8 && b<0.35) ? 1 : 0' -format '%[fx:mean>0.0005]' info:
}
wineserver -k 2>/dev/null
run trusted
check "update check: the download host is asked over HTTPS with Schannel" "grep -qx '/downloads/fennick.version' requests.log"
check "update check: a newer version shows the Update button" "[ \"\$(orange update-trusted.png)\" = 1 ]"
run untrusted
check "update check: a server the system does not trust is never asked" "[ ! -s requests.log ]"
check "update check: and no Update button" "[ \"\$(orange update-untrusted.png)\" = 0 ]"
echo "update check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
