#!/usr/bin/env bash
# Makes a local certificate authority and a server certificate for 127.0.0.1
# and localhost, for the demo and the tests. Keys never leave OUTDIR.
set -euo pipefail

usage() {
  cat <<'TEXT'
usage: make-certs.sh OUTDIR [DAYS]

Writes into OUTDIR (created if needed):
  ca.pem, ca.key          a local certificate authority (trust ca.pem in clients)
  server.pem, server.key  a server certificate for 127.0.0.1, ::1 and localhost
DAYS is the validity of both certificates (default 30).
TEXT
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  "") usage >&2; echo "make-certs.sh: OUTDIR is required" >&2; exit 2 ;;
  -*) usage >&2; echo "make-certs.sh: unknown option $1" >&2; exit 2 ;;
esac
[ $# -le 2 ] || { usage >&2; echo "make-certs.sh: too many arguments" >&2; exit 2; }
out=$1
days=${2:-30}
[[ "$days" =~ ^[0-9]+$ ]] || { echo "make-certs.sh: DAYS must be a number" >&2; exit 2; }
command -v openssl >/dev/null || { echo "make-certs.sh: the openssl command is not installed" >&2; exit 1; }

mkdir -p "$out"
umask 077
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days "$days" \
  -subj "/CN=Local update CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout "$out/ca.key" -out "$out/ca.pem" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=localhost" \
  -keyout "$out/server.key" -out "$out/server.csr" 2>/dev/null
printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" \
  "extendedKeyUsage=serverAuth" "subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost" > "$out/server.ext"
openssl x509 -req -in "$out/server.csr" -CA "$out/ca.pem" -CAkey "$out/ca.key" -CAcreateserial \
  -days "$days" -extfile "$out/server.ext" -out "$out/server.pem" 2>/dev/null
rm -f "$out/server.csr" "$out/server.ext" "$out/ca.srl"
chmod 644 "$out/ca.pem" "$out/server.pem"
echo "make-certs.sh: wrote ca.pem, ca.key, server.pem, server.key in $out"
